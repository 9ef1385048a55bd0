// The window backend: where the picture goes, input through SDL events
// (dummy video driver), and the real window under X, grabbed from outside.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gif_read.h"
#include "pattern_program.h"
#include "platform/host/runner.h"
#include "platform/host/sdl_window.h"
#include "png_read.h"
#include "programs/catalog.h"

namespace fs = std::filesystem;
using pchost::Placement;

TEST(WindowPlacement, KeepsTheAspectByWholeMultiplesAndCentres) {
  struct Case {
    int area_w, area_h, pic_w, pic_h;
    bool integer;
    Placement expected;
  };
  const Case cases[] = {
      {640, 480, 640, 480, true, {0, 0, 640, 480}},        {1280, 960, 640, 480, true, {0, 0, 1280, 960}},
      {1300, 1000, 640, 480, true, {10, 20, 1280, 960}},    // borders around 2x
      {1920, 1080, 640, 480, true, {320, 60, 1280, 960}},   // 2x, not 2.25x
      {1920, 1080, 640, 480, false, {240, 0, 1440, 1080}},  // fit, aspect kept
      {1280, 960, 640, 400, true, {0, 80, 1280, 800}},      // text screen: letterbox
      {500, 300, 640, 480, true, {50, 0, 400, 300}},        // smaller than 1x: fit
      {640, 480, 320, 200, true, {0, 40, 640, 400}},       {0, 480, 640, 480, true, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.area_w << "x" << c.area_h << " " << c.pic_w << "x" << c.pic_h);
    EXPECT_EQ(pchost::place_picture(c.area_w, c.area_h, c.pic_w, c.pic_h, c.integer), c.expected);
  }
}

namespace {

struct DummyVideo {
  DummyVideo() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
};

void push_key(SDL_Scancode code, Uint16 mod) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

uint16_t read_key(pc::Machine& m) {
  pc::Regs r;
  r.ax = 0;
  m.interrupt(0x16, r);
  return r.ax;
}

bool key_waiting(pc::Machine& m) {
  pc::Regs r;
  r.ax = 0x0100;
  m.interrupt(0x16, r);
  return !r.zero();
}

}  // namespace

TEST(WindowInput, KeysAndMouseReachThePcButHostKeysDoNot) {
  DummyVideo dummy;
  std::vector<uint16_t> keys;
  int16_t dx = 0, dy = 0;
  uint16_t buttons = 0;
  bool ran_past_quit = false;
  pchost::RunOptions options;
  options.title = "window-input-test";
  const int code = pchost::run_program(
      [&](pc::Machine& m) {
        push_key(SDL_SCANCODE_G, KMOD_LSHIFT);
        push_key(SDL_SCANCODE_F10, KMOD_LCTRL);    // capture: taken by the window
        push_key(SDL_SCANCODE_RETURN, KMOD_LALT);  // fullscreen: taken by the window
        push_key(SDL_SCANCODE_UP, KMOD_NONE);
        push_key(SDL_SCANCODE_KP_MINUS, KMOD_NUM);
        push_key(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);  // a modifier alone types nothing
        keys.push_back(read_key(m));
        keys.push_back(read_key(m));
        keys.push_back(read_key(m));
        if (key_waiting(m)) keys.push_back(read_key(m));

        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.xrel = 5;
        motion.motion.yrel = -3;
        SDL_PushEvent(&motion);
        SDL_Event button{};
        button.type = SDL_MOUSEBUTTONDOWN;
        button.button.button = SDL_BUTTON_LEFT;
        button.button.state = SDL_PRESSED;
        SDL_PushEvent(&button);
        m.host().wait_for_input(m);
        pc::Regs r;
        r.ax = 0x000B;
        m.interrupt(0x33, r);
        dx = static_cast<int16_t>(r.cx);
        dy = static_cast<int16_t>(r.dx);
        r.ax = 0x0003;
        m.interrupt(0x33, r);
        buttons = r.bx;

        push_key(SDL_SCANCODE_F9, KMOD_LCTRL);  // quit
        for (int i = 0; i < 1000; ++i) m.host().wait_for_input(m);
        ran_past_quit = true;
        return 5;
      },
      options);
  if (code == pchost::kExitNoWindow) GTEST_SKIP() << "SDL's dummy video driver is not available";
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(ran_past_quit);
  EXPECT_EQ(keys, (std::vector<uint16_t>{0x2247, 0x4800, 0x4A2D}));
  EXPECT_EQ(dx, 5);
  EXPECT_EQ(dy, -3);
  EXPECT_EQ(buttons, 1);
}

