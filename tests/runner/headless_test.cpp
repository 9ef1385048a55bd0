// The headless runner: virtual time, when scripted input is seen, how a run
// ends, screenshots of the listed frames and the bench line.
#include "platform/host/headless.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host_interface.h"
#include "platform/host/console_mirror.h"
#include "platform/host/runner.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "gif_read.h"
#include "png_read.h"

namespace {

namespace fs = std::filesystem;

pchost::RunOptions headless(const char* script = "") {
  pchost::RunOptions options;
  options.headless = true;
  options.script = pchost::parse_script(script);
  return options;
}

// INT 16h function 01h sets the zero flag when the buffer is empty. It only looks: the key stays
// there until read_key takes it, so a loop that counts keys must call both.
bool key_waiting(pc::Machine& m) {
  pc::Regs r;
  r.ax = 0x0100;
  m.interrupt(0x16, r);
  return !r.zero();
}

// Function 00h waits until there is a key, and it is this wait that can pull scripted input
// forward or end the run. The result has the scan code in the high byte and the character in the
// low one: 0x1E61 is 'a'.
uint16_t read_key(pc::Machine& m) {
  pc::Regs r;
  r.ax = 0x0000;
  m.interrupt(0x16, r);
  return r.ax;
}

struct Motion {
  int16_t dx, dy;
  uint16_t buttons;
};

// Function 0Bh gives the motion since its last call and clears it, so each read reports only what
// is new. The counts are signed 16-bit values held in unsigned registers, hence the casts.
// Function 03h gives the buttons held now, bit 0 for the left and bit 1 for the right.
Motion read_mouse(pc::Machine& m) {
  pc::Regs r;
  r.ax = 0x000B;
  m.interrupt(0x33, r);
  pc::Regs b;
  b.ax = 0x0003;
  m.interrupt(0x33, b);
  return {static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx), b.bx};
}

// The process id keeps test processes running at the same time apart. The directory is removed if
// left over but not created; a caller that needs it to exist makes it.
fs::path fresh_dir(const std::string& name) {
  const fs::path dir =
      fs::temp_directory_path() / ("runner_tests_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  return dir;
}

}  // namespace

// The clock shows whole microseconds but must not add up rounded ones: one frame is 16666.67 and
// reads 16666, three read 50000. Sixty steps of 16666 would end at 999960 instead of 1000000.
TEST(HeadlessTime, StartsAtZeroAndAdvancesExactlyPerPresent) {
  std::vector<uint64_t> seen;
  const int code = pchost::run_program(
      [&](pc::Machine& m) {
        seen.push_back(m.host().now_us());
        for (int i = 0; i < 3; ++i) {
          m.frame_presented();
          seen.push_back(m.host().now_us());
        }
        for (int i = 3; i < 60; ++i) m.frame_presented();
        seen.push_back(m.host().now_us());
        return 0;
      },
      headless());
  EXPECT_EQ(code, 0);
  // 1000/60 ms per frame, kept exact: 60 frames are exactly one second.
  EXPECT_EQ(seen, (std::vector<uint64_t>{0, 16666, 33333, 50000, 1000000}));
}

TEST(HeadlessTime, FrameMsAndPollingBothMoveTheClock) {
  auto options = headless();
  options.frame_time = *pchost::parse_frame_ms("2.5");
  uint64_t after = 0;
  pchost::run_program(
      [&](pc::Machine& m) {
        m.frame_presented();
        m.frame_presented();
        m.host().advance_us(7);
        after = m.host().now_us();
        return 0;
      },
      options);
  // Two frames of 2.5 ms are 5000 us, and the 7 us passed directly are added to them.
  EXPECT_EQ(after, 5007u);
}

TEST(HeadlessTime, RunsRepeatExactly) {
  // A polling loop over the retrace bit: the frames it sees and the time
  // they take do not depend on the host.
  auto run = [] {
    std::vector<uint64_t> times;
    auto options = headless();
    // The program loops for good, so this limit is what ends the run; the polling itself has to
    // bring the frames on.
    options.frames = 10;
    pchost::run_program(
        [&](pc::Machine& m) {
          for (;;) {
            if (m.in8(0x3DA) & 0x08) times.push_back(m.host().now_us());
          }
          // Not reached, but it gives the lambda its int return type.
          return 0;
        },
        options);
    return times;
  };
  const auto first = run();
  // Two empty lists would be equal as well and prove nothing.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, run());
}

