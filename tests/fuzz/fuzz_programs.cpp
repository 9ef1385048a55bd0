// Whole headless sessions of the viewers built on the shared core and of
// the 16-bit wireframe program: the first byte chooses the program, the
// rest is its script (three bytes an event, as for torus_texture's session),
// for up to a few hundred frames, ending some frames after its last event.
// Each session must end in a defined way: switched off after its last
// frame, a key that ends the program, or the fatal run-time errors an
// extreme view can reach (out of memory for the filler's rows, a coordinate
// past the integer range).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "platform/host/runner.h"
#include "platform/host/script.h"
#include "programs/catalog.h"
#include "tests/fuzz/session_script.h"

namespace {

constexpr uint64_t kFrames = 300, kFramesAfterTheLastEvent = 20;
constexpr int kOutOfMemory = 2, kFixOverflow = 9;

struct Program {
  const char* title;
  ProgramEntry entry;
};
const Program kPrograms[] = {
    {"torus_gouraud", torus_gouraud},
    {"torus_material", torus_material},
    {"torus_lightbutton", torus_lightbutton},
    {"torus_wire", torus_wire},
};

[[noreturn]] void fail(const char* what, const char* program, int code) {
  std::fprintf(stderr, "fuzz_programs: %s: %s (exit code %d)\n", program, what, code);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("TORUS_DRAW_THREADS", "1", 0);  // one processor per fuzzing process
  if (::chdir(TORUS_BIN_DIR) != 0) fail("no directory with TEXTURE.BMP", "", -1);  // torus_gouraud reads it here
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 + 3 * 600) return -1;
  const Program& program = kPrograms[data[0] % std::size(kPrograms)];
  pchost::RunOptions options;
  options.title = program.title;
  options.headless = true;
  options.script = pchost::parse_script(torus::fuzzing::script_from(data + 1, size - 1, kFrames));
  // The frames after the last event repeat what it did: a few of them show it.
  const uint64_t last = options.script.empty() ? 0 : options.script.back().frame;
  options.frames = std::min(kFrames, last + kFramesAfterTheLastEvent);
  const int code = pchost::run_program(program.entry, options);
  if (code != 0 && code != kOutOfMemory && code != kFixOverflow) fail("the session ended otherwise", program.title, code);
  return 0;
}