// An empty folder of the temporary directory for one test's files.
fs::path fresh_dir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The exit code with_pattern_window left in dir/app.exit (-1: none).
int app_exit_code(const fs::path& dir) {
  std::ifstream exit_file(dir / "app.exit");
  int code = -1;
  exit_file >> code;
  return code;
}

TEST(WindowInput, PausedKeysAreDroppedAndCtrlF5SavesAnIndexedCapture) {
  DummyVideo dummy;
  const fs::path dir = fresh_dir("runner_capture");
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  std::vector<uint16_t> keys;
  pchost::RunOptions options;
  options.title = "capture-test";
  const int code = pchost::run_program(
      [&](pc::Machine& m) {
        pc::Regs r;
        r.ax = 0x0013;
        m.interrupt(0x10, r);  // 320 x 200 x 256
        m.memory().write8(0xA0000 + 5, 42);
        push_key(SDL_SCANCODE_PAUSE, KMOD_LALT);
        push_key(SDL_SCANCODE_A, KMOD_NONE);  // while paused: not for the PC
        push_key(SDL_SCANCODE_PAUSE, KMOD_LALT);
        push_key(SDL_SCANCODE_F5, KMOD_LCTRL);
        push_key(SDL_SCANCODE_B, KMOD_NONE);
        keys.push_back(read_key(m));
        if (key_waiting(m)) keys.push_back(read_key(m));
        return 0;
      },
      options);
  fs::current_path(previous);
  if (code == pchost::kExitNoWindow) GTEST_SKIP() << "SDL's dummy video driver is not available";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(keys, (std::vector<uint16_t>{0x3062}));
  testpng::Indexed png;
  ASSERT_TRUE(testpng::read_indexed((dir / "capture" / "capture-test-0001.png").string(), png));
  EXPECT_EQ(png.width, 320);
  EXPECT_EQ(png.height, 200);
  EXPECT_EQ(png.pixels[5], 42);
  fs::remove_all(dir);
}

// A stop signal before the first frame: the machine is switched off as when
// the window closes (exit code 0), and the recording asked for, which has
// no frame, leaves the file already at its name as it was.
TEST(WindowInput, AStopBeforeTheFirstFrameEndsCleanlyWithoutARecording) {
  DummyVideo dummy;
  const fs::path dir = fresh_dir("runner_stop_early");
  std::ofstream(dir / "keep.gif") << "kept";
  pchost::RunOptions options;
  options.title = "stop-test";
  options.record_path = (dir / "keep.gif").string();
  bool ran_past_stop = false;
  testing::internal::CaptureStderr();
  const int code = pchost::run_program(
      [&](pc::Machine& m) {
        std::raise(SIGTERM);
        for (int i = 0; i < 1000; ++i) m.host().poll_input(m);
        ran_past_stop = true;
        return 5;
      },
      options);
  const std::string err = testing::internal::GetCapturedStderr();
  if (code == pchost::kExitNoWindow) GTEST_SKIP() << "SDL's dummy video driver is not available";
  EXPECT_EQ(code, 0) << err;
  EXPECT_FALSE(ran_past_stop);
  EXPECT_NE(err.find("no frame was recorded"), std::string::npos) << err;
  std::ifstream in(dir / "keep.gif");
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "kept");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

// xvfb-run picking its display from a number of its own, so that tests run
// side by side (ctest -j) do not race for the same free one.
std::string xvfb_run() {
  return "xvfb-run -a -n " + std::to_string(100 + ::getpid() % 800) + " -s '-screen 0 1024x768x24' ";
}

bool any_window() {
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_GetWindowFromID(id) != nullptr) return true;
  return false;
}

