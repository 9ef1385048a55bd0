// torus_run PROGRAM [options]: runs one of the programs on the emulated PC,
// in a window or headless, with scripted input, screenshots and a frame
// limit. Bad arguments or a bad script line: a message naming the option or
// the line, exit code 64 (EX_USAGE).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/installed_texture.h"
#include "platform/host/numbers.h"
#include "platform/host/runner.h"
#include "programs/catalog.h"

namespace {

constexpr int kExitUsage = 64;  // EX_USAGE of sysexits.h
constexpr uint64_t kMaxMemoryBytes = uint64_t{1} << 30;
constexpr uint64_t kMaxFrames = uint64_t{1} << 48;
constexpr uint64_t kMaxScale = 16;
constexpr uint64_t kMaxPaceHz = 1000;
constexpr size_t kMaxScriptBytes = size_t{64} << 20;

struct UsageError {
  std::string message;
};

// A whole number of decimal digits within [min, max].
std::optional<uint64_t> parse_count(std::string_view text, uint64_t min, uint64_t max) {
  const auto value = pchost::parse_number(text, static_cast<int64_t>(min), static_cast<int64_t>(max));
  if (!value) return std::nullopt;
  return static_cast<uint64_t>(*value);
}

bool ends_with_gif(const std::string& path) {
  if (path.size() < 5) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".gif" && path[path.size() - 5] != '/';
}

// The file can be made: a recording is written beside its name and renamed
// into place, a saved session at its name, so the folder must take new
// files and the name must not be a folder. Nothing is created or truncated here: a run refused later (a bad
// --out, no window) leaves a file already there as it was.
void check_creatable(const std::string& option, const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  struct stat st;
  int error = 0;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    error = EISDIR;
  else if (::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0)
    error = errno;
  if (error != 0)
    throw UsageError{option + ": cannot create " + pchost::quote_word(path) + ": " + std::strerror(error)};
}

// A file descriptor open for reading a regular file, or a usage error
// naming the option and why not. Opened without waiting, so that a FIFO
// with no writer cannot hold the check; a FIFO or a device would never end
// or not read the same twice.
int open_for_reading(const std::string& option, const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  std::string why = fd < 0 ? std::strerror(errno) : "";
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) != 0)
    why = std::strerror(errno);
  else if (fd >= 0 && S_ISDIR(st.st_mode))
    why = std::strerror(EISDIR);
  else if (fd >= 0 && !S_ISREG(st.st_mode))
    why = "not a regular file";
  if (why.empty()) return fd;  // a regular file reads the same with O_NONBLOCK
  if (fd >= 0) ::close(fd);
  throw UsageError{option + ": cannot read " + pchost::quote_word(path) + ": " + why};
}

void check_readable(const std::string& option, const std::string& path) {
  ::close(open_for_reading(option, path));
}

std::string program_names() {
  std::string names;
  for (const CatalogEntry& entry : program_catalog()) {
    if (!names.empty()) names += ", ";
    names += entry.name;
  }
  return names;
}

// The whole file, or a usage error saying why not (a directory, a read
// that fails part-way, more than limit bytes).
std::string read_whole_file(const std::string& option, const std::string& path, size_t limit) {
  const int fd = open_for_reading(option, path);
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      throw UsageError{option + ": cannot read " + pchost::quote_word(path) + ": " + std::strerror(error)};
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > limit) {
      ::close(fd);
      throw UsageError{option + ": " + pchost::quote_word(path) + " is larger than " + std::to_string(limit) +
                       " bytes, the limit of a script"};
    }
  }
  ::close(fd);
  return text;
}

pchost::Script read_script(const std::string& path) {
  const std::string text = read_whole_file("--script", path, kMaxScriptBytes);
  try {
    return pchost::parse_script(text);
  } catch (const pchost::ScriptError& e) {
    throw UsageError{"script " + pchost::quote_word(path) + " " + e.what()};
  }
}

struct Command {
  const CatalogEntry* program = nullptr;
  pchost::RunOptions options;
  bool help = false;
  std::optional<std::string> script_path;
  bool out_given = false;
};

// One option of the command line. A flag takes no value; an option with a
// value sets what it sets from it and returns false when the value fails
// its check, which says "NAME: expected ...[, got 'VALUE']".
struct Option {
  std::string name;
  std::string value;  // its placeholder in --help; empty: a flag
  std::string help;   // --help's text, lines after the first indented; empty: not listed
  bool (*set)(Command& command, const std::string& value);
  std::string expected;     // what the check wants
  bool shows_value = true;  // the message quotes the value it got
};

