// The page's program: torus_web PROGRAM [--pace display|none|HZ]
// [--no-mouse] [--no-fpu], started by the page with the settings of its
// address; runs the program in the page's canvas until it ends.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/host/browser.h"
#include "platform/host/runner.h"
#include "programs/catalog.h"

namespace {

constexpr int kExitUsage = 64;

// Once the program has waited for the page, main's return value goes
// nowhere: the page is told the exit code.
EM_JS(void, torus_page_ended, (int code), { Module.torusPage.ended(code); });

int ended(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  torus_page_ended(code);
  return code;
}

int usage(const std::string& message) {
  std::fprintf(stderr, "torus_web: %s\n", message.c_str());
  return ended(kExitUsage);
}

}  // namespace

int main(int argc, char** argv) {
  const CatalogEntry* program = nullptr;
  pchost::RunOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--pace" && i + 1 < argc) {
      const auto cadence = pchost::parse_page_pacing(argv[++i]);
      if (!cadence)
        return usage("--pace: expected display, none or a rate in Hz, got '" + std::string(argv[i]) + "'");
      options.pacing = cadence->pacing;
      options.pace_hz = cadence->hz;
    } else if (arg == "--no-mouse") {
      options.no_mouse = true;
    } else if (arg == "--no-fpu") {
      options.no_fpu = true;
    } else if (program == nullptr && !arg.starts_with("--")) {
      program = find_program(arg);
      if (program == nullptr) return usage("unknown program '" + std::string(arg) + "'");
    } else {
      return usage("unknown option '" + std::string(arg) + "'");
    }
  }
  if (program == nullptr) return usage("missing PROGRAM");
  options.title = std::string(program->name);
  return ended(pchost::run_program(program->entry, options));
}
