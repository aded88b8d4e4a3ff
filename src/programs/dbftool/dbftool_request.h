#pragma once
// What a dbftool command was given, and what its commands share: names
// with or without their extension, whole-number options, the record formats.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/error.h"
#include "suite/text_encoding.h"

namespace pos::dbftool {

// Every error ends the command with its description.
struct ThrowingHandler : ErrorHandler {
  ErrorChoice decide(const RtError&) override { return ErrorChoice::Quit; }
};

// Wrong words: said with the command's help, status 2.
struct Usage : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string lowerAscii(std::string s);
bool hasExt(std::string_view name, std::string_view ext);
std::string stripExt(std::string_view name, std::string_view ext);

// What a command was given: the words after its name, its options and how
// text is shown and taken.
struct Request {
  std::string command;
  std::vector<std::string> words;
  std::map<std::string, std::string> options;  // "--index" -> "MASTPOS2", "--csv" -> ""
  std::vector<std::string> keys;                // every --key, in order
  TextCodec text{false};
  bool has(const std::string& o) const { return options.count(o) != 0; }
  const std::string* value(const std::string& o) const {
    auto it = options.find(o);
    return it == options.end() ? nullptr : &it->second;
  }
  // A typed argument (key, expression) as the tables store text.
  std::string typed(const std::string& s) const {
    std::string error;
    auto t = text.take(s, &error);
    if (!t) throw Usage(error + " (--raw passes bytes as typed)");
    return *t;
  }
};

// A whole number in [lo, hi] for an option, or a Usage error saying why not.
long wholeNumber(const std::string& option, const std::string& text, long lo, long hi);

enum class Format { Tsv, Csv, Json };
std::string csvField(std::string_view s);
std::string jsonString(std::string_view utf8);
// Stored bytes for JSON, which is UTF-8: the characters they stand for, or
// with --raw each byte from 0x80 up as \u00XX.
std::string jsonText(std::string_view stored, bool raw);

}  // namespace pos::dbftool
