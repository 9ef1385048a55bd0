// Real writing, reading and the extended-precision functions against a
// file of cases made on an x86-64 host, whose long double is the
// coprocessor's own format: every build (WebAssembly too) must give the
// same digits and the same bits.
//
// The file, tests/rtlib/real_golden.txt, one case per line:
//   W DECIMALS WIDTH BITS |TEXT|   rt_write_real in that format
//   R |TEXT| BITS                  rt_read_real of the text
//   F NAME BITS RESULT_BITS        rt_ln, rt_log10, rt_exp, rt_arcsin, rt_arccos
//
// To make it again (x86-64 only): TORUS_WRITE_REAL_GOLDEN=FILE rtlib_tests
// --gtest_filter='RealGolden*'.
#include <gtest/gtest.h>

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/bit_cast.h"
#include "program_fixture.h"
#include "rtlib/rt.h"

namespace rt_test {
namespace {

using RealGolden = ProgramTest;

const char* const kGoldenFile = TORUS_SOURCE_DIR "/tests/rtlib/real_golden.txt";

struct Function {
  const char* name;
  double (*apply)(double);
};
const Function kFunctions[] = {
    {"ln", rt_ln}, {"log10", rt_log10}, {"exp", rt_exp}, {"arcsin", rt_arcsin}, {"arccos", rt_arccos},
};

uint64_t bits(double v) {
  return pc::bit_cast<uint64_t>(v);
}
double from_bits(uint64_t b) {
  return pc::bit_cast<double>(b);
}

std::string written(double value, int32_t decimals, int32_t width) {
  rt_set_real_format(decimals, width);
  rt_reset_output(8);
  rt_write_real(value, 8);
  return ring_text();
}

double read_back(const std::string& text) {
  ring_load(text + " ");
  return rt_read_real(8);
}

// --- making the file (on a host with the coprocessor's format) ---

// Values of every size, and values a rounding step away from a tie.
double random_value(std::mt19937_64& random) {
  std::uniform_int_distribution<int> kind(0, 3), exponent(-25, 25), digits(0, 15);
  std::uniform_real_distribution<double> unit(1.0, 10.0);
  const double sign = (random() & 1u) != 0 ? -1.0 : 1.0;
  switch (kind(random)) {
    case 0:  // anything
      return sign * unit(random) * std::pow(10.0, exponent(random));
    case 1: {  // near n + 5 x 10^-(d+1): the writer's rounding decides
      const int d = digits(random);
      const double whole = std::floor(unit(random) * std::pow(10.0, digits(random) % 6));
      const double tie = whole + 5.0 * std::pow(10.0, -(d + 1));
      const int steps = static_cast<int>(random() % 7) - 3;
      double v = tie;
      for (int i = 0; i < std::abs(steps); ++i) v = std::nextafter(v, steps > 0 ? 1e300 : -1e300);
      return sign * v;
    }
    case 2:  // the far ends of the range
      return sign * unit(random) *
             std::pow(10.0,
                      (random() & 1u) != 0 ? 290 + exponent(random) % 18 : -290 - exponent(random) % 17);
    default:  // small integers and simple fractions
      return sign * static_cast<double>(random() % 100000) / static_cast<double>(1u << (random() % 12));
  }
}

std::string random_text(std::mt19937_64& random) {
  auto digits = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + random() % 10);
    return s;
  };
  std::string text = (random() % 4 == 0) ? "-" : "";
  switch (random() % 3) {
    case 0: {  // a double's own digits, maybe cut short
      char buffer[64];
      const double v = random_value(random);
      std::snprintf(buffer, sizeof buffer, "%.*g", static_cast<int>(15 + random() % 6), std::fabs(v));
      text += buffer;
      return text;
    }
    case 1:  // long mantissas
      text += digits(1 + static_cast<int>(random() % 22));
      if (random() % 2 == 0) {
        text += '.';
        text += digits(1 + static_cast<int>(random() % 25));
      }
      break;
    default:  // with an exponent
      text += digits(1 + static_cast<int>(random() % 8));
      text += '.';
      text += digits(static_cast<int>(random() % 18));
      text += random() % 2 == 0 ? 'E' : 'e';
      if (random() % 2 == 0) text += '-';
      text += std::to_string(random() % 330);
      break;
  }
  return text;
}

double random_argument(std::mt19937_64& random, const std::string& name) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  if (name == "exp") return unit(random) * 700.0;
  if (name == "arcsin" || name == "arccos") return unit(random);
  return std::ldexp(std::fabs(unit(random)) + 0x1p-60, static_cast<int>(random() % 2000) - 1000);
}