// A program that paces itself by the retrace (as torus_wire does) is
// recorded at retraces: a picture drawn every second retrace is shown for
// two of them (1/30 s), in the virtual time the polling takes.
TEST(Recording, RetraceFramesAreRecordedInTheirVirtualTime) {
  const fs::path dir = fresh_dir("record_retrace");
  fs::create_directories(dir);
  auto options = headless();
  options.frames = 40;
  options.record_path = (dir / "retrace.gif").string();
  pchost::run_program(
      [](pc::Machine& m) {
        pc::Regs r;
        // Mode 13h has one byte per pixel from 0xA0000, so a single write changes a single pixel.
        r.ax = 0x0013;
        m.interrupt(0x10, r);
        for (uint8_t picture = 1;; ++picture) {
          // Each picture adds one pixel and keeps the earlier ones: picture 6 sets pixel 6 to
          // colour 6 while pixel 7 is still 0. That is what identifies frames[5] below.
          m.memory().write8(0xA0000 + picture, picture);
          for (int retraces = 0; retraces < 2; ++retraces) {
            // Waits first for the current retrace to end and then for the next to begin. Without
            // the first loop, one retrace could be counted twice.
            while (m.in8(0x3DA) & 0x08) {
            }
            while (!(m.in8(0x3DA) & 0x08)) {
            }
          }
        }
        return 0;
      },
      options);
  testgif::Animation gif;
  std::string error;
  ASSERT_TRUE(testgif::read_gif(options.record_path, gif, error)) << error;
  // 40 frames at two per picture make 20 pictures, give or take one at the ends.
  ASSERT_GE(gif.frames.size(), 19u);
  ASSERT_LE(gif.frames.size(), 21u);
  // The first picture is up from the retrace at power-on, a third one.
  EXPECT_EQ(gif.frames[0].delay_cs, 5);
  int total_cs = 0;
  // The first frame lasts longer and the last is cut by the end of the run, so both are left out.
  // A thirtieth of a second is 3.33 cs, which whole delays can only show as a mix of 3 and 4; the
  // sum shows that the rounding does not build up.
  for (size_t i = 1; i + 1 < gif.frames.size(); ++i) {
    EXPECT_TRUE(gif.frames[i].delay_cs == 3 || gif.frames[i].delay_cs == 4) << i << ": " << gif.frames[i].delay_cs;
    total_cs += gif.frames[i].delay_cs;
  }
  EXPECT_NEAR(total_cs, static_cast<double>(gif.frames.size() - 2) * 100 / 30, 1.0);
  EXPECT_EQ(gif.frames[5].pixels[6], 6);
  EXPECT_EQ(gif.frames[5].pixels[7], 0);
  fs::remove_all(dir);
}

TEST(ScriptedInput, KeyAtFrameNIsSeenRightAfterFrameN) {
  std::vector<int> frames_with_key;
  pchost::run_program(
      [&](pc::Machine& m) {
        // Frame 0 is looked at before the first present. Taking the key at once keeps it from
        // being seen again in later frames.
        for (int frame = 0; frame <= 5; ++frame) {
          if (frame > 0) m.frame_presented();
          if (key_waiting(m)) {
            frames_with_key.push_back(frame);
            read_key(m);
          }
        }
        return 0;
      },
      headless("@0 key Esc\n@3 key g\n@5 key +\n"));
  EXPECT_EQ(frames_with_key, (std::vector<int>{0, 3, 5}));
}

TEST(ScriptedInput, KeysOfOneFrameArriveInFileOrder) {
  std::vector<uint16_t> keys;
  pchost::run_program(
      [&](pc::Machine& m) {
        m.frame_presented();
        while (key_waiting(m)) keys.push_back(read_key(m));
        return 0;
      },
      headless("@1 key G\n@1 key Up x2\n@1 keycode 0xE5 0\n"));
  // G is 0x22 with 'G' (0x47), "x2" repeats the whole keystroke, and keycode passes its scan code
  // and character on as given.
  EXPECT_EQ(keys, (std::vector<uint16_t>{0x2247, 0x4800, 0x4800, 0xE500}));
}