TEST(WindowInput, TheWindowOpensOnlyWhenTheProgramShowsSomething) {
  DummyVideo dummy;
  bool before = true, after = false;
  const int code = pchost::run_program(
      [&](pc::Machine& m) {
        pc::Regs r;
        r.ax = 0x0200;
        r.dx = 'x';
        m.interrupt(0x21, r);  // text on the start-up screen: the terminal only
        before = any_window();
        r.ax = 0x0012;
        m.interrupt(0x10, r);  // a mode set
        m.host().poll_input(m);
        after = any_window();
        return 0;
      },
      pchost::RunOptions{});
  if (code == pchost::kExitNoWindow) GTEST_SKIP() << "SDL's dummy video driver is not available";
  EXPECT_FALSE(before);
  EXPECT_TRUE(after);
}

TEST(WindowInput, NoWindowIsExit255WithAPlainMessage) {
  setenv("SDL_VIDEODRIVER", "no-such-video-driver", 1);
  testing::internal::CaptureStderr();
  bool ran = false;
  const int code = pchost::run_program(
      [&](pc::Machine&) {
        ran = true;
        return 0;
      },
      pchost::RunOptions{});
  const std::string err = testing::internal::GetCapturedStderr();
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  EXPECT_EQ(code, 255);
  EXPECT_FALSE(ran);
  EXPECT_NE(err.find("cannot open a window"), std::string::npos) << err;
}

// What the real-window tests need: an X display or xvfb-run to start one,
// xwininfo, and the given tool. missing says what is not there.
struct WindowTools {
  bool xvfb = false;
  std::string missing;
};
WindowTools window_tools(const std::string& tool) {
  WindowTools t;
  t.xvfb = std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
  const bool have_display = std::getenv("DISPLAY") != nullptr && *std::getenv("DISPLAY") != '\0';
  if (!t.xvfb && !have_display)
    t.missing = "no X display and no xvfb-run";
  else if (std::system(("command -v " + tool + " >/dev/null 2>&1 && command -v xwininfo >/dev/null 2>&1").c_str()) != 0)
    t.missing = tool + " or xwininfo is missing";
  return t;
}

