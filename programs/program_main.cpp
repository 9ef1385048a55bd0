// One program in the window, as a person starts it: no arguments but
// --help, the emulated PC with its default equipment. Everything else is
// torus_run's.
#include <cstdio>
#include <string_view>

#include "platform/host/installed_texture.h"
#include "platform/host/runner.h"
#include "programs/catalog.h"

namespace {

constexpr int kExitUsage = 64;  // EX_USAGE of sysexits.h

void print_usage(std::FILE* out) {
  // TORUS_PROGRAM_NAME must be a name in the catalog, because the entry is used without a test for
  // nullptr.
  const CatalogEntry* program = find_program(TORUS_PROGRAM_NAME);
  // A string_view need not end in a zero byte, so %.*s is given the length, as an int, before the
  // pointer.
  std::fprintf(out,
               "usage: %s [--help]\n"
               "  %s shows %.*s.\n"
               "  Runs in a window on the emulated PC; it takes no other arguments.\n"
               "  Window keys: Ctrl+F10 captures the mouse, Alt+Enter full screen, Ctrl+F5 screenshot\n"
               "  and Ctrl+F7 start/stop a GIF recording (into capture/), Alt+Pause pause, Ctrl+F9 quit.\n"
               "  Headless runs, scripts, screenshots, recording, texture file, scale and pacing:\n"
               "  torus_run %s --help (and man torus_run).\n",
               TORUS_PROGRAM_NAME, TORUS_PROGRAM_NAME, static_cast<int>(program->summary.size()),
               program->summary.data(), TORUS_PROGRAM_NAME);
}

}  // namespace

int main(int argc, char** argv) {
  // With a further argument after --help, argc is 3 and the call ends as a usage error instead.
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    print_usage(stdout);
    return 0;
  }
  if (argc > 1) {
    std::fprintf(stderr, "%s: takes no arguments but --help (options are torus_run's)\n", TORUS_PROGRAM_NAME);
    print_usage(stderr);
    return kExitUsage;
  }
  pchost::RunOptions options;
  options.title = TORUS_PROGRAM_NAME;
  // This has to come before run_program, which takes the options as they then stand; torus_wire,
  // for one, skips it.
  if (find_program(TORUS_PROGRAM_NAME)->reads_texture)
    pchost::serve_installed_texture(options, TORUS_PROGRAM_NAME);
  // TORUS_PROGRAM and TORUS_PROGRAM_NAME must mean the same program, or the title and texture
  // choice would belong to another.
  return pchost::run_program(TORUS_PROGRAM, options);
}
