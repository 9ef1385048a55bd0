// The number readers over the ring channel: the fuzzer's bytes are written
// to the ring, then read back as decimal integers, hexadecimal numbers and
// reals, in the order the first byte's bits choose. Each integer and hex
// result and the characters each reader consumes are held to a model of the
// readers; each real to the value of the digits it read, within rounding.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "rtlib/rt.h"
#include "tests/fuzz/reader_model.h"
#include "tests/support/rig.h"
#include "tests/textured/textured_arrays.h"

namespace {

using namespace torus::fuzzing;

constexpr Channel kRing = rt_channel(8);
constexpr size_t kRingKeeps = 255;

[[noreturn]] void fail(const char* what, int reader, double got, double want) {
  std::fprintf(stderr, "fuzz_number_readers: %s (reader %d: got %.17g, want %.17g)\n", what, reader, got, want);
  std::abort();
}

// Real: the characters it consumes, and the number they spell as a decimal
// text for strtod ("-" parity before the number, "." once, an exponent after
// E with its own "-" parity; underscores ignored).
std::string model_real(ReaderModel& m) {
  bool negative = false;
  uint8_t c = m.next();
  while (!digit(c) && c != '.') {
    if (c == kEnd) return "0";
    if (c == '-') negative = !negative;
    c = m.next();
  }
  std::string text = negative ? "-0" : "0";
  bool fraction = false;
  for (;; c = m.next()) {
    if (digit(c))
      text += static_cast<char>(c);
    else if (c == '.' && !fraction)
      fraction = true, text += '.';
    else if (c != '_')
      break;
  }
  if (c == 'E' || c == 'e') {
    bool exponent_negative = false;
    c = m.next();
    while (!digit(c) && c != kEnd) {
      if (c == '-') exponent_negative = !exponent_negative;
      c = m.next();
    }
    std::string exponent;
    for (; digit(c) || c == '_'; c = m.next())
      if (c != '_') exponent += static_cast<char>(c);
    // Exponents past the range of a double all read as the same extreme.
    while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
    if (exponent.size() > 6) exponent = "999999";
    if (!exponent.empty()) text += std::string(exponent_negative ? "e-" : "e") + exponent;
  }
  return text;
}

// The library's real against strtod's, where both are ordinary numbers: the
// library scales in steps of 10, so it may differ in the last bits.
void check_real(double got, const std::string& text) {
  const double want = std::strtod(text.c_str(), nullptr);
  if (std::isnan(got)) fail("real reads as NaN", 2, got, want);
  const double limit = 1e300, tiny = 1e-300;
  if (std::fabs(want) < limit && std::fabs(want) > tiny) {
    if (std::fabs(got - want) > 1e-12 * std::fabs(want)) fail("real differs", 2, got, want);
  } else if (want == 0.0 && got != 0.0) {
    fail("zero reads as non-zero", 2, got, want);
  } else if (std::isinf(want) && !(std::isinf(got) || std::fabs(got) > limit)) {
    fail("a huge real reads as small", 2, got, want);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 + 2 * kRingKeeps) return -1;
  const uint32_t order = data[0];  // two bits per read: 0 int, 1 hex, 2 real, 3 int
  ReaderModel model;
  // The ring keeps the last 255 bytes written.
  const size_t first = size - 1 > kRingKeeps ? size - kRingKeeps : 1;
  model.bytes.assign(data + first, data + size);

  // The textured arrays and room for the filler, little more, so that a
  // new machine for every input costs little.
  test_support::Rig pc(test_support::with_extended_memory(4u << 20));
  const int code = pc.run(rt_run, torus::testing::textured_program([&] {
                            rt_reset_output(kRing);
                            for (size_t i = 1; i < size; ++i) rt_write_char(data[i], kRing);
                            rt_reset_input(kRing);
                            for (int read = 0; !model.used_up() || read < 4; ++read) {
                              const int reader = (order >> (2 * (read % 4))) & 3;
                              if (reader == 1) {
                                const uint32_t want = model_hex<int32_t>(model), got = rt_read_hex(kRing);
                                if (got != want) fail("hex differs", reader, got, want);
                              } else if (reader == 2) {
                                const std::string text = model_real(model);
                                check_real(rt_read_real(kRing), text);
                              } else {
                                const int32_t want = model_int<int32_t>(model), got = rt_read_int(kRing);
                                if (got != want) fail("integer differs", reader, got, want);
                              }
                            }
                            // Every reader consumed what the model did: nothing is left.
                            if (rt_read_byte(kRing) != kEnd)
                              fail("the readers left characters unread", -1, 0, 0);
                          }));
  if (code != 0) fail("the readers ended the program", -1, code, 0);
  return 0;
}
