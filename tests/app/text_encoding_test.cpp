// Text between code page 437 tables and a UTF-8 terminal.
#include "suite/text_encoding.h"

#include <gtest/gtest.h>

#include <clocale>

namespace pos {
namespace {

// With UTF-8 on, show maps each stored byte from 0x80 up to its code page 437 character, and take
// maps typed characters back. Input that is not valid UTF-8 is kept byte for byte. A character
// with no code page 437 byte makes take return nothing and name the character in the error.
TEST(TextCodec, UnderUtf8BytesAreShownAsCharactersAndTypedTextTakenBack) {
  const TextCodec t(true);
  EXPECT_EQ(t.show("\x9A" "03X"), "Ü03X");
  EXPECT_EQ(t.show("plain"), "plain");
  std::string error;
  EXPECT_EQ(t.take("Ü03", &error), std::optional<std::string>("\x9A" "03"));
  EXPECT_EQ(t.take("ÇüéâäàåçêëèïîìÄÅ", &error),
            std::optional<std::string>("\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"));
  EXPECT_EQ(t.take("\x9A" "03", &error), std::optional<std::string>("\x9A" "03"));  // no UTF-8: as is
  EXPECT_FALSE(t.take("€", &error));
  EXPECT_NE(error.find("€"), std::string::npos);
}

// Without UTF-8, both directions leave every byte untouched, even bytes of typed multibyte text.
TEST(TextCodec, OtherwiseBytesPassAsTheyAre) {
  const TextCodec t(false);
  EXPECT_EQ(t.show("\x9A" "03X"), "\x9A" "03X");
  std::string error;
  EXPECT_EQ(t.take("Ü03", &error), std::optional<std::string>("Ü03"));
}

// A byte on which show and take disagreed would silently change stored text, so the whole upper
// half is round-tripped.
TEST(TextCodec, EveryByteShownComesBackAsItself) {
  const TextCodec t(true);
  for (int b = 0x80; b < 0x100; ++b) {
    const std::string stored(1, char(b));
    std::string error;
    EXPECT_EQ(t.take(t.show(stored), &error), std::optional<std::string>(stored)) << b;
  }
}

// environmentIsUtf8 must leave LC_CTYPE as it found it.
TEST(TextCodec, TheProgramsLocaleIsLeftAlone) {
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  environmentIsUtf8();
  EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before);
}

}  // namespace
}  // namespace pos