// The pattern program in a real X window (Xvfb when there is xvfb-run):
// started in `dir`, waited for until it is shown, then the shell lines of
// `actions` run (the window is $id), then the signal end_signal (Ctrl+C by
// default) ends it and its exit code goes to dir/app.exit. Returns the
// shell's status: 0 once the window appeared.
int with_pattern_window(const fs::path& dir, bool have_xvfb, const std::string& actions,
                        const std::string& end_signal = "INT") {
  {
    std::ofstream script(dir / "window.sh");
    script << "#!/bin/sh\n"
              "cd \"$1\" || exit 90\n"
              "# The X and GL libraries leave allocations behind at exit; not ours.\n"
              "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \"$2\" >app.log 2>&1 &\n"
              "pid=$!\n"
              "id=''\n"
              "i=0\n"
              "while [ $i -lt 600 ] && [ -z \"$id\" ]; do\n"
              "  kill -0 $pid 2>/dev/null || exit 92\n"
              "  id=$(xwininfo -root -tree 2>/dev/null | grep '\"pattern' | awk '{print $1}' | head -n 1)\n"
              "  [ -n \"$id\" ] && ! xwininfo -id \"$id\" 2>/dev/null | grep -q IsViewable && id=''\n"
              "  [ -z \"$id\" ] && sleep 0.1\n"
              "  i=$((i + 1))\n"
              "done\n"
              "[ -n \"$id\" ] || { kill -INT $pid; wait $pid; exit 91; }\n"
           << actions << "kill -" << end_signal << " $pid\n"
              "wait $pid\n"
              "echo $? >app.exit\n";
  }
  std::string command =
      "sh '" + (dir / "window.sh").string() + "' '" + dir.string() + "' '" PATTERN_WINDOW "'";
  if (have_xvfb) command = xvfb_run() + command;
  // 92: the program ended at once, as when the X server it was given went
  // away while starting (xvfb-run processes of other test runs on the
  // machine can race for a display); once more on a fresh server.
  int code = -1;
  for (int attempt = 0; attempt < 2 && (code == -1 || code == 92); ++attempt) {
    const int status = std::system(command.c_str());
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return code;
}

// The pattern program's window grabbed from outside with ImageMagick and
// compared with what it drew.
TEST(RealWindow, ShowsThePatternProgramsPicture) {
  const WindowTools tools = window_tools("import");
  if (!tools.missing.empty()) GTEST_SKIP() << tools.missing;

  const fs::path dir = fresh_dir("runner_window");
  ASSERT_EQ(with_pattern_window(
                dir, tools.xvfb,
                "sleep 1\n"
                "for n in 1 2 3 4 5; do import -window \"$id\" grab-$n.png 2>>grab.log; sleep 1; done\n"),
            0)
      << "no window appeared (files in " << dir << ")";

  EXPECT_EQ(app_exit_code(dir), 0) << "Ctrl+C (SIGINT) should end the program cleanly";

  // Any grab that shows the whole pattern passes; report the last one.
  std::string last_problem = "no grab could be read";
  bool shown = false;
  for (int n = 1; n <= 5 && !shown; ++n) {
    testpng::Rgb grab;
    if (!testpng::read_rgb((dir / ("grab-" + std::to_string(n) + ".png")).string(), grab)) continue;
    const Placement p =
        pchost::place_picture(grab.width, grab.height, pattern::kWidth, pattern::kHeight, true);
    const int scale = p.width / pattern::kWidth;
    if (scale < 1) {
      last_problem = "window too small: " + std::to_string(grab.width) + "x" + std::to_string(grab.height);
      continue;
    }
    auto shown_at = [&](int x, int y) {
      return grab.at(p.x + x * scale + scale / 2, p.y + y * scale + scale / 2);
    };
    shown = true;
    for (int y = 20; y < pattern::kHeight && shown; y += 23) {
      for (int x = 3; x < pattern::kWidth && shown; x += 37) {
        const pc::Rgb want6 = pattern::dac(pattern::pixel(x, y));
        const pc::Rgb got = shown_at(x, y);
        if (got.r != pc::dac_to_8bit(want6.r) || got.g != pc::dac_to_8bit(want6.g) ||
            got.b != pc::dac_to_8bit(want6.b)) {
          last_problem = "grab " + std::to_string(n) + " at " + std::to_string(x) + "," + std::to_string(y) +
                         " shows " + std::to_string(got.r) + "," + std::to_string(got.g) + "," +
                         std::to_string(got.b);
          shown = false;
        }
      }
    }
    const pc::Rgb text6 = pattern::dac(pattern::kTextColour);
    bool text_seen = false;
    for (int y = 0; y < 16 && !text_seen; ++y)
      for (int x = 0; x < 16 && !text_seen; ++x) {
        const pc::Rgb got = shown_at(x, y);
        text_seen = got.r == pc::dac_to_8bit(text6.r) && got.g == pc::dac_to_8bit(text6.g) &&
                    got.b == pc::dac_to_8bit(text6.b);
      }
    if (shown && !text_seen) {
      last_problem = "grab " + std::to_string(n) + " shows no text";
      shown = false;
    }
  }
  EXPECT_TRUE(shown) << last_problem << " (files in " << dir << ")";
  if (shown) fs::remove_all(dir);
}

// Shell lines that press Ctrl+F7 in the window $id and let a second of
// frames be recorded.
constexpr const char* kStartRecording =
    "sleep 0.5\n"
    "xdotool windowfocus --sync \"$id\" 2>>xdo.log\n"
    "xdotool key --clearmodifiers ctrl+F7 2>>xdo.log\n"
    "sleep 1\n";

// Ctrl+F7 pressed twice in the window (through the X test extension)
// records the picture into capture/ as a GIF that giflib reads back.
TEST(RealWindow, CtrlF7TwiceRecordsADecodableGif) {
  const WindowTools tools = window_tools("xdotool");
  if (!tools.missing.empty()) GTEST_SKIP() << tools.missing;

  const fs::path dir = fresh_dir("runner_record");
  ASSERT_EQ(with_pattern_window(dir, tools.xvfb,
                                std::string(kStartRecording) +
                                    "xdotool key --clearmodifiers ctrl+F7 2>>xdo.log\n"
                                    "sleep 0.5\n"),
            0)
      << "no window appeared (files in " << dir << ")";

  const fs::path gif_path = dir / "capture" / "pattern-0001.gif";
  testgif::Animation gif;
  std::string error;
  ASSERT_TRUE(testgif::read_gif(gif_path.string(), gif, error)) << error << " (files in " << dir << ")";
  ASSERT_GE(gif.frames.size(), 1u);
  ASSERT_EQ(gif.width, pattern::kWidth);
  ASSERT_EQ(gif.height, pattern::kHeight);
  const testgif::Frame& frame = gif.frames[0];
  for (int y = 20; y < pattern::kHeight; y += 23)
    for (int x = 3; x < pattern::kWidth; x += 37) {
      const uint8_t index = frame.pixels[static_cast<size_t>(y) * pattern::kWidth + static_cast<size_t>(x)];
      ASSERT_EQ(index, pattern::pixel(x, y)) << x << "," << y;
      const pc::Rgb want = pattern::dac(index);
      ASSERT_EQ(frame.palette[index].g, pc::dac_to_8bit(want.g)) << x << "," << y;
    }
  std::ifstream log(dir / "app.log");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("recording into " + gif_path.string()), std::string::npos) << text;
  fs::remove_all(dir);
}

