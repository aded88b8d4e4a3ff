/*
 * Reads the words after `call` in two phases: leading options, each looked up in a table of rows
 * and applied to ToolkitOptions, then the routine calls. The same table yields the help text. In
 * the call phase the first word of each call is its routine name and the rest are literal
 * arguments, a bare "--" starts a new call, and calls left without a name are dropped.
 */
#include "app/toolkit_options.h"

#include <functional>

#include "app/literal_args.h"
#include "platform/keys/key_names.h"

namespace pos {

namespace {

struct OptionRow {
  const char* name;   // "--set"
  const char* value;  // "NAME=LITERAL", or "" for a switch
  const char* help;
  // Takes the value (empty for a switch); an error text when it is off.
  std::function<std::optional<std::string>(ToolkitOptions&, const std::string&)> apply;
};

const std::vector<OptionRow>& optionTable() {
  static const std::vector<OptionRow> rows = {
      {"--keys", "KEYS",
       "keys typed ahead, read by the routines' key waits in turn (the only keys of a\n"
       "        headless run; a wait with none left is the error it always was). Names:\n"
       "        Enter Esc Tab Shift+Tab Backspace Space Up Down Left Right Home End PgUp\n"
       "        PgDn Ins Del Ctrl+Left/Right/Home/End/PgUp/PgDn F1..F12 Shift+F1..F10\n"
       "        Ctrl+F1..F10 Alt+F1..F10 Alt+A..Z Ctrl+A..Z; another word types its\n"
       "        characters, \"quoted text\" types it as it is. Example: --keys 'F6 Esc x'",
       [](ToolkitOptions& o, const std::string& v) -> std::optional<std::string> {
         std::string error;
         auto keys = parseKeyNames(v, &error);
         if (!keys) return error;
         // Appended, so a repeated --keys adds to the keys already given.
         o.keys.insert(o.keys.end(), keys->begin(), keys->end());
         return std::nullopt;
       }},
  };
  return rows;
}

const OptionRow* findOption(const std::string& word) {
  for (const auto& o : optionTable())
    if (word == o.name) return &o;
  return nullptr;
}

}  // namespace

std::optional<std::string> parseToolkitCall(const std::vector<std::string>& words,
                                            ToolkitOptions& out) {
  size_t i = 0;
  // The option phase ends at the first word not starting with "--"; a bare "--" has length 2 and
  // so also ends it.
  while (i < words.size() && words[i].size() > 2 && words[i].starts_with("--")) {
    std::string word = words[i++];
    std::string value;
    if (auto eq = word.find('='); eq != std::string::npos) {
      value = word.substr(eq + 1);
      word.resize(eq);
    }
    const OptionRow* o = findOption(word);
    if (!o) return "unknown option " + word;
    const bool wantsValue = *o->value != '\0';
    // A value is taken from the next word only when the option had no "=", so "--keys=" passes an
    // empty value instead of consuming the following word.
    if (wantsValue && value.empty() && words[i - 1].find('=') == std::string::npos) {
      if (i >= words.size()) return word + " needs a value: " + o->value;
      value = words[i++];
    }
    if (!wantsValue && !value.empty()) return word + " takes no value";
    if (auto err = o->apply(out, value)) return word + ": " + *err;
  }
  // For example, "A 1 -- B" gives the calls A with argument 1 and B with none; "-- --" leaves
  // empty calls that are erased below.
  for (; i < words.size(); ++i) {
    if (words[i] == "--") {
      out.calls.push_back({});
      continue;
    }
    if (out.calls.empty() || out.calls.back().name.empty()) {
      if (out.calls.empty()) out.calls.push_back({});
      out.calls.back().name = words[i];
    } else {
      out.calls.back().args.push_back(parseLiteral(words[i]));
    }
  }
  std::erase_if(out.calls, [](const ToolkitCall& c) { return c.name.empty(); });
  if (out.calls.empty()) return "call needs a routine name";
  return std::nullopt;
}

std::string toolkitOptionsHelp() {
  std::string s;
  for (const auto& o : optionTable()) {
    std::string head = std::string("    ") + o.name + (*o.value ? std::string(" ") + o.value : "");
    s += head + "\n        " + o.help + "\n";
  }
  return s;
}

}  // namespace pos
