// A whole headless session of torus_texture with the fuzzer's bytes as its
// input: every three bytes are one scripted event (a key of the viewer's
// controls or any raw keystroke, mouse motion small or huge, a button mask)
// some frames after the one before, for up to a few hundred frames. The
// session must end in a defined way: switched off after its last frame, Esc,
// or the fatal run-time errors an extreme view can reach (out of memory for
// the filler's rows, a coordinate past the integer range).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/runner.h"
#include "platform/host/script.h"
#include "programs/catalog.h"

namespace {

constexpr uint64_t kFrames = 300;
constexpr int kOutOfMemory = 2, kFixOverflow = 9;

[[noreturn]] void fail(const char* what, int code) {
  std::fprintf(stderr, "fuzz_session: %s (exit code %d)\n", what, code);
  std::abort();
}

const char* const kKeys[] = {"-", "+", "Left", "Right", "Up", "Down", "Enter", "-", "+", "g", "m", "Space"};

std::string motion(uint8_t kind, uint8_t value) {
  const auto small = static_cast<int8_t>(value);
  switch (kind % 8) {
    case 0: return std::to_string(small * 4096);
    case 1: return value & 1 ? "2147483647" : "-2147483648";
    case 2: return std::to_string(small * 64);
    default: return std::to_string(small);
  }
}

// The script the bytes spell, ending before frame kFrames.
std::string script_from(const uint8_t* data, size_t size) {
  std::string script;
  uint64_t frame = 0;
  for (size_t i = 0; i + 3 <= size; i += 3) {
    const uint8_t what = data[i], a = data[i + 1], b = data[i + 2];
    frame += what & 0x0F;
    if (frame >= kFrames) break;
    std::string event = "@" + std::to_string(frame) + " ";
    switch (what >> 4) {
      case 0:
      case 1:
      case 2:
      case 3: event += std::string("key ") + kKeys[a % std::size(kKeys)]; break;
      case 4: event += "key " + std::string(kKeys[a % std::size(kKeys)]) + " x" + std::to_string(1 + b % 40); break;
      case 5: event += "keycode " + std::to_string(a) + " " + std::to_string(b); break;
      case 6: event += a == b ? "key Esc" : "key Enter"; break;
      case 7:
      case 8: event += "buttons " + std::to_string(a % 4); break;
      default: event += "move " + motion(what, a) + " " + motion(what >> 1, b); break;
    }
    script += event + "\n";
  }
  return script;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("TORUS_DRAW_THREADS", "1", 0);  // one processor per fuzzing process
  if (::chdir(TORUS_BIN_DIR) != 0) fail("no directory with TEXTURE.BMP", -1);  // the program reads it here
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 3 * 600) return -1;
  pchost::RunOptions options;
  options.title = "torus_texture";
  options.headless = true;
  options.script = pchost::parse_script(script_from(data, size));
  options.frames = kFrames;
  const int code = pchost::run_program(torus_texture, options);
  if (code != 0 && code != kOutOfMemory && code != kFixOverflow) fail("the session ended otherwise", code);
  return 0;
}