TEST(ScriptedInput, KeystrokesThatFindTheBufferFullAreDroppedWithAWarning) {
  int taken = 0;
  testing::internal::CaptureStderr();
  pchost::run_program(
      [&](pc::Machine& m) {
        m.frame_presented();
        while (key_waiting(m)) {
          read_key(m);
          ++taken;
        }
        return 0;
      },
      headless("# the buffer holds fewer than 40\n@1 key a x40\n"));
  const std::string err = testing::internal::GetCapturedStderr();
  // The classic BIOS buffer has 16 slots and leaves one free to tell full from empty, so 15 keys
  // fit; 16 is accepted as well.
  EXPECT_GE(taken, 15);
  EXPECT_LE(taken, 16);
  EXPECT_NE(err.find("script line 2"), std::string::npos) << err;
}

TEST(ScriptedInput, MouseAtFrameNIsSeenByTheReadsOfFrameNPlus1) {
  std::vector<Motion> reads;
  pchost::run_program(
      [&](pc::Machine& m) {
        for (int frame = 1; frame <= 4; ++frame) {
          // Reads come before the present of the same frame, so reads[1] is made in frame 2 before
          // that frame's input arrives. The two moves then add up in reads[2]: 5 + 1 = 6 and -7 +
          // 1 = -6.
          reads.push_back(read_mouse(m));
          m.frame_presented();
        }
        return 0;
      },
      headless("@2 move 5 -7\n@2 move 1 1\n@2 buttons 1\n@3 buttons 2\n"));
  ASSERT_EQ(reads.size(), 4u);
  EXPECT_EQ(reads[1].dx, 0);
  EXPECT_EQ(reads[1].buttons, 0);
  EXPECT_EQ(reads[2].dx, 6);  // frame 3 sees what came after frame 2
  EXPECT_EQ(reads[2].dy, -6);
  EXPECT_EQ(reads[2].buttons, 1);
  EXPECT_EQ(reads[3].dx, 0);  // the read cleared the counts
  EXPECT_EQ(reads[3].buttons, 2);
}

TEST(ScriptedInput, AWaitTakesTheNextScriptedFrameEarly) {
  // Frame 9's key is delivered while the program waits in frame 1; frame 9
  // then brings nothing more.
  std::vector<uint16_t> keys;
  // Starts as true so that the check fails if the program does not get as far as setting it.
  bool waiting_at_frame_9 = true;
  pchost::run_program(
      [&](pc::Machine& m) {
        m.frame_presented();
        // Frame 4 holds only mouse motion, so the wait has to go on to frame 9. That frame's keys
        // arrive together, and the second read finds 'b' already in the buffer.
        keys.push_back(read_key(m));
        keys.push_back(read_key(m));
        for (int f = 2; f <= 9; ++f) m.frame_presented();
        waiting_at_frame_9 = key_waiting(m);
        return 0;
      },
      headless("@4 move 3 3\n@9 key a\n@9 key b\n"));
  EXPECT_EQ(keys, (std::vector<uint16_t>{0x1E61, 0x3062}));
  EXPECT_FALSE(waiting_at_frame_9);
}

