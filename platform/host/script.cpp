/*
 * Turns the text of an input script into a list of events ordered by frame. parse_script cuts the
 * text into lines, drops comments and blank lines, and gives the words of each other line to
 * parse_event, which fills the fields its command uses and leaves the rest at their defaults. The
 * first bad line throws ScriptError with its number, so a caller gets the whole script or nothing.
 * Words echoed in messages pass through quote_word, which keeps raw control bytes out of them.
 */
#include "platform/host/script.h"

#include <algorithm>

#include "platform/host/numbers.h"

namespace pchost {

namespace {

constexpr uint32_t kMaxRepeat = 65535;
constexpr size_t kQuotedCharacters = 40;

// The words are views into the line, not copies, so they last only as long as the script's text.
// Counting '\r' as a blank lets files with CRLF line ends parse the same.
std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    // Trailing blanks end the scan with i equal to start; the test keeps an empty word out.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

void expect_arguments(const std::vector<std::string_view>& words, size_t count, int line, const char* usage) {
  // The 2 are the @FRAME word and the command itself: "move DX DY" has count 2 and needs exactly 4
  // words.
  if (words.size() != count + 2) throw ScriptError(line, std::string("expected '") + usage + "'");
}

// Frame numbers and repeat counts are decimal; codes and motions may be hex.
int64_t integer_argument(std::string_view word, int64_t min, int64_t max, int line, const char* what,
                         NumberForm form = NumberForm::kSignedOrHex) {
  // Bad syntax and a value out of range both come back empty, hence one message for the two.
  const auto value = parse_number(word, min, max, form);
  if (!value)
    throw ScriptError(line, std::string(what) + " " + quote_word(word) + " is not a number in " +
                                std::to_string(min) + ".." + std::to_string(max));
  return *value;
}

// Needs at least one word, since words[0] is read unchecked; parse_script skips lines without any.
ScriptEvent parse_event(const std::vector<std::string_view>& words, int line) {
  ScriptEvent event;
  event.line = line;
  const std::string_view at = words[0];
  if (at.size() < 2 || at[0] != '@')
    throw ScriptError(line, "expected '@FRAME COMMAND ...', found " + quote_word(at));
  const auto frame = parse_decimal(at.substr(1));
  if (!frame) throw ScriptError(line, "bad frame number " + quote_word(at.substr(1)));
  event.frame = *frame;
  if (words.size() < 2) throw ScriptError(line, "missing command after " + quote_word(at));

  const std::string_view command = words[1];
  if (command == "key") {
    if (words.size() != 3 && words.size() != 4) throw ScriptError(line, "expected 'key NAME [xN]'");
    const auto key = keystroke_by_name(words[2]);
    if (!key) throw ScriptError(line, "unknown key name " + quote_word(words[2]));
    event.type = ScriptEvent::Type::Key;
    event.key = *key;
    if (words.size() == 4) {
      const std::string_view repeat = words[3];
      // Rejects a bare "x" as well as "x-3" and "x+3". "x0" passes here and fails on the range
      // below, which starts at 1.
      if (repeat.size() < 2 || repeat[0] != 'x' || repeat[1] < '0' || repeat[1] > '9')
        throw ScriptError(line, "expected a repeat count 'xN', found " + quote_word(repeat));
      event.repeat = static_cast<uint32_t>(
          integer_argument(repeat.substr(1), 1, kMaxRepeat, line, "repeat count", NumberForm::kDigits));
    }
  } else if (command == "keycode") {
    expect_arguments(words, 2, line, "keycode SCAN CHAR");
    event.type = ScriptEvent::Type::Key;
    // The range check comes before the cast, so narrowing to a byte loses nothing.
    event.key.scan = static_cast<uint8_t>(integer_argument(words[2], 0, 255, line, "scan code"));
    event.key.character = static_cast<uint8_t>(integer_argument(words[3], 0, 255, line, "character code"));
  } else if (command == "move") {
    expect_arguments(words, 2, line, "move DX DY");
    event.type = ScriptEvent::Type::Move;
    event.dx = static_cast<int32_t>(integer_argument(words[2], INT32_MIN, INT32_MAX, line, "motion"));
    event.dy = static_cast<int32_t>(integer_argument(words[3], INT32_MIN, INT32_MAX, line, "motion"));
  } else if (command == "buttons") {
    expect_arguments(words, 1, line, "buttons MASK");
    event.type = ScriptEvent::Type::Buttons;
    event.buttons = static_cast<uint32_t>(integer_argument(words[2], 0, 7, line, "button mask"));
  } else if (command == "frame-ms") {
    expect_arguments(words, 1, line, "frame-ms MS");
    const auto time = parse_frame_ms(words[2]);
    if (!time)
      throw ScriptError(line, "frame time " + quote_word(words[2]) +
                                  " is not milliseconds above 0 (e.g. 16.667 or 1000/60)");
    event.type = ScriptEvent::Type::FrameMs;
    event.frame_time = *time;
  } else {
    throw ScriptError(line,
                      "unknown command " + quote_word(command) + " (key, keycode, move, buttons, frame-ms)");
  }
  return event;
}

}  // namespace

// The limit counts bytes of the word before escaping, so the result can be longer than 40
// characters: a tab alone becomes \x09.
std::string quote_word(std::string_view word) {
  std::string quoted = "'";
  const size_t shown = std::min(word.size(), kQuotedCharacters);
  for (size_t i = 0; i < shown; ++i) {
    // Where char is signed, a byte such as E9h would be negative and give a wrong index into kHex.
    const auto c = static_cast<unsigned char>(word[i]);
    if (c >= 0x20 && c < 0x7F) {
      quoted += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      quoted += "\\x";
      quoted += kHex[c >> 4];
      quoted += kHex[c & 15];
    }
  }
  quoted += '\'';
  if (word.size() > shown) quoted += "...";
  return quoted;
}

Script parse_script(std::string_view text) {
  Script script;
  int line = 0;
  size_t start = 0;
  // With <=, empty text and text ending in a newline still get a pass over a last, empty line,
  // which adds no event.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++line;
    std::string_view content = text.substr(start, end - start);
    // Measured before the comment is cut off, so a long comment counts towards the limit too.
    if (content.size() > kMaxScriptLineBytes)
      throw ScriptError(line, "longer than " + std::to_string(kMaxScriptLineBytes) + " bytes, the limit of a line");
    if (const size_t hash = content.find('#'); hash != std::string_view::npos)
      content = content.substr(0, hash);
    const auto words = split_words(content);
    if (!words.empty()) script.push_back(parse_event(words, line));
    // No newline was left, so this was the last line; the loop ends here.
    if (end == text.size()) break;
    start = end + 1;
  }
  // Lines may stand in any frame order. The sort must be stable: "@5 buttons 1" followed by "@5
  // buttons 0" is a click, and swapped it would leave the button held.
  std::stable_sort(script.begin(), script.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return script;
}

}  // namespace pchost
