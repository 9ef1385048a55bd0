// Faults of the host under a program and the runner: a read error in the
// middle of TEXTURE.BMP, a full disk under a program's file and under a
// screenshot, standard output closed, full or a pipe nobody reads, --out
// on a read-only folder, stop signals and SIGKILL in a headless run, a link
// at a screenshot's name. Each ends in a defined way (a DOS error the
// program sees, or a message and an exit code of the runner), and no file
// is lost or left half written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/runner.h"
#include "platform/host_files.h"
#include "gif_read.h"
#include "png_read.h"
#include "programs/catalog.h"
#include "rtlib/rt.h"
#include "tests/support/file_text.h"

extern char** environ;

namespace {

using test_support::file_bytes;

namespace fs = std::filesystem;

constexpr int kIoError = 3;  // run-time error 3 ": I/O"
constexpr int kOutputLost = 74;
constexpr uint16_t kDosReadFault = 0x1E;

// A scratch directory that is the current directory while it lives, with
// the texture the viewers read.
class HostFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("host_faults_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy_file(fs::path(TORUS_BIN_DIR) / "TEXTURE.BMP", dir_ / "TEXTURE.BMP");
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    std::error_code ec;
    fs::permissions(dir_ / "ro", fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }

  struct Ended {
    bool exited = false;
    int code = -1;
    std::string err;
  };

  // torus_run with args, standard output on out_fd (-1: closed), standard
  // error into a file; SIGKILLed (and failed) if it does not end within a
  // minute. before_wait runs once the process is started.
  Ended torus_run(const std::vector<std::string>& args, int out_fd,
                  const std::function<void(pid_t)>& before_wait = nullptr, const std::string& limit_blocks = "") {
    std::vector<std::string> words;
    if (!limit_blocks.empty()) {  // a file size limit: writes past it fail as on a full disk
      words = {"/bin/sh", "-c", "ulimit -f " + limit_blocks + " && exec \"$0\" \"$@\"", TORUS_RUN};
    } else {
      words = {TORUS_RUN};
    }
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out_fd < 0)
      posix_spawn_file_actions_addclose(&actions, 1);
    else
      posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Ended r;
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << argv[0];
      return r;
    }
    if (before_wait) before_wait(pid);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ADD_FAILURE() << "torus_run did not end";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    r.exited = WIFEXITED(status);
    r.code = r.exited ? WEXITSTATUS(status) : -1;
    r.err = file_bytes(dir_ / "err.txt");
    return r;
  }

  int null_output() { return ::open("/dev/null", O_WRONLY); }

  fs::path dir_, previous_;
};

// Every screenshot in dir is a whole picture.
void expect_whole_shots(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    testpng::Indexed png;
    EXPECT_TRUE(testpng::read_indexed(entry.path().string(), png)) << entry.path() << " is not a whole PNG";
    EXPECT_EQ(640, png.width) << entry.path();
  }
}

// Reads fail with EIO once this many bytes have been read.
size_t g_readable = 0;
ssize_t failing_read(int fd, void* buffer, size_t count) {
  if (count > g_readable) count = g_readable;
  if (count == 0) {
    errno = EIO;
    return -1;
  }
  const ssize_t n = ::read(fd, buffer, count);
  if (n > 0) g_readable -= static_cast<size_t>(n);
  return n;
}

class FailingReads {
 public:
  explicit FailingReads(size_t after) : saved_(pc::host_file_calls()) {
    g_readable = after;
    pc::host_file_calls().read = failing_read;
  }
  ~FailingReads() { pc::host_file_calls() = saved_; }

 private:
  pc::HostFileCalls saved_;
};

}  // namespace

TEST_F(HostFaults, ReadErrorInTheMiddleOfTheFileIsADosReadFaultAndRunTimeError3) {
  {
    std::ofstream out("DATA.BIN", std::ios::binary);
    out << std::string(5000, 'x');
  }
  FailingReads faults(3000);
  int32_t bytes = 0, error = 0, dos_code = 0;
  const int code = pchost::run_program(
      [&](pc::Machine& machine) {
        return rt_run(machine, [&] {
          const int32_t handle = rt_open_file("DATA.BIN"_rt, 0);
          rt_set_open_mode('I', handle);
          rt_reset_input(3);
          rt_set_error_trap(0);
          while (bytes < 10000 && rt_read_byte(3) == 'x' && rt_take_error() == 0) ++bytes;
          error = rt_take_error();
          dos_code = rt_register_block()->error_code;
        });
      },
      [] {
        pchost::RunOptions options;
        options.headless = true;
        return options;
      }());
  EXPECT_EQ(0, code);
  EXPECT_EQ(3000, bytes);  // every byte before the fault arrived
  EXPECT_EQ(kIoError, error);
  EXPECT_EQ(kDosReadFault, dos_code);
}

