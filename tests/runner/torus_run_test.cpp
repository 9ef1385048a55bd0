// The torus_run command line: every bad argument names its option (or the
// script line) and exits 64; a good headless run writes its screenshots.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "programs/catalog.h"

namespace fs = std::filesystem;

namespace {

// The code stays -1 when the command did not exit normally, a value that no expected exit code in
// these tests can match.
struct Result {
  int code = -1;
  std::string out, err;
};

// Each test gets an empty scratch directory that is also the working directory of its commands, so
// relative names in arguments and the default output place both land there. The process id keeps
// test processes running side by side apart; SetUp clears what an earlier process with the same id
// may have left.
class TorusRun : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("runner_cli_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The arguments are pasted in unquoted, so the shell splits them into words and a test must
  // quote a word that needs it. The dummy video driver lets runs without --headless go ahead
  // without a real display.
  Result run(const std::string& args, const std::string& environment = "SDL_VIDEODRIVER=dummy") {
    return run_command("'" TORUS_RUN "' " + args, environment);
  }
  // The environment text goes directly before the command, so it can be variable assignments or a
  // whole wrapper such as "env -i ... timeout 30". Both output files are overwritten by the next
  // command, which is why they are read back before returning.
  Result run_command(const std::string& args, const std::string& environment) {
    const std::string command =
        "cd '" + dir_.string() + "' && " + environment + " " + args + " >out.txt 2>err.txt";
    Result r;
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code, and WEXITSTATUS has a meaning only when
    // WIFEXITED holds.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(dir_ / "out.txt");
    r.err = slurp(dir_ / "err.txt");
    return r;
  }

  // A file that cannot be opened reads as empty text, so a missing file shows up as a failed
  // comparison and not as an error here.
  static std::string slurp(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The temporary stream closes at the end of the statement, so the text is in the file before a
  // command starts. An existing file is replaced.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

  fs::path dir_;
};

// For tests that hold for whichever program comes first. The catalog must not be empty, as front()
// requires an element.
const CatalogEntry* any_program() {
  return &program_catalog().front();
}

}  // namespace

TEST_F(TorusRun, BadArgumentsNameTheOptionAndExit64) {
  const CatalogEntry* program = any_program();
  // The short name serves as PROGRAM here and the full name in other tests, so both spellings are
  // exercised.
  const std::string p(program->short_name);
  write("bad.script", "@1 key Esc\n@2 key NoSuchKey\n");
  write("hex.script", "@0x10 key Esc\n");
  write("hex_repeat.script", "# keycode takes hex\n@1 keycode 0x01 0x1B\n@2 key Esc x0x10\n");
  struct Case {
    std::string args;
    std::string names;
  };
  // The second string need only occur somewhere in the error output: some rows pin just the
  // option's name, others the wording and the quoted value.
  const Case cases[] = {
      {"", "missing PROGRAM"},
      {"torus_nothing", "unknown program 'torus_nothing'"},
      {p + " " + p, "more than one PROGRAM"},
      {p + " --frames", "--frames"},
      {p + " --frames 0", "--frames"},
      {p + " --frames 12x", "--frames"},
      {p + " --frames abc", "--frames: expected a frame number of 1 or more, got 'abc'"},
      {p + " --shots 5-3", "--shots"},
      {p + " --shots=", "--shots"},
      {p + " --frame-ms -1", "--frame-ms"},
      {p + " --frame-ms 0", "--frame-ms"},
      {p + " --memory 16M", "--memory"},
      {p + " --memory 99999999999", "--memory"},
      {p + " --headless=yes", "--headless"},
      {p + " --no-such-option", "--no-such-option"},
      {p + " --script missing.script", "--script"},
      {p + " --script bad.script", "line 2"},
      // Headless, so that a script read otherwise ends its run.
      {p + " --headless --script hex.script", "line 1: bad frame number '0x10'"},
      {p + " --headless --script hex_repeat.script", "line 3: repeat count '0x10' is not a number in 1..65535"},
      {p + " --script .", "--script: cannot read '.': Is a directory"},
      {p + " --script /proc/self/mem", "--script: cannot read '/proc/self/mem'"},  // a read that fails
      {p + " --out /proc/no/such/dir", "--out"},
      {p + " --pace fast", "--pace"},
      {p + " --pace 0", "--pace"},
      {p + " --scale 0", "--scale"},
      {p + " --record run.png", "--record"},
      {p + " --record /proc/no/such/dir/run.gif", "--record: cannot create"},
      {p + " --texture missing.bmp", "--texture: cannot read 'missing.bmp'"},
      {p + " --texture .", "--texture: cannot read '.': Is a directory"},
      {p + " --save-script=", "--save-script: expected a file"},
      {p + " --save-script /proc/no/such/dir/s.txt", "--save-script: cannot create"},
      {p + " --save-script .", "--save-script: cannot create '.': Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = run(c.args);
    EXPECT_EQ(r.code, 64);
    EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
  }
}

TEST_F(TorusRun, BadWordsAreQuotedShortAndEscaped) {
  const CatalogEntry* program = any_program();
  std::string huge(100000, '7');
  write("huge.script", "@1 move " + huge + " 0\n");
  // The explicit length keeps the text from ending at the NUL: 8 characters up to 'a', then the
  // NUL, 'b' and the line end make 11.
  const std::string nul("@1 key a\0b\n", 11);
  write("nul.script", nul);
  const Result big = run(std::string(program->name) + " --script huge.script");
  EXPECT_EQ(big.code, 64);
  // Of the 100000 digits the message quotes the first 40, and the dots after the closing quote
  // mark the cut.
  EXPECT_NE(big.err.find("motion '" + std::string(40, '7') + "'... is not a number"), std::string::npos)
      << big.err;
  EXPECT_LT(big.err.size(), 300u);
  const Result zero = run(std::string(program->name) + " --script nul.script");
  EXPECT_EQ(zero.code, 64);
  EXPECT_NE(zero.err.find("unknown key name 'a\\x00b'"), std::string::npos) << zero.err;
  // A directory that cannot be made, named as the other messages name paths.
  const std::string out_dir = "\x1b[31m" + std::string(5000, 'd');
  const Result out = run(std::string(program->name) + " --out '" + out_dir + "'");
  EXPECT_EQ(out.code, 64);
  // The cut counts characters before escaping: ESC, '[', '3', '1' and 'm' are 5, so 35 of the 5000
  // 'd's follow to make 40, although ESC is printed as four characters.
  EXPECT_NE(out.err.find("--out: cannot create directory '\\x1B[31m" + std::string(35, 'd') + "'...: "),
            std::string::npos)
      << out.err;
  EXPECT_LT(out.err.size(), 300u);
}

// A script or a texture must be a regular file: a FIFO without a writer
// would hold the check for ever, a device never ends (a script of /dev/zero
// grew until memory ran out). A script is read whole, up to 64 MB.
TEST_F(TorusRun, InputsThatAreNoRegularFileOrTooLargeAreRefused) {
  const CatalogEntry* program = any_program();
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  write("big.script", "@1 key Esc\n");
  // One byte over the limit, 67108865 in all. Growing the file fills it with NULs, so no large
  // text has to be built in memory.
  fs::resize_file(dir_ / "big.script", (uint64_t{64} << 20) + 1);
  write("whole.script", "@1 key Esc\n");
  // Exactly 67108864 bytes, which shows that the limit itself is still allowed: this file gets as
  // far as the parser and fails there instead.
  fs::resize_file(dir_ / "whole.script", uint64_t{64} << 20);
  const std::pair<std::string, std::string> cases[] = {
      {"--texture pipe", "--texture: cannot read 'pipe': not a regular file"},
      {"--script pipe", "--script: cannot read 'pipe': not a regular file"},
      {"--texture /dev/zero", "--texture: cannot read '/dev/zero': not a regular file"},
      {"--script /dev/zero", "--script: cannot read '/dev/zero': not a regular file"},
      {"--script big.script", "--script: 'big.script' is larger than 67108864 bytes, the limit of a script"},
      // At the limit it is read and parsed: its NULs are a line too long.
      {"--script whole.script", "script 'whole.script' line 2: longer than 4194304 bytes, the limit of a line"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args);
    // Bounded in time only so that a check that waits fails instead of hanging.
    const Result r = run_command("timeout 60 '" TORUS_RUN "' " + std::string(program->short_name) + " " + args,
                                 "SDL_VIDEODRIVER=dummy");
    EXPECT_EQ(r.code, 64);
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
  // The refused runs must also leave the FIFO in place, neither removed nor replaced by a regular
  // file.
  EXPECT_EQ(fs::status(dir_ / "pipe").type(), fs::file_type::fifo);
}

TEST_F(TorusRun, HeadlessRunStopsAtTheFrameLimitWithItsScreenshots) {
  const CatalogEntry* program = any_program();
  // The copy is conditional because the first program in the catalog may be one that has no use
  // for a texture.
  if (fs::exists(TORUS_BIN_DIR "/TEXTURE.BMP"))
    fs::copy_file(TORUS_BIN_DIR "/TEXTURE.BMP", dir_ / "TEXTURE.BMP");
  write("input.script", "# nothing the program needs\n@1 move 0 0\n");
  // The repeated --shots options add up, so frames 2 and 3 are both saved, and frame 1, which was
  // not asked for, is not. The shots directory does not exist beforehand; the run creates it.
  const Result r =
      run(std::string(program->name) +
          " --headless --script input.script --frames 3 --shots 2 --shots 3 --out shots --bench");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "shots" / "shot-00002.png"));
  EXPECT_TRUE(fs::exists(dir_ / "shots" / "shot-00003.png"));
  EXPECT_FALSE(fs::exists(dir_ / "shots" / "shot-00001.png"));
  EXPECT_NE(r.out.find("frames=3 seconds="), std::string::npos) << r.out;
}

TEST_F(TorusRun, AViewerRunHeadlessWithNothingElseEndsAfterAMinute) {
  fs::copy_file(TORUS_BIN_DIR "/TEXTURE.BMP", dir_ / "TEXTURE.BMP");
  // The shot range straddles the expected end: 3600 frames of 1000/60 ms are 60 seconds of virtual
  // time, so frame 3600 is saved and 3601 is never reached.
  const Result r = run("torus_texture --headless --shots 3600-3601 --bench");
  EXPECT_EQ(r.code, 124);
  EXPECT_NE(r.err.find("input script exhausted\n"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("frames=3600 "), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(dir_ / "shot-03600.png"));
  EXPECT_FALSE(fs::exists(dir_ / "shot-03601.png"));
}

// A machine with no display: no DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR
// or SDL_VIDEODRIVER. SDL would fall back to its invisible driver.
TEST_F(TorusRun, WithoutADisplayTheWindowRunsSaySoAndExit255) {
  const CatalogEntry* program = any_program();
  fs::copy_file(TORUS_BIN_DIR "/TEXTURE.BMP", dir_ / "TEXTURE.BMP");
  // env -i drops every inherited variable, so PATH has to be given again for timeout to be found.
  // If a run hangs, timeout ends it with its own code 124, which cannot pass for the expected 255.
  const std::string no_display = "env -i PATH=/usr/bin:/bin HOME='" + dir_.string() + "' timeout 30";
  // Both ways to start a program are covered: through the runner and as its own executable.
  const std::string commands[] = {"'" TORUS_RUN "' " + std::string(program->name),
                                  "'" TORUS_BIN_DIR "/" + std::string(program->name) + "'"};
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const Result r = run_command(command, no_display);
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.err.find("no display: use --headless"), std::string::npos) << r.err;
  }
}

