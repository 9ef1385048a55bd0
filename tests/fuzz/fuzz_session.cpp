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
#include "tests/fuzz/session_script.h"

namespace {

constexpr uint64_t kFrames = 300;
constexpr int kOutOfMemory = 2, kFixOverflow = 9;

[[noreturn]] void fail(const char* what, int code) {
  std::fprintf(stderr, "fuzz_session: %s (exit code %d)\n", what, code);
  std::abort();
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
  options.script = pchost::parse_script(torus::fuzzing::script_from(data, size, kFrames));
  options.frames = kFrames;
  const int code = pchost::run_program(torus_texture, options);
  if (code != 0 && code != kOutOfMemory && code != kFixOverflow) fail("the session ended otherwise", code);
  return 0;
}