TEST(RunEnd, WaitingWithAnExhaustedScriptExits124WithTheMessage) {
  testing::internal::CaptureStderr();
  bool returned = false;
  const int code = pchost::run_program(
      [&](pc::Machine& m) {
        read_key(m);  // @1 key a
        // The run ends inside this call, which is why the flag after it stays false.
        read_key(m);  // nothing left
        returned = true;
        return 0;
      },
      headless("@1 key a\n"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 124);
  EXPECT_FALSE(returned);
  EXPECT_NE(err.find("input script exhausted while the program waits for a key"), std::string::npos) << err;
}

// A viewer polls the keyboard: once the script is done it runs a minute of
// virtual time more (3600 frames of 1000/60 ms) and is switched off.
TEST(RunEnd, WithoutAFrameLimitAMinuteAfterTheScriptEndsIt) {
  struct Case {
    const char* script;
    const char* frame_ms;
    uint64_t last_frame;
  };
  // The minute is counted from the last scripted frame, 25 + 3600 = 3625, and in time rather than
  // frames: at 100 ms a frame it is 600 of them.
  const Case cases[] = {
      {"", "1000/60", 3600},
      {"@0 key a\n", "1000/60", 3600},
      {"@1 key a\n@25 move 1 0\n", "1000/60", 3625},
      {"", "100", 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    auto options = headless(c.script);
    options.frame_time = *pchost::parse_frame_ms(c.frame_ms);
    uint64_t presented = 0;
    testing::internal::CaptureStderr();
    const int code = pchost::run_program(
        [&](pc::Machine& m) {
          for (;;) {
            // Counted before the present, so the last one, which does not return, is included.
            ++presented;
            m.frame_presented();
            key_waiting(m);
          }
          return 0;
        },
        options);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 124);
    EXPECT_EQ(presented, c.last_frame);
    // Polling does not block, so the message lacks the part about waiting for a key.
    EXPECT_EQ(err, "input script exhausted\n");
  }
  auto limited = headless();
  limited.frames = 5000;
  uint64_t presented = 0;
  // Reaching the frame limit is a normal end with code 0, unlike the 124 of a script that ran out.
  EXPECT_EQ(pchost::run_program(
                [&](pc::Machine& m) {
                  for (;;) {
                    ++presented;
                    m.frame_presented();
                  }
                  return 3;
                },
                limited),
            0);
  EXPECT_EQ(presented, 5000u);  // a frame limit goes past the minute
}

TEST(RunEnd, FramesStopsAfterFrameNWithExit0) {
  auto options = headless();
  options.frames = 5;
  int presented = 0;
  const int code = pchost::run_program(
      [&](pc::Machine& m) {
        for (;;) {
          m.frame_presented();
          // Counted after the present, so only the calls that came back are included.
          ++presented;
        }
        return 3;
      },
      options);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(presented, 4);  // the fifth present never returned
}

TEST(RunEnd, TheExitCodeIsTheProgramsOrDos) {
  EXPECT_EQ(pchost::run_program([](pc::Machine&) { return 9; }, headless()), 9);
  EXPECT_EQ(pchost::run_program(
                [](pc::Machine& m) {
                  pc::Regs r;
                  // DOS function 4Ch ends the program with the code in AL, here 7, so the return
                  // value 1 is not used.
                  r.ax = 0x4C07;
                  m.interrupt(0x21, r);
                  return 1;
                },
                headless()),
            7);
}

TEST(RunEnd, MachineEquipmentFollowsTheOptions) {
  // The mouse driver is reached through interrupt 33h, whose vector is the four bytes at 0x33 * 4;
  // zero there means no driver.
  auto vector_33h = [](pc::Machine& m) { return static_cast<int>(m.memory().read32(0x33 * 4) != 0); };
  EXPECT_EQ(pchost::run_program(vector_33h, headless()), 1);
  auto options = headless();
  options.no_mouse = true;
  EXPECT_EQ(pchost::run_program(vector_33h, options), 0);
  options.no_fpu = true;
  options.memory_bytes = 12345678;
  EXPECT_EQ(pchost::run_program(
                [](pc::Machine& m) {
                  return static_cast<int>(!m.config().fpu && m.config().extended_memory_bytes == 12345678);
                },
                options),
            1);
}

TEST(Screenshots, OnlyTheListedFramesIntoANewDirectory) {
  const fs::path dir = fresh_dir("shots");
  auto options = headless();
  options.frames = 6;
  // Frame 9 is listed but lies past the limit of 6, so it leaves no file and the run does not wait
  // for it.
  options.shots = *pchost::parse_shot_list("2,4-5,9");
  // Neither this directory nor its parent exists yet; the run has to make both.
  options.out_dir = (dir / "nested").string();
  pchost::run_program(
      [](pc::Machine& m) {
        for (;;) m.frame_presented();
        return 0;
      },
      options);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir / "nested"))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"shot-00002.png", "shot-00004.png", "shot-00005.png"}));
  testpng::Indexed png;
  ASSERT_TRUE(testpng::read_indexed((dir / "nested" / "shot-00002.png").string(), png));
  EXPECT_EQ(png.width, 640);  // the power-on text screen, 80 x 25 cells of 8 x 16
  EXPECT_EQ(png.height, 400);
  fs::remove_all(dir);
}