TEST_F(HostFaults, ReadErrorInTheMiddleOfTextureBmpEndsTorusTextureWithTheIoReport) {
  FailingReads faults(100000);  // within the texels, past the palette
  pchost::RunOptions options;
  options.headless = true;
  options.frames = 5;
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  const int code = pchost::run_program(torus_texture, options);
  const std::string console = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(kIoError, code);
  EXPECT_NE(std::string::npos, console.find("RUN-TIME ERROR 3")) << console;
  EXPECT_NE(std::string::npos, console.find(": I/O")) << console;
}

TEST_F(HostFaults, FullDiskUnderAProgramsFileKeepsWhatWasStoredAndRaisesError3) {
  // In a child process: the file size limit is the process's.
  constexpr rlim_t kRoom = 10000;
  const pid_t pid = ::fork();
  ASSERT_NE(-1, pid);
  if (pid == 0) {
    const rlimit limit{kRoom, kRoom};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    pchost::RunOptions options;
    options.headless = true;
    int error = 0, written = 0;
    pchost::run_program(
        [&](pc::Machine& machine) {
          return rt_run(machine, [&] {
            rt_set_error_trap(0);
            const int32_t handle = rt_open_file("OUT.DAT"_rt, 1);
            rt_set_open_mode('O', handle);
            rt_reset_output(3);
            while (written < 30000 && error == 0) {
              rt_write_char('a' + written++ % 26, 3);
              error = rt_take_error();
            }
            rt_close_file(handle);
          });
        },
        options);
    // The error comes with the write that did not fit whole: the tenth
    // buffer of 1024 bytes, of which 784 were stored.
    ::_exit(error != kIoError ? 10 + error : written == 10 * 1024 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the program was killed by signal " << WTERMSIG(status);
  EXPECT_EQ(0, WEXITSTATUS(status)) << "1: error 3 after another write; 10 + n: the program saw error n";
  const std::string stored = file_bytes("OUT.DAT");
  ASSERT_EQ(kRoom, stored.size());
  for (size_t i = 0; i < stored.size(); ++i) ASSERT_EQ('a' + static_cast<int>(i % 26), stored[i]) << i;
}

TEST_F(HostFaults, FullDiskUnderAScreenshotStopsWithAMessageAndLeavesNoPartialFile) {
  fs::create_directories("shots");
  std::ofstream("shots/keep.txt") << "kept";
  std::ofstream("shots/shot-00001.png") << "an earlier run's";
  const int out = null_output();
  // 16 blocks (8 or 16 KB): less than one screenshot.
  const Ended r = torus_run({"texture", "--headless", "--frames", "3", "--shots", "1-3", "--out", "shots"}, out,
                            nullptr, "16");
  ::close(out);
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(kOutputLost, r.code) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("screenshot of frame 1")) << r.err;
  EXPECT_EQ("an earlier run's", file_bytes("shots/shot-00001.png"));
  EXPECT_EQ("kept", file_bytes("shots/keep.txt"));
  EXPECT_EQ(2, std::distance(fs::directory_iterator("shots"), fs::directory_iterator()));
}

TEST_F(HostFaults, FullDiskUnderARecordingStopsWithAMessageAndLeavesNoFile) {
  std::ofstream("keep.txt") << "kept";
  {
    std::ofstream turn("turn.script");  // every frame another picture
    for (int frame = 1; frame <= 2000; ++frame) turn << "@" << frame << " move 40 -25\n";
  }
  const int out = null_output();
  // 16 blocks (8 or 16 KB): filled by the recording's first few dozen frames.
  const Ended r = torus_run({"texture", "--headless", "--frames", "2000", "--script", "turn.script", "--record",
                             "rec.gif"}, out, nullptr, "16");
  ::close(out);
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(kOutputLost, r.code) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("recording: cannot write rec.gif")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("recording stopped at frame")) << r.err;
  EXPECT_FALSE(fs::exists("rec.gif"));
  EXPECT_EQ("kept", file_bytes("keep.txt"));
}

TEST_F(HostFaults, StandardOutputThatCannotBeWrittenStopsTheRunWithExitCode74) {
  // "A mouse is required" on the console, or the --bench line at the end.
  const std::vector<std::string> console = {"texture", "--headless", "--no-mouse"};
  const std::vector<std::string> bench = {"texture", "--headless", "--frames", "2", "--bench"};
  struct Case {
    const char* name;
    int fd;  // -1: closed
    const char* message;
  };
  int pipe_fds[2];
  ASSERT_EQ(0, ::pipe(pipe_fds));
  ::close(pipe_fds[0]);  // nobody reads: a broken pipe
  const int full = ::open("/dev/full", O_WRONLY);
  const Case cases[] = {
      {"closed", -1, "Bad file descriptor"},
      {"broken pipe", pipe_fds[1], "Broken pipe"},
      {"full", full, "No space left on device"},
  };
  for (const auto& args : {console, bench}) {
    for (const Case& c : cases) {
      const Ended r = torus_run(args, c.fd);
      EXPECT_TRUE(r.exited) << c.name;
      EXPECT_EQ(kOutputLost, r.code) << c.name << " " << args.back() << ": " << r.err;
      EXPECT_NE(std::string::npos, r.err.find(std::string("standard output: ") + c.message))
          << c.name << " " << args.back() << ": " << r.err;
    }
  }
  ::close(pipe_fds[1]);
  ::close(full);
}