// A recording that SIGTERM or a hang-up interrupts is finished as when the
// window closes: the GIF is whole and the program ends cleanly.
TEST(RealWindow, StopSignalsFinishARecording) {
  const WindowTools tools = window_tools("xdotool");
  if (!tools.missing.empty()) GTEST_SKIP() << tools.missing;

  for (const char* signal : {"TERM", "HUP"}) {
    const fs::path dir = fresh_dir("runner_record_" + std::string(signal));
    ASSERT_EQ(with_pattern_window(dir, tools.xvfb, kStartRecording, signal),
              0)
        << signal << ": no window appeared (files in " << dir << ")";
    EXPECT_EQ(app_exit_code(dir), 0) << signal;
    testgif::Animation gif;
    std::string error;
    ASSERT_TRUE(testgif::read_gif((dir / "capture" / "pattern-0001.gif").string(), gif, error))
        << signal << ": " << error << " (files in " << dir << ")";
    EXPECT_GE(gif.frames.size(), 1u) << signal;
    fs::remove_all(dir);
  }
}

// SIGINT, SIGTERM or SIGHUP as soon as the runner takes them, while SDL
// starts and the PC (with the largest memory block) powers on: the run ends
// as when the window closes, exit code 0, with no recording file made.
TEST(RealWindow, AStopSignalWhileThePcPowersOnEndsCleanly) {
  const WindowTools tools = window_tools("sed");
  if (!tools.missing.empty()) GTEST_SKIP() << tools.missing;
  const CatalogEntry* program = find_program("torus_material");
  if (program == nullptr || program->entry == nullptr) GTEST_SKIP() << "torus_material is not built yet";

  for (const char* signal : {"INT", "TERM", "HUP"}) {
    const fs::path dir = fresh_dir("runner_stop_start_" + std::string(signal));
    {
      std::ofstream script(dir / "start.sh");
      script << "#!/bin/sh\n"
                "cd \"$1\" || exit 90\n"
                "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \"$2\" torus_material "
                "--memory 1073741824 --record run.gif >app.log 2>&1 &\n"
                "pid=$!\n"
                "# The signal once the runner itself (not the shell's child before\n"
                "# it starts the runner) catches SIGINT (bit 2 of SigCgt).\n"
                "runner=$(readlink -f \"$2\")\n"
                "i=0\n"
                "while [ $i -lt 3000 ]; do\n"
                "  mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' /proc/$pid/status 2>/dev/null)\n"
                "  [ \"$(readlink /proc/$pid/exe 2>/dev/null)\" = \"$runner\" ] && [ -n \"$mask\" ] &&\n"
                "    [ $((0x$mask & 2)) -ne 0 ] && break\n"
                "  sleep 0.01\n"
                "  i=$((i + 1))\n"
                "done\n"
                "kill -$3 $pid\n"
                "wait $pid\n"
                "echo $? >app.exit\n";
    }
    std::string command = "sh '" + (dir / "start.sh").string() + "' '" + dir.string() + "' '" TORUS_RUN "' " + signal;
    if (tools.xvfb) command = xvfb_run() + command;
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << signal << " (files in " << dir << ")";
    std::ifstream log_file(dir / "app.log");
    const std::string log((std::istreambuf_iterator<char>(log_file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(app_exit_code(dir), 0) << signal << ": " << log;
    EXPECT_FALSE(fs::exists(dir / "run.gif")) << signal;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3)
        << signal << ": only start.sh, app.log and app.exit (files in " << dir << ")";
    if (!HasFailure()) fs::remove_all(dir);
  }
}
