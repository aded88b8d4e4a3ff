#pragma once
// Keys written as words, for scripted runs (`toolkit call --keys KEYS`):
// names such as Enter, Esc, Up, F6, Shift+F2, Ctrl+Left, Alt+F1, Alt+X,
// Ctrl+A, Space, and literal characters. Words are separated by blanks; a
// word that is no key name types its characters one by one, and a word in
// double quotes types what stands between them as it is (blanks included).
// Letter case of names does not matter. UTF-8 characters are typed as their
// code page 437 bytes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pos {

// The key codes of `text`, or nullopt with `error` saying which word is off.
std::optional<std::vector<int>> parseKeyNames(std::string_view text, std::string* error);

// The names parseKeyNames knows, for help texts.
std::string keyNamesHelp();

}  // namespace pos
