// Names from outside reach the terminal in messages: their control bytes
// must arrive as text, never as terminal commands.
#include "platform/os/shown_name.h"

#include <gtest/gtest.h>

namespace pos {
namespace {

TEST(ShownName, EscapesControlBytesAndKeepsEverythingElse) {
  struct Case {
    std::string in, name, message;
  } cases[] = {
      {"MASTPOS.dbf", "MASTPOS.dbf", "MASTPOS.dbf"},
      {"shop\x1B]2;PWNED\a", "shop\\e]2;PWNED\\a", "shop\\e]2;PWNED\\a"},
      {"a\tb\rc\bd", "a\\tb\\rc\\bd", "a\\tb\\rc\\bd"},
      {std::string("n\0l\x7F", 4), "n\\x00l\\x7F", "n\\x00l\\x7F"},
      {"two\nlines", "two\\nlines", "two\nlines"},
      {"C1 \xC2\x9B" "2J", "C1 \\u009B2J", "C1 \\u009B2J"},
      {"caf\xC3\xA9 \xC2\xA0", "caf\xC3\xA9 \xC2\xA0", "caf\xC3\xA9 \xC2\xA0"},
      {"\xC2", "\xC2", "\xC2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shownName(c.in), c.name) << c.in;
    EXPECT_EQ(shownMessage(c.in), c.message) << c.in;
  }
}

}  // namespace
}  // namespace pos
