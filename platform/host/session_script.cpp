/*
 * Turns what a session delivers into script text held in pending_. Each event goes through add,
 * which words it as a command and lets line put the "@frame " prefix and the newline on; header
 * and ended append whole comment lines themselves. take hands the text over and empties the
 * buffer, while bytes_made_ goes on counting all that was made.
 */
#include "platform/host/session_script.h"

#include "platform/host/keys.h"

namespace pchost {

namespace {

std::string keycode_words(KeyStroke key) {
  std::string words = "keycode ";
  words += std::to_string(key.scan);
  words += ' ';
  words += std::to_string(key.character);
  return words;
}

}  // namespace

void SessionScript::header(const SessionHeader& h) {
  std::string text = "# torus_run session of " + h.program;
  if (!h.saved_at.empty()) text += ", saved " + h.saved_at;
  text += "\n";
  std::string options;
  for (const std::string& option : h.options) options += " " + option;
  text += "# options that change the run:" + (options.empty() ? std::string(" none") : options) + "\n";
  if (!h.texture.empty()) {
    text += "# texture: " + h.texture;
    // Tests whether a size is there, not its value: an empty texture file gives "(0 bytes)".
    text += h.texture_bytes ? " (" + std::to_string(*h.texture_bytes) + " bytes)\n" : " (not there)\n";
  }
  text += "# replay: torus_run " + h.program + " --headless --script FILE" + options + "\n";
  pending_ += text;
  bytes_made_ += text.size();
}

void SessionScript::add(uint64_t frame, const ScriptEvent& event) {
  switch (event.type) {
    case ScriptEvent::Type::Key: {
      if (const std::optional<std::string> name = key_name_of(event.key)) {
        line(frame, "key " + *name + (event.repeat > 1 ? " x" + std::to_string(event.repeat) : ""));
      } else {
        // A keycode line carries no count, so three repeats make three lines, where a named key
        // makes one ending in " x3".
        for (uint32_t i = 0; i < event.repeat; ++i) line(frame, keycode_words(event.key));
      }
      break;
    }
    case ScriptEvent::Type::Move:
      if (event.dx != 0 || event.dy != 0)
        line(frame, "move " + std::to_string(event.dx) + " " + std::to_string(event.dy));
      break;
    case ScriptEvent::Type::Buttons:
      line(frame, "buttons " + std::to_string(event.buttons));
      break;
    case ScriptEvent::Type::FrameMs:
      frame_time(frame, event.frame_time);
      break;
  }
}

void SessionScript::frame_time(uint64_t frame, FrameTime time) {
  // The time may be reported again for each frame: with A in effect, the calls A, B, B, A write
  // one line for B and one for the return to A.
  if (time == frame_time_) return;
  frame_time_ = time;
  line(frame, "frame-ms " + format_frame_ms(time));
}

void SessionScript::ended(uint64_t frames) {
  const std::string text = frames == 0
                               ? std::string("# the run ended before its first frame\n")
                               : "# the run ended after frame " + std::to_string(frames) + " (--frames " +
                                     std::to_string(frames) + " stops a replay there)\n";
  pending_ += text;
  bytes_made_ += text.size();
}

std::string SessionScript::take() {
  std::string lines;
  lines.swap(pending_);
  return lines;
}

void SessionScript::line(uint64_t frame, const std::string& command) {
  // The difference in length counts the prefix and the newline too: "@12 buttons 1" adds 14 bytes.
  const size_t before = pending_.size();
  pending_ += '@';
  pending_ += std::to_string(frame);
  pending_ += ' ';
  pending_ += command;
  pending_ += '\n';
  bytes_made_ += pending_.size() - before;
}

}  // namespace pchost
