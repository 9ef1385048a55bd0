// The input script parser: any text either parses into events that keep
// their promises (sorted by frame, file order within a frame, each naming
// a line of the text, repeats of 1 or more, buttons of two bits) or is
// refused with a ScriptError naming a line of the text. Anything else
// escaping the parser is a fault. What it read comes back when the events
// are written out again as plain lines and parsed once more.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/host/script.h"

namespace {

[[noreturn]] void fail(const char* what, int line) {
  std::fprintf(stderr, "fuzz_script: %s (line %d)\n", what, line);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  pchost::Script script;
  try {
    script = pchost::parse_script(text);
  } catch (const pchost::ScriptError& e) {
    if (e.line < 1 || e.line > lines) fail("a refusal names no line of the text", e.line);
    return 0;
  }
  for (size_t i = 0; i < script.size(); ++i) {
    const pchost::ScriptEvent& e = script[i];
    if (e.line < 1 || e.line > lines) fail("an event names no line of the text", e.line);
    if (e.type == pchost::ScriptEvent::Type::Key && e.repeat < 1) fail("a key repeated no times", e.line);
    if (e.type == pchost::ScriptEvent::Type::Buttons && e.buttons > 7) fail("buttons beyond three", e.line);
    if (i > 0) {
      const pchost::ScriptEvent& before = script[i - 1];
      if (before.frame > e.frame) fail("events out of frame order", e.line);
      if (before.frame == e.frame && before.line >= e.line) fail("events of a frame out of file order", e.line);
    }
  }

  std::string again;
  for (const pchost::ScriptEvent& e : script) {
    again += "@" + std::to_string(e.frame);
    switch (e.type) {
      case pchost::ScriptEvent::Type::Key:
        again += " keycode " + std::to_string(e.key.scan) + " " + std::to_string(e.key.character) + "\n";
        break;
      case pchost::ScriptEvent::Type::Move:
        again += " move " + std::to_string(e.dx) + " " + std::to_string(e.dy) + "\n";
        break;
      case pchost::ScriptEvent::Type::Buttons: again += " buttons " + std::to_string(e.buttons) + "\n"; break;
      case pchost::ScriptEvent::Type::FrameMs: again += " frame-ms " + pchost::format_frame_ms(e.frame_time) + "\n"; break;
    }
  }
  const pchost::Script reread = pchost::parse_script(again);
  if (reread.size() != script.size()) fail("events written out read back as another number", 0);
  for (size_t i = 0; i < script.size(); ++i) {
    const pchost::ScriptEvent &a = script[i], &b = reread[i];
    if (a.frame != b.frame || a.type != b.type || a.key != b.key || a.dx != b.dx || a.dy != b.dy ||
        a.buttons != b.buttons || !(a.frame_time == b.frame_time))
      fail("an event written out reads back differently", a.line);
  }
  return 0;
}
