/*
 * Parses the words after `toolkit call`: leading options, each looked up in one table whose rows
 * carry a value placeholder, help text and a function that stores the value into ToolkitOptions,
 * then routine calls separated by --. The same table drives toolkitOptionsHelp, so a row added
 * there is both parsed and documented. Options must come before the first routine name; after it
 * every word but -- is a name or an argument.
 */
#include "programs/toolkit/toolkit_options.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "programs/toolkit/literal_args.h"
#include "platform/keys/key_names.h"

namespace pos {

namespace {

// The parser prefixes an error from apply with the option name, as "--today: not a date ...".
struct OptionRow {
  const char* name;   // "--set"
  const char* value;  // "NAME=LITERAL", or "" for a switch
  const char* help;
  // Takes the value (empty for a switch); an error text when it is off.
  std::function<std::optional<std::string>(ToolkitOptions&, const std::string&)> apply;
};

const std::vector<OptionRow>& optionTable() {
  static const std::vector<OptionRow> rows = {
      {"--wav", "FILE",
       "Every tone of the calls goes into FILE (WAV, 16-bit mono, 48000 Hz) instead of the\n"
       "        speaker; never over a table, an index or a file the run has open.",
       [](ToolkitOptions& o, const std::string& v) -> std::optional<std::string> {
         o.wavFile = v;
         return std::nullopt;
       }},
      {"--hold", "",
       "In a terminal, the screen stays after the last call until a key is pressed",
       [](ToolkitOptions& o, const std::string&) -> std::optional<std::string> {
         o.hold = true;
         return std::nullopt;
       }},
      {"--shop", "DIR",
       "Runs in DIR as the current folder, with the shop's tables open shared under\n"
       "        their aliases, the index on their code controlling and every other\n"
       "        index of DIR that belongs to them kept up to date, in work areas\n"
       "        1 Mastpos, 2 Group, 3 indistk, 4 Area, 5 type, 6 Salesman, 7 Customer,\n"
       "        8 Custdlvr, 9 Cusgroup, 10 Vendor, 11 Bank, 12 glacc (dbftool demo\n"
       "        makes such a folder); area 1 selected. Relative names given to --printer\n"
       "        and --wav are still taken from the folder the command was started in.",
       [](ToolkitOptions& o, const std::string& v) -> std::optional<std::string> {
         o.shop = v;
         return std::nullopt;
       }},
      {"--today", "DATE",
       "Fixes today's date of the wall clock (HARI) as DATE, written 2016-03-08.",
       [](ToolkitOptions& o, const std::string& v) -> std::optional<std::string> {
         // Only a yyyy-mm-dd literal passes: 2016-03-08 is taken, while 8/3/2016 parses to text
         // and is refused.
         Value d = parseLiteral(v);
         if (!d.isDate()) return "not a date as 2016-03-08: " + v;
         o.today = d.date();
         return std::nullopt;
       }},
      {"--set", "NAME=LITERAL",
       "A public variable set before the first call; its value is printed after the last.",
       [](ToolkitOptions& o, const std::string& v) -> std::optional<std::string> {
         // The name is everything before the first '='; the rest, which may hold more '=' signs,
         // is the literal, so X=a=b sets X to the text a=b.
         const size_t eq = v.find('=');
         const std::string name = v.substr(0, eq);
         // A name must start with a non-digit and hold only letters, digits and '_', so 1X=2 and
         // X-Y=2 are refused.
         const bool word = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
                           std::all_of(name.begin(), name.end(), [](unsigned char c) {
                             return std::isalnum(c) || c == '_';
                           });
         if (eq == std::string::npos || !word) return "wants NAME=LITERAL, got \"" + v + "\"";
         o.sets.emplace_back(name, parseLiteral(v.substr(eq + 1)));
         return std::nullopt;
       }},
      {"--printer", "NAME",
       "The printer channel open on this file (replaced) or device (PRN, LPT1..3: /dev/lp0..2)\n"
       "        for the run; never over a table, an index or a file the run has open.",
       [](ToolkitOptions& o, const std::string& v) -> std::optional<std::string> {
         if (v.empty()) return "wants a file or device name";
         o.printer = v;
         return std::nullopt;
       }},
      {"--exclusive", "TABLE",
       "TABLE held open exclusively for the whole run, as another program would hold it\n"
       "        (the routines find it in use); may be given more than once.",
       [](ToolkitOptions& o, const std::string& v) -> std::optional<std::string> {
         if (v.empty()) return "wants a table name";
         o.exclusiveTables.push_back(v);
         return std::nullopt;
       }},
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
         // Repeated --keys append, so --keys F6 --keys Esc queues F6 then Esc.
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
  // The option loop stops at the first word that is not both longer than two characters and led by
  // --, such as a lone -- or a routine name.
  while (i < words.size() && words[i].size() > 2 && words[i].starts_with("--")) {
    std::string word = words[i++];
    std::string value;
    // Splits at the first '=': --set=X=1 gives the option --set and the value X=1.
    if (auto eq = word.find('='); eq != std::string::npos) {
      value = word.substr(eq + 1);
      word.resize(eq);
    }
    const OptionRow* o = findOption(word);
    if (!o) return "unknown option " + word;
    const bool wantsValue = *o->value != '\0';
    // Only an option written without '=' takes the next word as its value, so --printer= hands
    // apply an empty value instead of taking the routine name.
    if (wantsValue && value.empty() && words[i - 1].find('=') == std::string::npos) {
      if (i >= words.size()) return word + " needs a value: " + o->value;
      // A forgotten value must not take the next option as one (a WAV named
      // --keys); such a value can still be given as --wav=--keys.
      if (words[i].size() > 2 && words[i].starts_with("--"))
        return word + " needs a value: " + o->value + ", not the option " + words[i];
      value = words[i++];
    }
    // A switch given a value, as --hold=yes, is refused; --hold= has an empty value and passes as
    // the plain switch.
    if (!wantsValue && !value.empty()) return word + " takes no value";
    if (auto err = o->apply(out, value)) return word + ": " + *err;
  }
  // A -- opens a new call, the first other word names the current call and the rest are its
  // arguments: WOPEN 1 2 3 4 -- WCLOSE gives WOPEN with four arguments and WCLOSE with none.
  for (; i < words.size(); ++i) {
    if (words[i] == "--") {
      out.calls.push_back({});
      continue;
    }
    if (out.calls.empty() || out.calls.back().name.empty()) {
      if (out.calls.empty()) out.calls.push_back({});
      out.calls.back().name = words[i];
    } else {
      // Each argument is kept twice, parsed as any literal and as the raw word, which typeArgument
      // later reads against the parameter's kind.
      out.calls.back().args.push_back(parseLiteral(words[i]));
      out.calls.back().words.push_back(words[i]);
    }
  }
  // Drops calls that never got a name, as after a leading, doubled or trailing --.
  std::erase_if(out.calls, [](const ToolkitCall& c) { return c.name.empty(); });
  if (out.calls.empty()) return "call needs a routine name";
  return std::nullopt;
}

std::string toolkitOptionsHelp() {
  std::string s;
  for (const auto& o : optionTable()) {
    // Each row prints as the name and value placeholder indented four spaces, then its help
    // indented eight; the help texts carry their own eight-space continuation indents.
    std::string head = std::string("    ") + o.name + (*o.value ? std::string(" ") + o.value : "");
    s += head + "\n        " + o.help + "\n";
  }
  return s;
}

}  // namespace pos
