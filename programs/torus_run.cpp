// torus_run PROGRAM [options]: runs one of the programs on the emulated PC,
// in a window or headless, with scripted input, screenshots and a frame
// limit. Bad arguments or a bad script line: a message naming the option or
// the line, exit code 64 (EX_USAGE).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/installed_texture.h"
#include "platform/host/runner.h"
#include "programs/catalog.h"

namespace {

constexpr int kExitUsage = 64;  // EX_USAGE of sysexits.h
constexpr uint64_t kMaxMemoryBytes = uint64_t{1} << 30;
constexpr uint64_t kMaxFrames = uint64_t{1} << 48;
constexpr uint64_t kMaxScale = 16;
constexpr uint64_t kMaxPaceHz = 1000;
constexpr size_t kMaxScriptBytes = size_t{64} << 20;

const char* const kUsage =
    "usage: torus_run PROGRAM [options]\n"
    "  PROGRAM            torus_texture, torus_gouraud, torus_material, torus_lightbutton,\n"
    "                     torus_wire (or texture, gouraud, material, lightbutton, wire)\n"
    "  --headless         no window; virtual time; input only from the script\n"
    "  --script FILE      input events, one per line: @FRAME key|keycode|move|buttons ...\n"
    "  --frames N         stop the machine after frame N (exit code 0)\n"
    "  --shots LIST       frames to screenshot, e.g. 1,5,10-20 or all\n"
    "  --out DIR          where screenshots go (default .)\n"
    "  --no-mouse         the PC has no mouse driver\n"
    "  --no-fpu           the PC has no coprocessor\n"
    "  --memory BYTES     memory the protected-mode host offers\n"
    "  --frame-ms MS      headless: virtual time per frame (default 1000/60)\n"
    "  --bench            print frames=N seconds=S fps=F at the end\n"
    "  --fit              window: scale the picture to fill the window, not by whole multiples\n"
    "  --scale N          window: start at N times 640 x 480 (default: as large as fits)\n"
    "  --fullscreen       window: start full screen (Alt+Enter switches)\n"
    "  --pace MODE        window: display (each frame waits for the display's refresh; default),\n"
    "                     none (as fast as it draws), or a rate in frames per second\n"
    "  --record FILE.gif  the run as an animated GIF (exact colours, frame times as run)\n"
    "  --texture FILE     serve FILE as TEXTURE.BMP of the current directory\n"
    "\n"
    "Exit code: the program's own; 0 when --frames stopped it; 64 for a bad argument or\n"
    "script line; 124 when a headless script ran out; 255 when no window can open.\n";

struct UsageError {
  std::string message;
};

std::optional<uint64_t> parse_count(std::string_view text) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool ends_with_gif(const std::string& path) {
  if (path.size() < 5) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".gif" && path[path.size() - 5] != '/';
}

// The file can be made: the run writes it beside its name and renames it
// into place, so its folder must take new files and the name must not be a
// folder. Nothing is created or truncated here: a run refused later (a bad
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
};

