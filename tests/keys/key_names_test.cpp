// Keys written as words for scripted runs (toolkit call --keys).
#include "platform/keys/key_names.h"

#include <gtest/gtest.h>

#include "platform/keys/keyboard.h"

namespace pos {
namespace {

// Returns the parsed codes. On a parse error it records a failure with the message and returns an
// empty list, so the test can go on.
std::vector<int> keysOf(std::string_view text) {
  std::string error;
  auto k = parseKeyNames(text, &error);
  EXPECT_TRUE(k) << text << ": " << error;
  return k ? *k : std::vector<int>{};
}

// Expects the text to be refused and returns the message so the caller can check what it names.
std::string errorOf(std::string_view text) {
  std::string error;
  EXPECT_FALSE(parseKeyNames(text, &error)) << text;
  return error;
}

TEST(KeyNames, NamesGiveTheCodesTheTerminalDecoderGives) {
  EXPECT_EQ(keysOf("Enter Esc Up Down Left Right"),
            (std::vector<int>{key::Enter, key::Esc, key::Up, key::Down, key::Left, key::Right}));
  EXPECT_EQ(keysOf("F1 F2 F6 F10 F11 F12"),
            (std::vector<int>{key::F1, key::F2, key::F6, key::F10, key::F11, key::F12}));
  EXPECT_EQ(keysOf("Shift+F1 Ctrl+F1 Alt+F1 Alt+F2 Alt+F10"),
            (std::vector<int>{key::ShiftF1, key::CtrlF1, key::AltF1, key::AltF2, key::AltF1 - 9}));
  EXPECT_EQ(keysOf("Tab Shift+Tab Backspace Space Home End PgUp PgDn Ins Del"),
            (std::vector<int>{key::Tab, key::ShiftTab, key::Backspace, ' ', key::Home, key::End,
                              key::PgUp, key::PgDn, key::Ins, key::Del}));
  EXPECT_EQ(keysOf("Ctrl+Left Ctrl+Right Ctrl+Home Ctrl+End Ctrl+PgUp Ctrl+PgDn"),
            (std::vector<int>{key::CtrlLeft, key::CtrlRight, key::CtrlHome, key::CtrlEnd,
                              key::CtrlPgUp, key::CtrlPgDn}));
  // Alt+X and Alt+1 give the same codes the terminal decoder gives for ESC x and ESC 1.
  EXPECT_EQ(keysOf("Alt+X Alt+1 Ctrl+A"), (std::vector<int>{256 + 0x2D, 256 + 0x78, 1}));
}

TEST(KeyNames, LetterCaseOfNamesDoesNotMatter) {
  EXPECT_EQ(keysOf("ENTER esc alt+f1 f6"),
            (std::vector<int>{key::Enter, key::Esc, key::AltF1, key::F6}));
}

TEST(KeyNames, OtherWordsTypeTheirCharacters) {
  // A word that is not a key name is typed character by character. A quoted word keeps its spaces.
  EXPECT_EQ(keysOf("abc Enter"), (std::vector<int>{'a', 'b', 'c', key::Enter}));
  EXPECT_EQ(keysOf("x"), (std::vector<int>{'x'}));
  EXPECT_EQ(keysOf("\"End of it\" Enter"),
            (std::vector<int>{'E', 'n', 'd', ' ', 'o', 'f', ' ', 'i', 't', key::Enter}));
  EXPECT_EQ(keysOf("Ü"), (std::vector<int>{0x9A}));  // typed in UTF-8, code page 437
  EXPECT_TRUE(keysOf("").empty());
}

TEST(KeyNames, WhatIsOffIsNamed) {
  // Each message quotes the word it refused, and an unclosed quote is reported as missing its
  // closing.
  EXPECT_NE(errorOf("Enter F13").find("\"F13\""), std::string::npos);
  EXPECT_NE(errorOf("Alt+Enter").find("\"Alt+Enter\""), std::string::npos);
  EXPECT_NE(errorOf("\"abc").find("closing"), std::string::npos);
  EXPECT_NE(errorOf("€").find("code page 437"), std::string::npos);
}

}  // namespace
}  // namespace pos