// A run refused before it starts (a bad --out, no display) leaves a file
// already at --record's name as it was.
TEST_F(TorusRun, ARefusedRunLeavesTheRecordFileAlone) {
  const CatalogEntry* program = any_program();
  const std::string p(program->name);
  const std::string no_display = "env -i PATH=/usr/bin:/bin HOME='" + dir_.string() + "' timeout 30";
  struct Case {
    std::string command, environment;
    int code;
  };
  // Each row has one cause of refusal: the first is headless, so only its --out can stop it, and
  // the second has good arguments but no display.
  const Case cases[] = {
      {"'" TORUS_RUN "' " + p + " --headless --record keep.gif --out /proc/self/x", "", 64},
      {"'" TORUS_RUN "' " + p + " --record keep.gif", no_display, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Written anew for each case, so that damage done by one run cannot carry over into the next.
    write("keep.gif", "kept\n");
    const Result r = run_command(c.command, c.environment);
    EXPECT_EQ(r.code, c.code) << r.err;
    // A deleted file fails here as well as a truncated one, because slurp gives empty text for
    // both.
    EXPECT_EQ(slurp(dir_ / "keep.gif"), "kept\n");
  }
}

// Started plainly, a program takes --help and nothing else.
TEST_F(TorusRun, ProgramExecutablesAnswerHelpAndRefuseOtherArguments) {
  // Covers the whole catalog, so a program added there must have an executable that follows these
  // rules and prints its summary in the help.
  for (const CatalogEntry& e : program_catalog()) {
    const std::string exe = "'" TORUS_BIN_DIR "/" + std::string(e.name) + "'";
    SCOPED_TRACE(e.name);
    const Result help = run_command(exe + " --help", "SDL_VIDEODRIVER=dummy");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("usage: " + std::string(e.name) + " [--help]"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find(std::string(e.summary)), std::string::npos) << help.out;
    // The runner accepts --headless, which makes it a good probe: the plain executable must refuse
    // even an option that is valid elsewhere.
    const Result other = run_command(exe + " --headless", "SDL_VIDEODRIVER=dummy");
    EXPECT_EQ(other.code, 64);
    EXPECT_NE(other.err.find("takes no arguments but --help"), std::string::npos) << other.err;
  }
}

TEST_F(TorusRun, HelpListsTheOptions) {
  const Result r = run("--help");
  EXPECT_EQ(r.code, 0);
  // Checks only that each name appears in the help. The list is kept by hand, so a new option is
  // not covered until it is added here.
  for (const char* option :
       {"--headless", "--script", "--frames", "--shots", "--out", "--no-mouse", "--no-fpu", "--memory",
        "--frame-ms", "--bench", "--fit", "--scale", "--fullscreen", "--pace", "--record", "--save-script",
        "--texture"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
}
