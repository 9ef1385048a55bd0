// Saved sessions (--save-script) replayed: headless runs of every program,
// window runs under X driven from outside, a window run killed part-way,
// and a saved script edited into nonsense.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gif_read.h"
#include "platform/host/script.h"
#include "png_read.h"
#include "programs/catalog.h"
#include "tests/support/file_text.h"

namespace fs = std::filesystem;

namespace {

using test_support::file_bytes;
using test_support::script_events;

// A fresh folder with the texture, for one program's files.
fs::path fresh_dir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(TORUS_BIN_DIR "/TEXTURE.BMP", dir / "TEXTURE.BMP");
  return dir;
}

struct Outcome {
  int code = -1;
  std::string out, err;
};

// torus_run with `args` in `dir`; standard output and error kept apart.
Outcome torus_run(const fs::path& dir, const std::string& args) {
  const std::string command = "cd '" + dir.string() +
                              "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" TORUS_RUN "' " + args +
                              " >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  Outcome r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = file_bytes(dir / "out.txt");
  r.err = file_bytes(dir / "err.txt");
  return r;
}

std::vector<std::string> files_in(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Input for each program: the viewers turn, steer the light with either
// button, change the mesh, are told a key they do not know and a new frame
// time, and end on Esc; torus_wire ends on a key.
std::string input_for(const CatalogEntry& program) {
  if (program.name == "torus_wire") return "@20 move 5 5\n@37 key a\n";
  return "@2 move 30 -10\n@4 buttons 1\n@5 move 10 10\n@6 buttons 0\n@7 buttons 2\n@8 move -20 5\n"
         "@9 buttons 0\n@10 key Left\n@11 key + x2\n@12 frame-ms 25\n@14 keycode 0x04 0x23\n@20 key Esc\n";
}

const auto kPrograms = testing::Values("texture", "gouraud", "material", "lightbutton", "wire");

class HeadlessSession : public testing::TestWithParam<const char*> {};

// A headless run saved and its save replayed: every frame's picture and
// palette, the console text and the exit code are the run's; the replay's
// own save holds the same events.
TEST_P(HeadlessSession, ReplaysEveryFrameOfTheRun) {
  const CatalogEntry& program = *find_program(GetParam());
  const fs::path dir = fresh_dir("saved_session_" + std::string(program.short_name));
  std::ofstream(dir / "input.txt") << input_for(program);
  const std::string p(program.name);
  const Outcome first =
      torus_run(dir, p + " --headless --script input.txt --save-script first.txt --shots all --out a");
  ASSERT_EQ(first.code, 0) << first.err;
  const Outcome again =
      torus_run(dir, p + " --headless --script first.txt --save-script again.txt --shots all --out b");
  EXPECT_EQ(again.code, first.code) << again.err;
  EXPECT_EQ(again.out, first.out);
  const std::vector<std::string> shots = files_in(dir / "a");
  EXPECT_GE(shots.size(), 20u);
  EXPECT_EQ(files_in(dir / "b"), shots);
  for (const std::string& shot : shots) EXPECT_EQ(file_bytes(dir / "a" / shot), file_bytes(dir / "b" / shot)) << shot;
  const std::string saved = file_bytes(dir / "first.txt");
  EXPECT_NE(saved.find("# torus_run session of " + p + ", saved "), std::string::npos) << saved;
  EXPECT_EQ(script_events(file_bytes(dir / "again.txt")), script_events(saved));
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Programs, HeadlessSession, kPrograms,
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

// The header names what changes the run, so that a replay can be given the
// same: no mouse, no coprocessor, the memory and the texture with its size.
TEST(SavedSession, TheHeaderNamesTheOptionsThatChangeTheRun) {
  const fs::path dir = fresh_dir("saved_session_header");
  fs::copy_file(dir / "TEXTURE.BMP", dir / "other.bmp");
  const Outcome run =
      torus_run(dir,
                "torus_texture --headless --frames 2 --no-fpu --memory 8000000 --texture other.bmp "
                "--frame-ms 20 --save-script s.txt");
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string saved = file_bytes(dir / "s.txt");
  for (const std::string& line :
       {std::string("# options that change the run: --no-fpu --memory 8000000 --texture other.bmp\n"),
        "# texture: other.bmp (" + std::to_string(fs::file_size(dir / "other.bmp")) + " bytes)\n",
        std::string("@0 frame-ms 20\n")})
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in:\n" << saved;
  fs::remove_all(dir);
}

// A saved script edited by hand into nonsense is refused as any script is:
// exit 64 and the line.
TEST(SavedSession, AnEditedScriptThatMakesNoSenseIsRefusedWithItsLine) {
  const fs::path dir = fresh_dir("saved_session_edited");
  std::ofstream(dir / "input.txt") << "@3 move 4 4\n@5 key a\n";
  ASSERT_EQ(torus_run(dir, "wire --headless --script input.txt --save-script s.txt").code, 0);
  const std::string saved = file_bytes(dir / "s.txt");
  const size_t at = saved.find("@5 key a\n");
  ASSERT_NE(at, std::string::npos) << saved;
  const int line =
      static_cast<int>(std::count(saved.begin(), saved.begin() + static_cast<long>(at), '\n')) + 1;
  const std::pair<std::string, std::string> edits[] = {
      {"@5 key aa\n", "unknown key name 'aa'"},
      {"@5 frame-ms fast\n", "frame time 'fast'"},
      {"5 key a\n", "expected '@FRAME COMMAND ...'"},
      {"@5 move 4\n", "expected 'move DX DY'"},
  };
  for (const auto& [edit, message] : edits) {
    SCOPED_TRACE(edit);
    std::string text = saved;
    text.replace(at, 9, edit);
    std::ofstream(dir / "edited.txt", std::ios::trunc) << text;
    const Outcome r = torus_run(dir, "wire --headless --script edited.txt");
    EXPECT_EQ(r.code, 64);
    EXPECT_NE(r.err.find("script 'edited.txt' line " + std::to_string(line) + ": " + message),
              std::string::npos)
        << r.err;
  }
  fs::remove_all(dir);
}

// --- In a window, under X ---------------------------------------------------

bool have(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// What is missing for the window sessions, or nothing.
std::string missing_window_tools() {
  const bool display = std::getenv("DISPLAY") != nullptr && *std::getenv("DISPLAY") != '\0';
  if (!have("xvfb-run") && !display) return "no X display and no xvfb-run";
  if (!have("xdotool")) return "xdotool is missing";
  return "";
}

// Runs `program` in a window in `dir` with `options`, and once its window
// shows, the shell lines of `actions` ($id is the window, $pid the runner);
// then waits for the runner and writes its exit code to app.exit. Returns
// the shell's status: 0 once the window appeared.
int with_window(const fs::path& dir, const std::string& program, const std::string& options,
                const std::string& actions) {
  {
    std::ofstream script(dir / "window.sh");
    script << "#!/bin/sh\n"
              "cd \"$1\" || exit 90\n"
              "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy '" TORUS_RUN "' "
           << program << " " << options
           << " >app.log 2>&1 &\n"
              "pid=$!\n"
              "id=''\n"
              "i=0\n"
              "while [ $i -lt 600 ] && [ -z \"$id\" ]; do\n"
              "  kill -0 $pid 2>/dev/null || exit 92\n"
              "  id=$(xdotool search --onlyvisible --name '^"
           << program
           << " ' 2>/dev/null | head -n 1)\n"
              "  [ -z \"$id\" ] && sleep 0.1\n"
              "  i=$((i + 1))\n"
              "done\n"
              "[ -n \"$id\" ] || { kill -9 $pid; exit 91; }\n"
              "sleep 0.5\n"
              "xdotool windowfocus --sync \"$id\" 2>>xdo.log\n"
           << actions
           << "# A runner that does not end is ended after two minutes.\n"
              "i=0\n"
              "while kill -0 $pid 2>/dev/null && [ $i -lt 1200 ]; do sleep 0.1; i=$((i + 1)); done\n"
              "kill -9 $pid 2>/dev/null\n"
              "wait $pid\n"
              "echo $? >app.exit\n";
  }
  std::string command = "sh '" + (dir / "window.sh").string() + "' '" + dir.string() + "'";
  if (have("xvfb-run"))
    command =
        "xvfb-run -a -n " + std::to_string(200 + ::getpid() % 700) + " -s '-screen 0 1024x768x24' " + command;
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int exit_code_in(const fs::path& dir) {
  std::ifstream in(dir / "app.exit");
  int code = -1;
  in >> code;
  return code;
}

// Motion, each button with motion, a few keys, then Esc (torus_wire: a key).
std::string actions_for(const CatalogEntry& program) {
  if (program.name == "torus_wire") return "sleep 1\nxdotool key a\n";
  return "xdotool mousemove --window \"$id\" 100 100; sleep 0.3\n"
         "xdotool mousemove --window \"$id\" 160 130; sleep 0.3\n"
         "xdotool mousedown 1; sleep 0.2; xdotool mousemove --window \"$id\" 220 170; sleep 0.2; xdotool "
         "mouseup 1\n"
         "sleep 0.2\n"
         "xdotool mousedown 3; sleep 0.2; xdotool mousemove --window \"$id\" 200 220; sleep 0.2; xdotool "
         "mouseup 3\n"
         "sleep 0.2\n"
         "xdotool key Left; sleep 0.2; xdotool key plus; sleep 0.2; xdotool key g; sleep 0.3\n"
         "xdotool key Escape\n";
}

// The two recordings show the same pictures frame for frame, each as long
// within 10 ms.
void expect_same_animation(const fs::path& a, const fs::path& b) {
  testgif::Animation window, replay;
  std::string error;
  ASSERT_TRUE(testgif::read_gif(a.string(), window, error)) << a << ": " << error;
  ASSERT_TRUE(testgif::read_gif(b.string(), replay, error)) << b << ": " << error;
  ASSERT_EQ(window.frames.size(), replay.frames.size());
  EXPECT_GT(window.frames.size(), 1u);
  for (size_t i = 0; i < window.frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_TRUE(window.frames[i].pixels == replay.frames[i].pixels);
    for (size_t c = 0; c < 256; ++c)
      EXPECT_TRUE(window.frames[i].palette[c].r == replay.frames[i].palette[c].r &&
                  window.frames[i].palette[c].g == replay.frames[i].palette[c].g &&
                  window.frames[i].palette[c].b == replay.frames[i].palette[c].b)
          << "colour " << c;
    EXPECT_LE(std::abs(window.frames[i].delay_cs - replay.frames[i].delay_cs), 1);
  }
}

class WindowSession : public testing::TestWithParam<const char*> {};

// A session saved in a window and recorded there replays headless to the
// same recording: the window's input came between frames and its clock
// moved on by the frames' real times, which the script holds.
TEST_P(WindowSession, ReplaysHeadlessToTheSameRecording) {
  const std::string missing = missing_window_tools();
  if (!missing.empty()) GTEST_SKIP() << missing;
  const CatalogEntry& program = *find_program(GetParam());
  const fs::path dir = fresh_dir("window_session_" + std::string(program.short_name));
  const std::string p(program.name);
  ASSERT_EQ(with_window(dir, p, "--save-script s.txt --record w.gif", actions_for(program)), 0)
      << "no window appeared (files in " << dir << ")";
  ASSERT_EQ(exit_code_in(dir), 0) << file_bytes(dir / "app.log");
  const std::string saved = file_bytes(dir / "s.txt");
  // torus_wire's frames are retraces, which the clock follows as it does headless.
  EXPECT_EQ(saved.find("frame-ms") != std::string::npos, program.name != "torus_wire") << saved;
  const Outcome replay = torus_run(dir, p + " --headless --script s.txt --record h.gif");
  EXPECT_EQ(replay.code, 0) << replay.err;
  expect_same_animation(dir / "w.gif", dir / "h.gif");
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowSession, kPrograms,
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

// A window run killed part-way leaves a script of whole lines that replays
// every frame the run showed.
TEST(WindowSessionKilled, LeavesAScriptThatReplaysUpToTheKill) {
  const std::string missing = missing_window_tools();
  if (!missing.empty()) GTEST_SKIP() << missing;
  const fs::path dir = fresh_dir("window_session_killed");
  ASSERT_EQ(with_window(dir, "torus_texture", "--save-script s.txt --shots all --out w",
                        "xdotool mousemove --window \"$id\" 100 100; sleep 0.3\n"
                        "xdotool mousedown 1; xdotool mousemove --window \"$id\" 150 170; sleep 0.3\n"
                        "xdotool key Right; sleep 0.5\n"
                        "kill -9 $pid\n"),
            0)
      << "no window appeared (files in " << dir << ")";
  EXPECT_EQ(exit_code_in(dir), 128 + 9);
  const std::string saved = file_bytes(dir / "s.txt");
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved.back(), '\n');
  EXPECT_EQ(saved.find("# the run ended"), std::string::npos);
  EXPECT_NO_THROW(pchost::parse_script(saved));
  const std::vector<std::string> shots = files_in(dir / "w");
  ASSERT_GT(shots.size(), 3u);
  const Outcome replay =
      torus_run(dir, "torus_texture --headless --script s.txt --shots all --out h --frames " +
                         std::to_string(shots.size()));
  EXPECT_EQ(replay.code, 0) << replay.err;
  size_t compared = 0;
  for (const std::string& shot : shots) {
    testpng::Indexed window, headless;
    // The kill may have cut the last screenshot short.
    if (!testpng::read_indexed((dir / "w" / shot).string(), window)) continue;
    ASSERT_TRUE(testpng::read_indexed((dir / "h" / shot).string(), headless)) << shot;
    EXPECT_TRUE(window.pixels == headless.pixels) << shot;
    ++compared;
  }
  EXPECT_GE(compared + 1, shots.size());
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