Command parse_command_line(int argc, char** argv) {
  Command command;
  pchost::RunOptions& options = command.options;
  std::optional<std::string> script_path;
  bool out_given = false;

  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.size() < 2 || arg.substr(0, 2) != "--") {
      if (command.program != nullptr) throw UsageError{"more than one PROGRAM: " + pchost::quote_word(arg)};
      command.program = find_program(arg);
      if (command.program == nullptr)
        throw UsageError{"unknown program " + pchost::quote_word(arg) + " (one of " + program_names() + ")"};
      continue;
    }
    std::string name(arg);
    std::optional<std::string> inline_value;
    if (const size_t eq = name.find('='); eq != std::string::npos) {
      inline_value = name.substr(eq + 1);
      name.resize(eq);
    }
    auto flag = [&] {
      if (inline_value) throw UsageError{pchost::quote_word(name) + " takes no value"};
    };
    auto value = [&]() -> std::string {
      if (inline_value) return *inline_value;
      if (i + 1 >= argc) throw UsageError{name + " needs a value"};
      return argv[++i];
    };

    if (name == "--help") {
      flag();
      command.help = true;
    } else if (name == "--headless") {
      flag();
      options.headless = true;
    } else if (name == "--script") {
      script_path = value();
    } else if (name == "--frames") {
      const std::string v = value();
      const auto n = parse_count(v);
      if (!n || *n < 1 || *n > kMaxFrames)
        throw UsageError{"--frames: expected a frame number of 1 or more, got " + pchost::quote_word(v)};
      options.frames = *n;
    } else if (name == "--shots") {
      const std::string v = value();
      const auto shots = pchost::parse_shot_list(v);
      if (!shots)
        throw UsageError{"--shots: expected frame numbers and ranges like 1,5,10-20 or all, got " +
                         pchost::quote_word(v)};
      options.shots.add(*shots);
    } else if (name == "--out") {
      options.out_dir = value();
      if (options.out_dir.empty()) throw UsageError{"--out: expected a directory"};
      out_given = true;
    } else if (name == "--no-mouse") {
      flag();
      options.no_mouse = true;
    } else if (name == "--no-fpu") {
      flag();
      options.no_fpu = true;
    } else if (name == "--memory") {
      const std::string v = value();
      const auto bytes = parse_count(v);
      if (!bytes || *bytes > kMaxMemoryBytes)
        throw UsageError{"--memory: expected a number of bytes up to " + std::to_string(kMaxMemoryBytes) +
                         ", got " + pchost::quote_word(v)};
      options.memory_bytes = static_cast<uint32_t>(*bytes);
    } else if (name == "--frame-ms") {
      const std::string v = value();
      const auto time = pchost::parse_frame_ms(v);
      if (!time)
        throw UsageError{"--frame-ms: expected milliseconds above 0 (e.g. 16.667 or 1000/60), got " +
                         pchost::quote_word(v)};
      options.frame_time = *time;
    } else if (name == "--bench") {
      flag();
      options.bench = true;
    } else if (name == "--fit") {
      flag();
      options.integer_scaling = false;
    } else if (name == "--scale") {
      const std::string v = value();
      const auto n = parse_count(v);
      if (!n || *n < 1 || *n > kMaxScale)
        throw UsageError{"--scale: expected a whole scale of 1 to " + std::to_string(kMaxScale) + ", got " +
                         pchost::quote_word(v)};
      options.scale = static_cast<int>(*n);
    } else if (name == "--fullscreen") {
      flag();
      options.fullscreen = true;
    } else if (name == "--pace") {
      const std::string v = value();
      const auto hz = parse_count(v);
      if (v == "display") {
        options.pacing = pchost::Pacing::Display;
      } else if (v == "none") {
        options.pacing = pchost::Pacing::None;
      } else if (hz && *hz >= 1 && *hz <= kMaxPaceHz) {
        options.pacing = pchost::Pacing::Fixed;
        options.pace_hz = static_cast<double>(*hz);
      } else {
        throw UsageError{"--pace: expected display, none or frames per second (1 to " +
                         std::to_string(kMaxPaceHz) + "), got " + pchost::quote_word(v)};
      }
    } else if (name == "--record") {
      options.record_path = value();
      if (!ends_with_gif(options.record_path))
        throw UsageError{"--record: expected a file name ending in .gif, got " +
                         pchost::quote_word(options.record_path)};
    } else if (name == "--texture") {
      options.texture_file = value();
      if (options.texture_file.empty()) throw UsageError{"--texture: expected a file"};
    } else {
      throw UsageError{"unknown option " + pchost::quote_word(name)};
    }
  }
  if (command.help) return command;
  if (command.program == nullptr) throw UsageError{"missing PROGRAM (one of " + program_names() + ")"};
  if (script_path) options.script = read_script(*script_path);
  if (!options.texture_file.empty()) check_readable("--texture", options.texture_file);
  if (!options.record_path.empty()) check_creatable("--record", options.record_path);
  if (out_given) {
    std::error_code ec;
    std::filesystem::create_directories(options.out_dir, ec);
    if (ec || !std::filesystem::is_directory(options.out_dir))
      throw UsageError{"--out: cannot create directory " + pchost::quote_word(options.out_dir) +
                       (ec ? ": " + ec.message() : "")};
  }
  options.title = std::string(command.program->name);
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
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command.program->reads_texture) pchost::serve_installed_texture(command.options, command.options.title);
  return pchost::run_program(command.program->entry, command.options);
}