TEST_F(HostFaults, OutOnAReadOnlyFolderStopsAtTheFirstScreenshotWithAMessage) {
  // Permission bits do not stop root; /proc refuses new files to everyone.
  std::string folder = "/proc/self";
  if (::geteuid() != 0) {
    fs::create_directories("ro");
    fs::permissions("ro", fs::perms::owner_read | fs::perms::owner_exec);
    folder = "ro";
  }
  const int out = null_output();
  const Ended r = torus_run({"texture", "--headless", "--frames", "2", "--shots", "1", "--out", folder}, out);
  ::close(out);
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(kOutputLost, r.code) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("screenshot of frame 1")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find(folder + "/shot-00001.png")) << r.err;
}

TEST_F(HostFaults, StopSignalsStopAHeadlessRunBetweenFramesWithWholeFiles) {
  struct Case {
    int signal;
    int code;
    const char* name;
  };
  for (const Case& c : {Case{SIGINT, 130, "SIGINT"}, Case{SIGTERM, 143, "SIGTERM"}, Case{SIGHUP, 129, "SIGHUP"}}) {
    const fs::path shots = dir_ / (std::string("shots_") + c.name);
    const fs::path gif = dir_ / (std::string("run_") + c.name + ".gif");
    const int out = null_output();
    const Ended r = torus_run({"texture", "--headless", "--frames", "1000000", "--shots", "all", "--out", shots.string(),
                               "--record", gif.string()},
                              out, [&](pid_t pid) {
                                // Once a few pictures are out, in the middle of writing more.
                                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                                while (!fs::exists(shots / "shot-00003.png") &&
                                       std::chrono::steady_clock::now() < deadline)
                                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                ::kill(pid, c.signal);
                              });
    ::close(out);
    ASSERT_TRUE(r.exited) << c.name << " killed the process";
    EXPECT_EQ(c.code, r.code) << c.name << ": " << r.err;
    EXPECT_NE(std::string::npos, r.err.find(std::string("stopped by ") + c.name + " after frame")) << r.err;
    expect_whole_shots(shots);
    testgif::Animation animation;
    std::string error;
    EXPECT_TRUE(testgif::read_gif(gif.string(), animation, error)) << c.name << ": " << error;
    EXPECT_GE(animation.frames.size(), 1u) << c.name;
  }
}

// A screenshot's name that is a link (to a file outside --out) is replaced
// by the picture; what the link pointed to is left alone.
TEST_F(HostFaults, AScreenshotReplacesALinkAtItsNameInsteadOfWritingThroughIt) {
  fs::create_directories("o");
  std::ofstream("outside.png") << "outside";
  fs::create_symlink("../outside.png", "o/shot-00001.png");
  const int out = null_output();
  const Ended r = torus_run({"texture", "--headless", "--frames", "1", "--shots", "1", "--out", "o"}, out);
  ::close(out);
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(0, r.code) << r.err;
  EXPECT_TRUE(file_bytes("outside.png") == "outside") << "the picture was written through the link";
  EXPECT_FALSE(fs::is_symlink("o/shot-00001.png"));
  expect_whole_shots("o");
}

// Killed outright while it writes: no screenshot or recording cut short
// under its own name (the recording takes its name only when finished).
TEST_F(HostFaults, AKilledRunLeavesNoFileCutShortUnderItsName) {
  const int out = null_output();
  const Ended r = torus_run({"texture", "--headless", "--frames", "1000000", "--shots", "all", "--out", "shots",
                             "--record", "run.gif"},
                            out, [&](pid_t pid) {
                              const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                              while (!fs::exists("shots/shot-00003.png") && std::chrono::steady_clock::now() < deadline)
                                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                              ::kill(pid, SIGKILL);
                            });
  ::close(out);
  EXPECT_FALSE(r.exited);
  EXPECT_FALSE(fs::exists("run.gif"));
  for (const auto& entry : fs::directory_iterator("shots")) {
    if (entry.path().extension() != ".png") continue;  // a picture under way, by its temporary name
    testpng::Indexed png;
    EXPECT_TRUE(testpng::read_indexed(entry.path().string(), png)) << entry.path() << " is not a whole PNG";
  }
}