bool set_pace(pchost::RunOptions& options, const std::string& v) {
  if (v == "display") {
    options.pacing = pchost::Pacing::Display;
  } else if (v == "none") {
    options.pacing = pchost::Pacing::None;
  } else if (const auto hz = parse_count(v, 1, kMaxPaceHz)) {
    options.pacing = pchost::Pacing::Fixed;
    options.pace_hz = static_cast<double>(*hz);
  } else {
    return false;
  }
  return true;
}

const std::vector<Option>& option_table() {
  using pchost::RunOptions;
  static const std::vector<Option> table = {
      {"--help", "", "", [](Command& c, const std::string&) { return c.help = true; }, ""},
      {"--headless", "", "no window; virtual time; input only from the script",
       [](Command& c, const std::string&) { return c.options.headless = true; }, ""},
      {"--script", "FILE", "input events, one per line: @FRAME key|keycode|move|buttons|frame-ms ...",
       [](Command& c, const std::string& v) {
         c.script_path = v;
         return true;
       },
       ""},
      {"--frames", "N", "stop the machine after frame N (exit code 0)",
       [](Command& c, const std::string& v) {
         const auto n = parse_count(v, 1, kMaxFrames);
         if (n) c.options.frames = *n;
         return n.has_value();
       },
       "a frame number of 1 or more"},
      {"--shots", "LIST", "frames to screenshot, e.g. 1,5,10-20 or all",
       [](Command& c, const std::string& v) {
         const auto shots = pchost::parse_shot_list(v);
         if (shots) c.options.shots.add(*shots);
         return shots.has_value();
       },
       "frame numbers and ranges like 1,5,10-20 or all"},
      {"--out", "DIR", "where screenshots go (default .)",
       [](Command& c, const std::string& v) {
         c.options.out_dir = v;
         c.out_given = true;
         return !v.empty();
       },
       "a directory", false},
      {"--no-mouse", "", "the PC has no mouse driver",
       [](Command& c, const std::string&) { return c.options.no_mouse = true; }, ""},
      {"--no-fpu", "", "the PC has no coprocessor",
       [](Command& c, const std::string&) { return c.options.no_fpu = true; }, ""},
      {"--memory", "BYTES", "memory the protected-mode host offers",
       [](Command& c, const std::string& v) {
         const auto bytes = parse_count(v, 0, kMaxMemoryBytes);
         if (bytes) c.options.memory_bytes = static_cast<uint32_t>(*bytes);
         return bytes.has_value();
       },
       "a number of bytes up to " + std::to_string(kMaxMemoryBytes)},
      {"--frame-ms", "MS", "headless: virtual time per frame (default 1000/60)",
       [](Command& c, const std::string& v) {
         const auto time = pchost::parse_frame_ms(v);
         if (time) c.options.frame_time = *time;
         return time.has_value();
       },
       "milliseconds above 0 (e.g. 16.667 or 1000/60)"},
      {"--bench", "", "print frames=N seconds=S fps=F at the end",
       [](Command& c, const std::string&) { return c.options.bench = true; }, ""},
      {"--fit", "", "window: scale the picture to fill the window, not by whole multiples",
       [](Command& c, const std::string&) {
         c.options.integer_scaling = false;
         return true;
       },
       ""},
      {"--scale", "N", "window: start at N times 640 x 480 (default: as large as fits)",
       [](Command& c, const std::string& v) {
         const auto n = parse_count(v, 1, kMaxScale);
         if (n) c.options.scale = static_cast<int>(*n);
         return n.has_value();
       },
       "a whole scale of 1 to " + std::to_string(kMaxScale)},
      {"--fullscreen", "", "window: start full screen (Alt+Enter switches)",
       [](Command& c, const std::string&) { return c.options.fullscreen = true; }, ""},
      {"--pace", "MODE",
       "window: display (each frame waits for the display's refresh; default),\n"
       "none (as fast as it draws), or a rate in frames per second",
       [](Command& c, const std::string& v) { return set_pace(c.options, v); },
       "display, none or frames per second (1 to " + std::to_string(kMaxPaceHz) + ")"},
      {"--record", "FILE.gif", "the run as an animated GIF (exact colours, frame times as run)",
       [](Command& c, const std::string& v) {
         c.options.record_path = v;
         return ends_with_gif(v);
       },
       "a file name ending in .gif"},
      {"--save-script", "FILE", "write the session as a script that replays it (headless or in a window)",
       [](Command& c, const std::string& v) {
         c.options.save_script_path = v;
         return !v.empty();
       },
       "a file", false},
      {"--texture", "FILE", "serve FILE as TEXTURE.BMP of the current directory",
       [](Command& c, const std::string& v) {
         c.options.texture_file = v;
         return !v.empty();
       },
       "a file", false},
  };
  return table;
}

