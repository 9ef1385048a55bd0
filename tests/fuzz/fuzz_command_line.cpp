// The runner's command line as torus_run's main reads it: the fuzzer's
// bytes are the script file (up to the first zero byte) and the arguments
// (zero-separated after it). main must either refuse with the usage code,
// print its help, or hand over options that keep their promises; the run
// itself is this target's stand-in for pchost::run_program, so nothing runs.
// Every shot list and frame time among the arguments goes through their
// parsers too.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/run_options.h"
#include "platform/host/runner.h"

int torus_run_main(int argc, char** argv);

namespace {

constexpr int kRan = 77;
constexpr int kUsage = 64;  // sysexits' EX_USAGE
const char* const kScriptFile = "s.txt";  // the dictionary names it

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz_command_line: %s\n", what);
  std::abort();
}

bool handed_over = false;

void check_shot_list(std::string_view text) {
  const auto shots = pchost::parse_shot_list(text);
  if (!shots) return;
  for (const pchost::ShotList::Range& r : shots->ranges) {
    if (r.first < 1 || r.first > r.last) fail("a shot range that is empty or starts at frame 0");
    if (!shots->contains(r.first) || !shots->contains(r.last)) fail("a shot range that does not contain its ends");
  }
  if (shots->contains(0) && !shots->all) fail("frame 0 listed for a shot");
}

void check_frame_time(std::string_view text) {
  const auto time = pchost::parse_frame_ms(text);
  if (!time) return;
  if (time->numerator_us == 0 || time->denominator == 0) fail("a frame time of zero");
  if (time->numerator_us > uint64_t{3600} * 1000000 * time->denominator) fail("a frame time above an hour");
}

}  // namespace

namespace pchost {

int run_program(const Program& program, const RunOptions& options) {
  handed_over = true;
  if (!program) fail("no program handed over");
  if (options.title.empty()) fail("a run without the program's name");
  if (options.out_dir.empty()) fail("an empty --out directory");
  if (options.frames && *options.frames < 1) fail("a run stopping at frame 0");
  if (options.frame_time.numerator_us == 0 || options.frame_time.denominator == 0) fail("a frame time of zero");
  for (size_t i = 1; i < options.script.size(); ++i)
    if (options.script[i - 1].frame > options.script[i].frame) fail("script events out of order");
  if (!options.out_dir.empty() && options.out_dir != "." && !std::filesystem::is_directory(options.out_dir))
    fail("--out accepted without its directory");
  return kRan;
}

}  // namespace pchost

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/fuzz_command_line.XXXXXX";
  if (::mkdtemp(dir) == nullptr || ::chdir(dir) != 0) fail("no scratch directory");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t end_of_script = std::min(input.find('\0'), input.size());
  std::vector<std::string> args{"torus_run"};
  for (size_t at = end_of_script; at < input.size();) {
    const size_t next = std::min(input.find('\0', at + 1), input.size());
    args.emplace_back(input.substr(at + 1, next - at - 1));
    at = next;
  }
  // Paths stay inside the scratch directory: --out creates what it names.
  for (size_t i = 1; i < args.size(); ++i)
    if (args[i].find('/') != std::string::npos || args.size() > 24) return -1;
  {
    std::ofstream script(kScriptFile, std::ios::binary | std::ios::trunc);
    script.write(input.data(), static_cast<std::streamsize>(end_of_script));
  }
  for (size_t i = 1; i < args.size(); ++i) {
    check_shot_list(args[i]);
    check_frame_time(args[i]);
  }

  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  handed_over = false;
  const int code = torus_run_main(static_cast<int>(args.size()), argv.data());
  if (handed_over ? code != kRan : !(code == 0 || code == kUsage)) fail("an exit code that is neither usage, help nor the run's");

  // What --out created goes again, so that every input starts alike.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(".", ec))
    if (entry.path().filename() != kScriptFile) std::filesystem::remove_all(entry.path(), ec);
  return 0;
}
