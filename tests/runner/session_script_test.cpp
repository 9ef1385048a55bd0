// Saved sessions as lines: keystrokes by name or code, frame times only
// where they change, and the frames a window's input is saved at.
#include "platform/host/session_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host/keys.h"
#include "platform/host/script.h"
#include "platform/host/session.h"
#include "platform/pc.h"
#include "tests/support/file_text.h"
#include "tests/support/test_host.h"

namespace fs = std::filesystem;
using pchost::KeyStroke;
using pchost::ScriptEvent;

namespace {

using test_support::file_bytes;
using test_support::script_events;

ScriptEvent key(uint8_t scan, uint8_t character, uint32_t repeat = 1) {
  ScriptEvent e;
  e.type = ScriptEvent::Type::Key;
  e.key = {scan, character};
  e.repeat = repeat;
  return e;
}

ScriptEvent move(int32_t dx, int32_t dy) {
  ScriptEvent e;
  e.type = ScriptEvent::Type::Move;
  e.dx = dx;
  e.dy = dy;
  return e;
}

ScriptEvent buttons(uint32_t mask) {
  ScriptEvent e;
  e.type = ScriptEvent::Type::Buttons;
  e.buttons = mask;
  return e;
}

}  // namespace

TEST(SessionScript, KeystrokesGoByNameWhereANameTypesThemElseByCode) {
  const std::pair<KeyStroke, const char*> cases[] = {
      {{0x01, 0x1B}, "@1 key Esc\n"},      {{0x22, 'G'}, "@1 key G\n"}, {{0x39, ' '}, "@1 key Space\n"},
      {{0x48, 0}, "@1 key Up\n"},          {{0x85, 0}, "@1 key F11\n"}, {{0x0D, '+'}, "@1 key +\n"},
      {{0x04, '#'}, "@1 keycode 4 35\n"},   // '#' would start a comment
      {{0x2E, 0x03}, "@1 keycode 46 3\n"},  // Ctrl+C
      {{0x2D, 0}, "@1 keycode 45 0\n"},     // Alt+X
      {{0x00, 0x00}, "@1 keycode 0 0\n"},
  };
  for (const auto& [stroke, line] : cases) {
    SCOPED_TRACE(line);
    pchost::SessionScript saved;
    saved.add(1, key(stroke.scan, stroke.character));
    EXPECT_EQ(saved.take(), line);
  }
}

// Every keystroke there is, written out and read back, is the same one.
TEST(SessionScript, EveryKeystrokeReadsBackAsItself) {
  pchost::SessionScript saved;
  for (int scan = 0; scan < 256; ++scan)
    for (int character = 0; character < 256; ++character)
      saved.add(static_cast<uint64_t>(scan),
                key(static_cast<uint8_t>(scan), static_cast<uint8_t>(character)));
  const pchost::Script script = pchost::parse_script(saved.take());
  ASSERT_EQ(script.size(), 65536u);
  for (size_t i = 0; i < script.size(); ++i) {
    ASSERT_EQ(script[i].key, (KeyStroke{static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i & 255)})) << i;
    ASSERT_EQ(script[i].repeat, 1u);
  }
}

TEST(SessionScript, WritesAHeaderEventsAndFrameTimesOnlyWhereTheyChange) {
  pchost::SessionScript saved;
  saved.header(
      {"torus_texture", {"--no-fpu", "--memory 4000000"}, "TEXTURE.BMP", 308278, "2027-01-01 18:00:00 UTC"});
  saved.frame_time(0, pchost::FrameTime{1000000, 60});  // 1000/60, as a replay starts
  saved.frame_time(0, pchost::FrameTime{16667, 1});
  saved.add(2, key(0x22, 'g', 3));
  saved.frame_time(2, pchost::FrameTime{16667, 1});
  saved.frame_time(3, pchost::FrameTime{20000, 1});
  saved.add(3, move(0, 0));  // nothing to move
  saved.add(3, move(-5, 7));
  saved.add(4, buttons(2));
  saved.ended(4);
  const std::string text = saved.take();
  EXPECT_EQ(text,
            "# torus_run session of torus_texture, saved 2027-01-01 18:00:00 UTC\n"
            "# options that change the run: --no-fpu --memory 4000000\n"
            "# texture: TEXTURE.BMP (308278 bytes)\n"
            "# replay: torus_run torus_texture --headless --script FILE --no-fpu --memory 4000000\n"
            "@0 frame-ms 16.667\n"
            "@2 key g x3\n"
            "@3 frame-ms 20\n"
            "@3 move -5 7\n"
            "@4 buttons 2\n"
            "# the run ended after frame 4 (--frames 4 stops a replay there)\n");
  EXPECT_EQ(saved.bytes_made(), text.size());
  EXPECT_EQ(pchost::parse_script(text).size(), 5u);
  EXPECT_EQ(saved.take(), "");
}

// A window's input as the session hands it to the PC and saves it: between
// frames, or at once to a program that waits, counted to the next frame;
// what comes after that within the frame waits for the frame after, since
// a replay gives a waiting program the whole of the next frame's events.
TEST(SessionQueue, WindowInputReachesThePcBetweenFramesAndIsSavedWhereAReplaySeesIt) {
  const fs::path dir = fs::temp_directory_path() / ("session_queue_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  pchost::RunOptions options;
  options.title = "queue-test";
  options.save_script_path = (dir / "s.txt").string();
  test_support::TestHost host;
  pchost::Session session(options);
  pc::PC pc(pc::MachineConfig{}, host);
  session.attach(pc);
  session.start(0);
  auto waiting_keys = [&] {
    std::string keys;
    pc::Regs r;
    for (;;) {
      r.ax = 0x0100;
      pc.machine().interrupt(0x16, r);
      if (r.zero()) return keys;
      r.ax = 0;
      pc.machine().interrupt(0x16, r);
      keys += static_cast<char>(r.al());
    }
  };

  session.queue_input(key(0x1E, 'a'));
  session.queue_input(move(1, 2));
  session.queue_input(move(3, 4));  // one motion with the one before
  EXPECT_EQ(waiting_keys(), "");    // not before the frame ends
  session.frame(pc::FrameKind::Present, 1000);
  EXPECT_EQ(waiting_keys(), "a");

  session.queue_input(key(0x30, 'b'));
  EXPECT_TRUE(session.deliver_queued_now());  // the program waits: at once
  EXPECT_EQ(waiting_keys(), "b");
  EXPECT_FALSE(session.deliver_queued_now());
  session.queue_input(key(0x2E, 'c'));
  session.frame(pc::FrameKind::Present, 2000);
  EXPECT_EQ(waiting_keys(), "");  // held: frame 2's number went to the wait
  session.frame(pc::FrameKind::Present, 3000);
  EXPECT_EQ(waiting_keys(), "c");
  EXPECT_TRUE(session.finish(3000));

  EXPECT_EQ(script_events(file_bytes(dir / "s.txt")),
            "@1 key a\n"
            "@1 move 4 6\n"
            "@2 key b\n"
            "@3 key c\n");
  fs::remove_all(dir);
}