const Option* find_option(std::string_view name) {
  for (const Option& option : option_table())
    if (option.name == name) return &option;
  return nullptr;
}

// --help: the options of the table in its order, their text from column 21.
std::string usage_text() {
  constexpr size_t kHelpColumn = 21;
  std::string text =
      "usage: torus_run PROGRAM [options]\n"
      "  PROGRAM            torus_texture, torus_gouraud, torus_material, torus_lightbutton,\n"
      "                     torus_wire (or texture, gouraud, material, lightbutton, wire)\n";
  for (const Option& option : option_table()) {
    if (option.help.empty()) continue;
    std::string line = "  " + option.name + (option.value.empty() ? "" : " " + option.value);
    line.resize(std::max(line.size() + 2, kHelpColumn), ' ');
    for (const char c : option.help) {
      line += c;
      if (c == '\n') line.append(kHelpColumn, ' ');
    }
    text += line + "\n";
  }
  return text +
         "\n"
         "Exit code: the program's own; 0 when --frames stopped it; 64 for a bad argument or\n"
         "script line; 124 when a headless script ran out; 255 when no window can open.\n";
}

void apply_option(Command& command, int argc, char** argv, int& i) {
  std::string name(argv[i]);
  std::optional<std::string> inline_value;
  if (const size_t eq = name.find('='); eq != std::string::npos) {
    inline_value = name.substr(eq + 1);
    name.resize(eq);
  }
  const Option* option = find_option(name);
  if (option == nullptr) throw UsageError{"unknown option " + pchost::quote_word(name)};
  std::string value;
  if (option->value.empty()) {
    if (inline_value) throw UsageError{pchost::quote_word(name) + " takes no value"};
  } else if (inline_value) {
    value = *inline_value;
  } else if (i + 1 >= argc) {
    throw UsageError{name + " needs a value"};
  } else {
    value = argv[++i];
  }
  if (!option->set(command, value))
    throw UsageError{name + ": expected " + option->expected +
                     (option->shows_value ? ", got " + pchost::quote_word(value) : "")};
}

Command parse_command_line(int argc, char** argv) {
  Command command;
  pchost::RunOptions& options = command.options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.size() >= 2 && arg.substr(0, 2) == "--") {
      apply_option(command, argc, argv, i);
      continue;
    }
    if (command.program != nullptr) throw UsageError{"more than one PROGRAM: " + pchost::quote_word(arg)};
    command.program = find_program(arg);
    if (command.program == nullptr)
      throw UsageError{"unknown program " + pchost::quote_word(arg) + " (one of " + program_names() + ")"};
  }
  if (command.help) return command;
  if (command.program == nullptr) throw UsageError{"missing PROGRAM (one of " + program_names() + ")"};
  if (command.script_path) options.script = read_script(*command.script_path);
  if (!options.texture_file.empty()) check_readable("--texture", options.texture_file);
  if (!options.record_path.empty()) check_creatable("--record", options.record_path);
  if (!options.save_script_path.empty()) check_creatable("--save-script", options.save_script_path);
  if (command.out_given) {
    std::error_code ec;
    std::filesystem::create_directories(options.out_dir, ec);
    if (ec || !std::filesystem::is_directory(options.out_dir))
      throw UsageError{"--out: cannot create directory " + pchost::quote_word(options.out_dir) +
                       (ec ? ": " + ec.message() : "")};
  }
  options.title = std::string(command.program->name);
  options.reads_texture = command.program->reads_texture;
  return command;
}

}  // namespace

int main(int argc, char** argv) {
  Command command;
  try {
    command = parse_command_line(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "torus_run: %s\n(torus_run --help lists the options)\n", e.message.c_str());
    return kExitUsage;
  }
  if (command.help) {
    std::fputs(usage_text().c_str(), stdout);
    return 0;
  }
  if (command.program->reads_texture) pchost::serve_installed_texture(command.options, command.options.title);
  return pchost::run_program(command.program->entry, command.options);
}
