/*
 * Drives dbftool from one static table of command rows, which feeds both the help texts and the
 * argument parser. runDbftool looks up the row named by the first word and prints that command's
 * help if "--help" or "-h" appears anywhere after it. Otherwise it parses the remaining words into
 * a Request checked against the row, builds a Tool for the command and returns whatever the row's
 * run function returns. Exceptions become exit statuses: usage faults and unreadable files give 2,
 * and a file reported as damaged gives 1, matching the exit-status rules printed in the general
 * help.
 */
#include "programs/dbftool/dbftool_commands.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "platform/os/shown_name.h"
#include "programs/dbftool/dbftool_request.h"
#include "programs/dbftool/dbftool_tool.h"
#include "suite/text_encoding.h"

namespace pos {

using dbftool::Request;
using dbftool::Tool;
using dbftool::Usage;

namespace {

// --- the commands, one row each: the help texts and the parser come from here

struct OptionDef {
  // Matched exactly against each word, so an abbreviation such as "--ind" is an unknown option.
  const char* name;   // "--index"
  // A non-empty value means the option takes the next word as its value; the text is also the
  // placeholder shown in the error message when that word is missing.
  const char* value;  // "NTX", or "" for a switch
};

// One command. Its name is looked up with an exact, case-sensitive comparison, and its order in
// the table is its order in dbftool --help.
struct CommandDef {
  const char* name;
  const char* args;     // what follows the name, for the usage lines
  // Must not be empty: commandHelp reads summary[0] to capitalise it, and every row in the table
  // has one.
  const char* summary;  // for dbftool --help, lines after the first indented
  const char* details;  // the rest of dbftool COMMAND --help
  // Bounds on the number of positional words, checked after all options are read; for example,
  // reindex accepts 1 to 1000 words: the folder, then up to 999 table names.
  size_t minWords, maxWords;
  // The only options the command accepts besides --raw, which parseRequest allows for every
  // command, and --help, which runDbftool handles before parsing.
  std::vector<OptionDef> options;
  // Returns the process exit status.
  int (*run)(Tool&, const Request&);
};

// A function-local static, so the table is built on the first call and shared by the parser and
// both help builders afterwards.
const std::vector<CommandDef>& commands() {
  static const std::vector<CommandDef> table = {
      {"info", "TABLE | INDEX.ntx",
       "a table: fields, record and deleted counts, last update, first byte and\n"
       "mark, the index files of its folder that fit it; an index (.ntx): key\n"
       "expression, key length, unique flag, entries, update counter",
       "A name ending in .ntx is an index, one ending in .dbf a table; a name\n"
       "without either is the table of that name, or else the index.\n"
       "Exit status 1 when an index's structure has faults (dbftool check).\n",
       1, 1, {},
       [](Tool& t, const Request& rq) {
         const std::string& name = rq.words[0];
         // isIndexName picks between the two reports; any name it does not classify as an index is
         // treated as a table.
         if (t.isIndexName(name)) return t.indexInfo(name, rq);
         return t.tableInfo(name, rq);
       }},
      {"dump", "TABLE [--index NTX] [--csv | --json]",
       "every record: a header line, then record number, '*' when deleted and\n"
       "each field's stored text, tab-separated; in record or index order",
       "  --index NTX   in the order of this index\n"
       "  --csv         RFC 4180: comma-separated, quoted where needed, CRLF line\n"
       "                ends, a header row RECNO,DEL,fields; DEL is * when deleted\n"
       "  --json        an array of objects {\"recno\", \"deleted\", FIELD: text}\n"
       "CSV and JSON are UTF-8 whatever the locale (JSON with --raw: bytes from\n"
       "0x80 up as \\u0080-\\u00ff); CSV with --raw keeps the stored bytes.\n",
       1, 1, {{"--index", "NTX"}, {"--csv", ""}, {"--json", ""}},
       [](Tool& t, const Request& rq) {
         // Checked here because parseRequest accepts each option on its own; without this check,
         // dump would silently prefer JSON, since it tests --json first.
         if (rq.has("--csv") && rq.has("--json")) throw Usage("--csv and --json exclude each other");
         return t.dump(rq.words[0], rq);
       }},
      {"seek", "TABLE NTX KEY",
       "the first entry whose key begins with KEY, as a dump line; \"not found\"\n"
       "and status 1 when there is none",
       "KEY is text as typed; under a UTF-8 locale its characters are taken as\n"
       "their code page 437 bytes (\"Ü\" is 0x9A), unless --raw.\n",
       3, 3, {},
       [](Tool& t, const Request& rq) { return t.seek(rq.words[0], rq.words[1], rq.words[2], rq); }},
      {"index", "TABLE EXPR OUT [--force]",
       "build index OUT(.ntx) on the key expression EXPR; never over a table,\n"
       "and over an index on another key only with --force",
       "The table is read shared; OUT is written under the index lock.\n"
       "  --force   replace an index whose key expression differs from EXPR\n",
       3, 3, {{"--force", ""}},
       [](Tool& t, const Request& rq) {
         // The key expression goes through rq.typed, like seek's KEY, so under a UTF-8 locale it
         // reaches the index in the file's bytes; the output name is passed through as written.
         return t.index(rq.words[0], rq.typed(rq.words[1]), rq.words[2], rq.has("--force"));
       }},
      {"check", "TABLE NTX",
       "verify an index against its table; status 0 when sound, otherwise the\n"
       "faults and status 1",
       "Checks the page structure, the order of the keys, and that every record\n"
       "has exactly one entry whose key the expression gives.\n",
       2, 2, {},
       [](Tool& t, const Request& rq) { return t.check(rq.words[0], rq.words[1], rq); }},
      {"doctor", "DIR",
       "examine every table and index of a shop folder; one line per finding\n"
       "with what to do; status 0 when all is sound, otherwise 1",
       "Tables: header, record count against the file size, end byte, the\n"
       "file-signature mark. Indexes: structure, key order, every record exactly\n"
       "once, keys equal to what the key expression gives. Nothing is changed.\n",
       1, 1, {},
       [](Tool& t, const Request& rq) { return t.doctor(rq.words[0], rq); }},
      {"reindex", "DIR [TABLE...] [--key NAME=EXPR]... [--max-wait S]",
       "rebuild every index of the folder, or those of the named tables, from\n"
       "what is known of each: its own header, the keys noted in the folder, the\n"
       "shop's layout, or --key",
       "Each table is opened shared and its index built in a new file while its\n"
       "append lock is held, then put in place under the index lock, so other\n"
       "programs may keep working; a table held exclusively by another program\n"
       "is refused (status 2) and the others are still rebuilt. An index that\n"
       "cannot be rebuilt is named and left as it was. Status 0 only when every\n"
       "index and table in question is sound afterwards, otherwise 1.\n"
       "  --key NAME=EXPR  the key expression of index NAME, when nothing else knows it\n"
       "  --max-wait S     give up a lock another program holds after S seconds\n"
       "                   (a wait is told after 10 s)\n"
       "Progress on standard error when it is a terminal.\n",
       1, 1000, {{"--key", "NAME=EXPR"}, {"--max-wait", "S"}},
       [](Tool& t, const Request& rq) {
         // Words after the folder are table names; an empty list means every index of the folder.
         return t.reindex(rq.words[0], std::vector<std::string>(rq.words.begin() + 1, rq.words.end()), rq);
       }},
      {"update",
       "TABLE --from FILE.csv --key FIELD [--set FIELD,...] [--append-missing] [--dry-run] [--max-wait S] "
       "[--stop-on-error]",
       "change records from a CSV file (as dump --csv writes it, edited in a\n"
       "spreadsheet): each row's record found by its key, changed under its lock",
       "The first row names the columns. Each row finds its record through an index\n"
       "of TABLE on the key field; the record is locked as the suite locks it, read\n"
       "again under the lock and only the fields that differ are written, every\n"
       "index kept, so other programs may keep working. A row that cannot be applied\n"
       "is refused with its reason (too wide for the field, not a number, not a\n"
       "date, key not found, key not unique) and the others go on.\n"
       "  --from FILE.csv   the rows (UTF-8; with --raw as stored)\n"
       "  --key FIELD       the field that finds each row's record\n"
       "  --set FIELD,...   only these fields are written; without it every column\n"
       "                    that names a field\n"
       "  --append-missing  a row whose key no record has becomes a new record\n"
       "  --dry-run         change nothing; report what would be done\n"
       "  --max-wait S      leave a record another program holds longer than S\n"
       "                    seconds (status 2; a wait is told after 10 s)\n"
       "  --stop-on-error   end at the first refused row (before anything is\n"
       "                    written when the file shows it)\n"
       "Values: numbers as 1500 or 1500.50 (no thousands separators), dates as\n"
       "YYYYMMDD or YYYY-MM-DD, logicals as T or F. Columns separated by commas, or\n"
       "semicolons or tabs as some spreadsheets save; RECNO and DEL are ignored.\n"
       "Prints each field changed (record, field: before -> after), each refused row\n"
       "(line, key: reason) and the counts. Exit status: 0 every row applied, 1 rows\n"
       "refused, 2 bad arguments or file, or records whose lock was not had.\n",
       1, 1,
       {{"--from", "FILE.csv"}, {"--key", "FIELD"}, {"--set", "FIELD,..."}, {"--append-missing", ""},
        {"--dry-run", ""}, {"--max-wait", "S"}, {"--stop-on-error", ""}},
       [](Tool& t, const Request& rq) { return t.update(rq.words[0], rq); }},
      {"mark", "TABLE",
       "set the first-byte mark (0x1A)",
       "Only a first byte of 0x03, 0x04 or 0x1A is changed; others give status 1.\n",
       1, 1, {},
       [](Tool& t, const Request& rq) { return t.mark(rq.words[0], true); }},
      {"unmark", "TABLE",
       "clear the first-byte mark (0x03)",
       "Only a first byte of 0x03, 0x04 or 0x1A is changed; others give status 1.\n",
       1, 1, {},
       [](Tool& t, const Request& rq) { return t.mark(rq.words[0], false); }},
      {"demo", "DIR [--items N] [--seed S] [--force]",
       "write the demo shop (tables and indexes) into DIR; a folder that\n"
       "already holds tables or indexes only with --force",
       "  --items N   items in MASTPOS (1 to 10,000,000; the default shop without)\n"
       "  --seed S    another shop of the same size\n"
       "  --force     replace the tables and indexes of DIR (never a table that\n"
       "              another program holds exclusively)\n",
       1, 1, {{"--items", "N"}, {"--seed", "S"}, {"--force", ""}},
       [](Tool& t, const Request& rq) { return t.demo(rq); }},
  };
  // Returned by reference; the static table lives until the program ends.
  return table;
}

// Linear search over the table. Returns null for an unknown name, which callers take to mean
// "unknown command".
const CommandDef* findCommand(const std::string& name) {
  for (const auto& c : commands())
    if (name == c.name) return &c;
  return nullptr;
}

// For example, the summary "set the first-byte mark (0x1A)" becomes "Set the first-byte mark
// (0x1A).". The details follow after a blank line, then the --raw and --help lines that every
// command shares.
std::string commandHelp(const CommandDef& c) {
  std::string s = std::string("Usage: dbftool ") + c.name + " " + c.args + " [--raw]\n\n";
  std::string summary = c.summary;
  s += char(std::toupper(static_cast<unsigned char>(summary[0]))) + summary.substr(1) + ".\n";
  if (*c.details) s += std::string("\n") + c.details;
  s += "\n  --raw   bytes as stored and as typed, whatever the locale\n"
       "  --help  this text\n";
  return s;
}

// Words after the command: positional words and the command's options. Only
// words starting with "--" are read as options.
Request parseRequest(const CommandDef& c, const std::vector<std::string>& a, bool utf8) {
  // a[0] is the command itself, so the words start at index 1. Options and positional words may be
  // mixed in any order.
  Request rq;
  for (size_t i = 1; i < a.size(); ++i) {
    const std::string& w = a[i];
    // Words that begin with "-" are options, never names: a folder or table
    // called "--help" is never made or touched by mistake.
    if (w.size() > 1 && w[0] == '-') {
      // --raw is accepted by every command without appearing in any options list; a lone "-" falls
      // through and is kept as a positional word.
      if (w == "--raw") {
        rq.options[w] = "";
        continue;
      }
      const OptionDef* o = nullptr;
      // The comparison is exact, so an option that is not in the row's list is reported as unknown
      // for this command.
      for (const auto& d : c.options)
        if (w == d.name) o = &d;
      if (!o) throw Usage("unknown option \"" + w + "\" for " + c.name);
      // A value option always consumes the next word, even one that itself begins with "-":
      // "--index --csv" takes "--csv" as the index name.
      if (*o->value) {
        if (i + 1 >= a.size()) throw Usage(w + " needs a value: " + o->value);
        // Repeating an option overwrites its map entry, so the last value wins.
        rq.options[w] = a[++i];
        // Every --key value is also appended to rq.keys, so reindex sees each of several "--key
        // NAME=EXPR" words, while the options map keeps only the last one.
        if (w == "--key") rq.keys.push_back(a[i]);
      } else {
        rq.options[w] = "";
      }
      continue;
    }
    rq.words.push_back(w);
  }
  // Checked only once all words are read. For example, "seek ITEMS CODE" has two words against a
  // minimum of three and fails with "seek takes TABLE NTX KEY".
  if (rq.words.size() < c.minWords || rq.words.size() > c.maxWords)
    throw Usage(std::string(c.name) + " takes " + c.args);
  // Characters are converted only under a UTF-8 locale and without --raw; otherwise text passes
  // through as stored bytes.
  rq.text = TextCodec(utf8 && !rq.has("--raw"));
  rq.command = c.name;
  return rq;
}

}  // namespace

// The general help text, then for each command a head line and its summary, with the summary's
// continuation lines indented to match.
std::string dbftoolHelp() {
  std::string s =
      "Usage: dbftool COMMAND ARGS... [--raw]\n"
      "       dbftool COMMAND --help | dbftool --help | dbftool --version\n"
      "Tables and indexes are found without regard to letter case; \".dbf\" and\n"
      "\".ntx\" may be left out. Tables are opened shared and read whatever their\n"
      "first byte (the file-signature mark is reported and left as it is).\n"
      "Under a UTF-8 locale text is shown and typed as characters (code page 437\n"
      "in the files); --raw keeps the bytes.\n\n";
  for (const auto& c : commands()) {
    std::string head = std::string("  ") + c.name + " " + c.args;
    std::string summary = c.summary;
    std::string indent(4, ' ');
    size_t at = 0;
    // Inserts four spaces after each newline, then moves nl past the inserted spaces so the next
    // search begins after them. For example, "a\nb" becomes "a\n    b"; the first line is indented
    // at the line below.
    for (size_t nl; (nl = summary.find('\n', at)) != std::string::npos; at = nl + 1)
      summary.insert(nl + 1, indent), nl += indent.size();
    s += head + "\n" + indent + summary + "\n";
  }
  s += "\nWords beginning with \"-\" are options, never names.\n"
       "Exit status: 0 success, 1 a check failed, a file is damaged or a key was\n"
       "not found, 2 bad arguments or a file that cannot be read or written (the\n"
       "message says which and why).\n";
  return s;
}

// a must not be empty, because a[0] is read unchecked; main returns before calling this when there
// are no arguments.
int runDbftool(const std::vector<std::string>& a) {
  try {
    const std::string& cmd = a[0];
    const CommandDef* c = findCommand(cmd);
    if (!c) throw Usage("unknown command \"" + cmd + "\"");
    for (size_t i = 1; i < a.size(); ++i) {
      // Checked before parsing, so "dbftool dump --help" prints help even without TABLE, and a
      // "--help" in any position, even where an option value is expected, asks for help.
      if (a[i] == "--help" || a[i] == "-h") {
        std::fputs(commandHelp(*c).c_str(), stdout);
        return 0;
      }
    }
    // Static, so the locale is read on the first call and the same answer is reused by later calls
    // in the same process, for example from tests.
    static const bool utf8 = environmentIsUtf8();
    const Request rq = parseRequest(*c, a, utf8);
    Tool t(cmd);
    return c->run(t, rq);
  } catch (const Usage& u) {
    std::fprintf(stderr, "dbftool: %s (try dbftool %s--help)\n", shownMessage(u.what()).c_str(),
                 findCommand(a[0]) ? (a[0] + " ").c_str() : "");
    return 2;
  } catch (const RtError& e) {
    // Any RtError with damagedFile set maps to 1 and every other one to 2.
    std::fprintf(stderr, "dbftool: %s\n", shownMessage(e.description).c_str());
    // A damaged file is a failed check, like the faults check lists.
    return e.damagedFile ? 1 : 2;
  } catch (const std::filesystem::filesystem_error& e) {
    // Names the failing path, as shownName presents it, together with the operating system's
    // message, and returns 2.
    std::fprintf(stderr, "dbftool: %s: %s\n", shownName(e.path1().string()).c_str(), e.code().message().c_str());
    return 2;
  } catch (const std::exception& e) {
    // Any other failure inside a command is reported as 2; main's own catch, which returns 1, sees
    // only what escapes outside runDbftool.
    std::fprintf(stderr, "dbftool: %s\n", shownMessage(e.what()).c_str());
    return 2;
  }
}

// Returns empty for an unknown command; main treats that emptiness as the unknown-command case.
std::string dbftoolCommandHelp(const std::string& command) {
  const CommandDef* c = findCommand(command);
  return c ? commandHelp(*c) : std::string();
}

}  // namespace pos