TEST(Bench, PrintsFramesSecondsAndRate) {
  auto options = headless();
  options.frames = 20;
  options.bench = true;
  testing::internal::CaptureStdout();
  pchost::run_program(
      [](pc::Machine& m) {
        for (;;) m.frame_presented();
        return 0;
      },
      options);
  const std::string out = testing::internal::GetCapturedStdout();
  unsigned long long frames = 0;
  // Start below zero so that the checks can tell a parsed value from one left unset. The real time
  // taken differs from host to host, so only its sign is tested.
  double seconds = -1, fps = -1;
  ASSERT_EQ(std::sscanf(out.c_str(), "frames=%llu seconds=%lf fps=%lf", &frames, &seconds, &fps), 3) << out;
  EXPECT_EQ(frames, 20u);
  EXPECT_GE(seconds, 0.0);
  EXPECT_GE(fps, 0.0);
}

TEST(ConsoleMirror, WritesTextAndEndsTheLastLine) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  pchost::ConsoleMirror mirror(file);
  // The carriage return and the bell leave nothing in the text, while the line feed ends the line.
  // 0xDB and 0x82 are the full block and e acute of code page 437 and come out as UTF-8, three and
  // two bytes long. The final newline comes from finish, as the last line was still open.
  for (uint8_t c : std::initializer_list<uint8_t>{'A', 'B', '\r', '\n', 0x07, 'C', 0xDB, 0x82}) mirror.put(c);
  mirror.finish();
  std::rewind(file);
  char buffer[64] = {};
  const size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  EXPECT_EQ(std::string(buffer, n), "AB\nC\xE2\x96\x88\xC3\xA9\n");
}

TEST(ConsoleMirror, DosOutputReachesStdout) {
  testing::internal::CaptureStdout();
  pchost::run_program(
      [](pc::Machine& m) {
        for (char c : std::string("hello\r\nworld")) {
          pc::Regs r;
          // DOS function 02h writes the character in DL. The text has no newline at its end, so
          // the one expected after "world" is added when the run is over.
          r.ax = 0x0200;
          r.dx = static_cast<uint8_t>(c);
          m.interrupt(0x21, r);
        }
        return 0;
      },
      headless());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello\nworld\n");
}

TEST(HeadlessSound, BeepsAndTonesAreSilentButCounted) {
  const pchost::RunOptions options = headless();
  // Put together by hand because the counters are read from the host itself. The PC is built on
  // the host, so the host comes first and is attached to the PC afterwards.
  pchost::Session session(options);
  pchost::HeadlessHost host(session, options.frame_time);
  pc::PC pc(options.machine_config(), host);
  host.attach(pc);
  pc::Machine& m = pc.machine();
  pc::Regs bel;
  bel.ax = 0x0E07;  // BEL through the video BIOS teletype
  m.interrupt(0x10, bel);
  m.interrupt(0x10, bel);
  EXPECT_EQ(host.beeps(), 2u);

  m.out8(0x43, 0xB6);  // counter 2, square wave, divisor 1193 (about 1 kHz)
  // The low byte goes first, then the high one: 0x04A9 is 1193.
  m.out8(0x42, 0xA9);
  m.out8(0x42, 0x04);
  // Bits 0 and 1 of port 61h gate counter 2 and let it through to the speaker; the other bits are
  // written back as read. On, off and on again make two tones, as switching off is not counted.
  m.out8(0x61, static_cast<uint8_t>(m.in8(0x61) | 0x03));
  m.out8(0x61, static_cast<uint8_t>(m.in8(0x61) & ~0x03));
  m.out8(0x61, static_cast<uint8_t>(m.in8(0x61) | 0x03));
  EXPECT_EQ(host.tones(), 2u);
}
