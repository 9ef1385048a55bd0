// The page's program: torus_web PROGRAM [--pace display|none|HZ]
// [--no-mouse] [--no-fpu] [--texture FILE] [--save-script FILE | --script
// FILE], started by the page with the settings of its address; runs the
// program in the page's canvas until it ends. The files are in the
// module's file system: a dropped texture, the session as it is saved,
// the script to replay.
#include <emscripten.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "platform/host/browser.h"
#include "platform/host/runner.h"
#include "platform/host/script.h"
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

// The script to replay; an error names the line.
std::optional<pchost::Script> read_script(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (!in || !(text << in.rdbuf())) {
    error = "cannot read the script " + pchost::quote_word(path);
    return std::nullopt;
  }
  try {
    return pchost::parse_script(text.str());
  } catch (const pchost::ScriptError& e) {
    error = std::string("script ") + e.what();
    return std::nullopt;
  }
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
    } else if (arg == "--texture" && i + 1 < argc) {
      options.texture_file = argv[++i];
    } else if (arg == "--save-script" && i + 1 < argc) {
      options.save_script_path = argv[++i];
    } else if (arg == "--script" && i + 1 < argc) {
      std::string error;
      std::optional<pchost::Script> script = read_script(argv[++i], error);
      if (!script) return usage(error);
      options.script = std::move(*script);
      options.replay = true;
    } else if (program == nullptr && !arg.starts_with("--")) {
      program = find_program(arg);
      if (program == nullptr) return usage("unknown program '" + std::string(arg) + "'");
    } else {
      return usage("unknown option '" + std::string(arg) + "'");
    }
  }
  if (program == nullptr) return usage("missing PROGRAM");
  if (options.replay && !options.save_script_path.empty())
    return usage("a replay is not saved again: --script or --save-script, not both");
  options.title = std::string(program->name);
  options.reads_texture = program->reads_texture;
  return ended(pchost::run_program(program->entry, options));
}