std::string make_cases() {
  std::ostringstream out;
  std::mt19937_64 random(20261230);
  const int32_t widths[] = {0, -1, 1, 5, 8, 12, 20};
  for (int i = 0; i < 3000; ++i) {
    const double v = random_value(random);
    const auto decimals = static_cast<int32_t>(random() % 18);
    int32_t width = widths[random() % std::size(widths)];
    if (std::fabs(v) >= 1e20) width = -(width & 1);  // fixed digits of a huge value fill no line
    out << "W " << decimals << " " << width << " " << std::hex << bits(v) << std::dec << " |"
        << written(v, decimals, width) << "|\n";
  }
  for (int i = 0; i < 3000; ++i) {
    const std::string text = random_text(random);
    out << "R |" << text << "| " << std::hex << bits(read_back(text)) << std::dec << "\n";
  }
  // The ends and landmarks of each function's range, then anything in it.
  const std::vector<std::pair<std::string, double>> landmarks = {
      {"arcsin", 1.0},  {"arcsin", -1.0},  {"arcsin", 0.5},   {"arcsin", 1e-300}, {"arccos", 1.0},
      {"arccos", -1.0}, {"arccos", 0.0},   {"arccos", 0.5},   {"ln", 1.0},        {"ln", 2.0},
      {"ln", 10.0},     {"ln", DBL_MAX},   {"ln", DBL_MIN},   {"log10", 10.0},    {"log10", 1000.0},
      {"log10", 0.1},   {"exp", 0.0},      {"exp", 1.0},      {"exp", -1.0},      {"exp", 709.0},
      {"exp", -708.0},  {"exp", 0.5},      {"exp", 1e-10},
  };
  for (const auto& [name, x] : landmarks)
    for (const Function& f : kFunctions)
      if (name == f.name)
        out << "F " << f.name << " " << std::hex << bits(x) << " " << bits(f.apply(x)) << std::dec << "\n";
  for (const Function& f : kFunctions)
    for (int i = 0; i < 800; ++i) {
      const double x = random_argument(random, f.name);
      out << "F " << f.name << " " << std::hex << bits(x) << " " << bits(f.apply(x)) << std::dec << "\n";
    }
  return out.str();
}

TEST_F(RealGolden, WriterReaderAndFunctionsGiveTheRecordedDigitsAndBits) {
  if (const char* target = std::getenv("TORUS_WRITE_REAL_GOLDEN")) {
    ASSERT_EQ(LDBL_MANT_DIG, 64) << "the file is made where long double is the coprocessor's format";
    std::string cases;
    run([&] { cases = make_cases(); });
    std::ofstream(target, std::ios::binary) << cases;
    GTEST_SKIP() << "wrote " << target;
  }

  std::ifstream in(kGoldenFile, std::ios::binary);
  ASSERT_TRUE(in) << kGoldenFile;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GT(lines.size(), 9000u);

  int checked = 0, wrong = 0;
  run([&] {
    for (const std::string& line : lines) {
      std::istringstream fields(line);
      std::string kind;
      fields >> kind;
      if (kind == "W") {
        int32_t decimals = 0, width = 0;
        uint64_t value = 0;
        fields >> decimals >> width >> std::hex >> value;
        const size_t open = line.find('|'), close = line.rfind('|');
        const std::string expected = line.substr(open + 1, close - open - 1);
        const std::string got = written(from_bits(value), decimals, width);
        if (got != expected && ++wrong <= 10) ADD_FAILURE() << line << "\n  wrote |" << got << "|";
      } else if (kind == "R") {
        const size_t open = line.find('|'), close = line.rfind('|');
        const std::string text = line.substr(open + 1, close - open - 1);
        const uint64_t expected = std::strtoull(line.c_str() + close + 2, nullptr, 16);
        const uint64_t got = bits(read_back(text));
        if (got != expected && ++wrong <= 10) ADD_FAILURE() << line << "\n  read " << std::hex << got;
      } else if (kind == "F") {
        std::string name;
        uint64_t x = 0, expected = 0;
        fields >> name >> std::hex >> x >> expected;
        const Function* f = nullptr;
        for (const Function& candidate : kFunctions)
          if (name == candidate.name) f = &candidate;
        ASSERT_NE(f, nullptr) << line;
        const uint64_t got = bits(f->apply(from_bits(x)));
        if (got != expected && ++wrong <= 10) ADD_FAILURE() << line << "\n  gave " << std::hex << got;
      } else {
        ADD_FAILURE() << "unknown line: " << line;
      }
      ++checked;
    }
  });
  EXPECT_EQ(wrong, 0) << "of " << checked << " cases";
  EXPECT_EQ(checked, static_cast<int>(lines.size()));
}

}  // namespace
}  // namespace rt_test
