// How long a script line may be. Apart from script_test.cpp, whose quoted
// words GCC 12 at -O3 then warns about falsely (-Wrestrict).
#include <gtest/gtest.h>

#include <string>

#include "platform/host/script.h"

// A line may be long (comments, words the messages shorten), but not
// without end: the limit is named, at the line past it, blank or not.
TEST(Script, ALineLongerThanTheLimitIsRefused) {
  std::string message = "line 2: longer than ";
  message += std::to_string(pchost::kMaxScriptLineBytes);
  message += " bytes, the limit of a line";
  std::string longest = "@1 key a # ";
  longest.append(pchost::kMaxScriptLineBytes - longest.size(), 'c');
  longest += '\n';
  EXPECT_EQ(pchost::parse_script(longest).size(), 1u);
  const std::string blank(pchost::kMaxScriptLineBytes + 1, ' ');
  std::string comment(pchost::kMaxScriptLineBytes + 1, 'c');
  comment[0] = '#';
  const std::string* const lines[] = {&blank, &comment};
  for (const std::string* line : lines) {
    SCOPED_TRACE(line == &blank ? "blank" : "a comment");
    std::string text = "@1 key a\n";
    text += *line;
    text += "\n@2 key b\n";
    try {
      pchost::parse_script(text);
      ADD_FAILURE() << "no error";
    } catch (const pchost::ScriptError& e) {
      EXPECT_EQ(e.line, 2);
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}
