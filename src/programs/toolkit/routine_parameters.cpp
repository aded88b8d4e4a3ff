/*
 * Holds a table, built once on first use, that maps upper-case routine names to their parameter
 * lists, a flag for a variadic tail, and texts for the result and for what is handed back.
 * typeArgument reads one command-line word against that table: the word goes through parseLiteral,
 * then a Text parameter keeps the word as typed unless it is quoted, and Number, Logical and Date
 * parameters must get a literal of their kind or yield an error text. describeRoutine renders the
 * same entry as help lines. Lookups fold ASCII letters to upper case, so "wopen" finds WOPEN.
 */
#include "programs/toolkit/routine_parameters.h"

#include <map>
#include <sstream>

#include "programs/toolkit/literal_args.h"

namespace pos {

namespace {

// Short aliases keep the rows below narrow; each stands for the ParamKind it is set to.
constexpr auto T = ParamKind::Text;
constexpr auto N = ParamKind::Number;
constexpr auto L = ParamKind::Logical;
constexpr auto D = ParamKind::Date;
constexpr auto A = ParamKind::Any;

// Each name listed here gets the same shape, one numeric column parameter, in the loop further
// down.
const char* const kGlyphs[] = {"A",  "AA", "B",  "BB", "BK", "C",   "CC", "D",   "DD", "E",   "EE",
                               "EK", "F",  "FF", "G",  "GG", "H",   "HH", "I",   "II", "IK",  "J",
                               "JJ", "K",  "KK", "L",  "LL", "M",   "MM", "N",   "NN", "O",   "OO",
                               "P",  "PP", "Q",  "QQ", "R",  "RR",  "S",  "SS",  "T",  "TT",  "U",
                               "UK", "UU", "V",  "VV", "W",  "WW",  "X",  "XX",  "Y",  "YY",  "Z",
                               "ZZ", "_",  "_00", "_1", "_11", "_2", "_22", "_3", "_33", "_4", "_44",
                               "_55", "_66", "_77", "_88", "_99"};

// Fills the table by assignment, so a name set twice keeps its last shape. Each entry
// brace-initialises RoutineShape in member order, params, moreOfLast, returns, handsBack, with the
// later members defaulted when left out.
std::map<std::string, RoutineShape, std::less<>> makeShapes() {
  std::map<std::string, RoutineShape, std::less<>> m;
  const char* kBlank = "the empty text";
  // Screen layers, message and wait boxes, tones.
  m["WOPEN"] = {{{"top", N}, {"left", N}, {"bottom", N}, {"right", N}}};
  // An empty brace gives no parameters, returns "nothing" and hands back nothing.
  m["WCLOSE"] = {};
  m["WCLOSE1"] = {};
  m["MESS"] = {{{"text1", T}, {"text2", T}, {"text3", T}}, false, kBlank};
  m["SAYSPREAD"] = {{{"text", T}}};
  m["SOUND"] = {};
  m["BELL"] = {{}, false, kBlank};
  m["WAITING"] = {{{"text", T}}, false, kBlank};
  m["FINISH"] = {{{"text", T}}, false, kBlank};
  for (const char* t : {"PBBA", "SLRM", "AP", "SOWE"}) m[t] = {};
  // Boxes and frames.
  const std::vector<Param> rect = {{"top", N}, {"left", N}, {"bottom", N}, {"right", N}};
  // Copies the four rectangle parameters and appends the extras: KOTAK gets top, left, bottom,
  // right, mode, shadow attribute, six in all.
  auto withRect = [&](std::vector<Param> more) {
    std::vector<Param> p = rect;
    p.insert(p.end(), more.begin(), more.end());
    return p;
  };
  m["KOTAK"] = {withRect({{"mode", N}, {"shadow attribute", N}}), false, "0"};
  m["KOTAK1"] = {withRect({{"mode", N}}), false, "0"};
  m["KOTAK2"] = {withRect({{"mode", N}}), false, "0"};
  m["T_BOX"] = {withRect({{"style 1-8", N}, {"fill", T}}), false, ".T."};
  m["T_BTITLE"] = {withRect({{"title", T}}), false, ".T."};
  // The footer is Any, so whatever word is given passes typeArgument unchecked.
  m["OW"] = {withRect({{"title", T}, {"style", N}, {"footer (its presence counts)", A}}), false,
             "nothing", "one more screen layer, for WCLOSE"};
  m["BKLYR"] = {};
  m["TTPLYR"] = {};
  // Prompts and keys.
  m["OK"] = {{{"text", T}, {"row", N}, {"col", N}}, false, ".T. for Yes, .F. for No"};
  m["ACCEPTAT"] = {{{"row", N}, {"col", N}, {"prompt", T}}, false, "the typed text"};
  m["RKEY"] = {{}, false, "nothing", "keys Esc, Right, Enter"};
  m["LKEY"] = {{}, false, "nothing", "keys Esc, Left, Enter"};
  m["TURUN"] = {};
  m["SETKEY"] = {{{"key code", N}, {"routine", T}}, false, "the routine bound before, or NIL"};
  // Banners and the calculator.
  m["ALFABET"] = {{{"text", T}, {"column", N}}};
  m["ALFABET1"] = {{{"text", T}, {"column", N}}};
  for (const char* g : kGlyphs) m[g] = {{{"column", N}}};
  m["P_CALC"] = {{}, false, ".T."};
  m["F_CALC"] = {{{"row", N}, {"col", N}, {"colour1", T}, {"colour2", T}, {"colour3", T}},
                 false,
                 ".T."};
  // Tables.
  m["NET_USE"] = {{{"table", T}, {"exclusive", L}, {"wait seconds", N}}, false,
                  ".T. when the table is open"};
  m["REC_LOCK"] = {{{"wait seconds", N}}, false, ".T. when locked"};
  m["FIL_LOCK"] = {{{"wait seconds", N}}, false, ".T. when locked"};
  m["ADD_REC"] = {{{"wait seconds", N}}, false, ".T. when appended"};
  m["KUNCI"] = {{{"file", T}, {"mark", L}}, false, ".T. when the first byte was written"};
  m["CREA_NTX"] = {{{"table", T}, {"key expression", T}, {"index", T}}, false, kBlank};
  // Lookups and navigation.
  const char* names[] = {"SEEKARE", "SEEKTYP", "SEEKSLM", "SEEKSKU", "SEEKGRP", "SEEKSIZE",
                         "SEEKCUS", "SEEKCUSD", "SEEKCUSG", "SEEKCUSAL", "SEEKVEN", "SEEKBNK",
                         "SEEKLOK", "SEEKACC"};
  // Each of these lookups takes one code of kind Text, so a code such as 0006 reaches the routine
  // with its zeros.
  for (const char* s : names) m[s] = {{{"code", T}}, false, "the name found, blanks when none"};
  for (const char* s : {"SEEKSELL", "SEEKCOST1", "SEEKSTK", "SEEKSTKT", "SEEKSTKG", "SEEKSTKR"})
    m[s] = {{{"code", T}}, false, "the number found, 0 when none"};
  m["SEEKCBP"] = {{{"item code", T}, {"pieces", N}}, false, "cartons, boxes, pieces in 14 columns"};
  m["F_SUBSEEK"] = {{{"text", T}}, false, "nothing", "the record pointer moved"};
  m["FOWARD"] = {{}, false, kBlank, "the record pointer moved"};
  m["BACK"] = {{}, false, kBlank, "the record pointer moved"};
  m["ERASER"] = {{}, false, kBlank, "the record pointer moved"};
  // Formats and dates.
  const std::vector<Param> pack = {
      {"pieces", N}, {"boxes per carton", N}, {"pieces per box", N}};
  for (const char* s : {"K2P", "CBP", "CP", "CLP"}) m[s] = {pack, false, "the quantity as text"};
  m["POROS"] = {{{"text", T}, {"row", N}}};
  m["POROS1"] = {{{"text", T}, {"row", N}}};
  m["D2CHAR"] = {{{"date", D}, {"with day", L}}, false, "ddmmyy or mmyy"};
  m["HARI"] = {};
  m["SEEKHARI"] = {{{"date", D}}, false, "the day's name"};
  m["JAM"] = {{{"start clock", T}, {"end clock", T}, {"days between", N}}, false,
              "the elapsed time hh:mm:ss"};
  m["DELETEFILE"] = {{{"file", T}}};
  m["SYSDATE"] = {{}, false, ".T. when the new date was confirmed", "DATE"};
  m["CARIPCS"] = {{}, false, "0 when confirmed, nothing after Esc",
                  "PCS, COS, SEL, HRGKRT, KRTPCS, KRTTRM, PCSTRM; key Enter"};
  // Reports.
  m["DAFHRG"] = {{}, false, "0 after Esc, nothing when a table cannot be opened",
                 "SKU, BARCO of the item chosen"};
  m["F121CEK"] = {{{"mode", N}, {"column", N}}, false, "what the browser does next (0, 1, 2)"};
  m["AFTERDAK"] = {{}, false, "nothing", "the ending key, as its code modulo 256 (0 in the wait)"};
  m["BARCODE"] = {{{"text", T}, {"height", N}, {"with text", L}}};
  m["HELPPRIN"] = {};
  m["HELPSTK"] = {};
  m["EJEK"] = {};
  m["CHAT"] = {{}, false, "0"};
  // The routines that exercise the form, menu, browser and printer take
  // literals of any kind.
  m["TK_FORM"] = {{{"row, col, value, picture", A}}, true, "the values and the last key"};
  m["TK_MENU"] = {{{"row, col, prompt ..., start", A}}, true, "the choice and the last key"};
  m["TK_BROWSE"] = {{{"table, index, filter, expr, heading, picture", A}}, true,
                    "the record and the last key"};
  m["TK_BROWSEKEY"] = {{{"mode", N}, {"column", N}}, false, "what the browser does next"};
  m["TK_PRINT"] = {{{"row, col, text ...", A}}, true, "PROW and PCOL"};
  for (const char* s : {"CLEARSLOW", "WSELECT", "SETKXLAT", "CSETREF", "SHOWTIME", "WMODE",
                        "WBOARD", "WSETSHADOW", "WBOX"})
    m[s] = {{{"anything", A}}, true};
  return m;
}

// A function-local static, built on the first call and shared by every lookup after it.
const std::map<std::string, RoutineShape, std::less<>>& shapes() {
  static const auto m = makeShapes();
  return m;
}

// Folds only ASCII a-z; any other byte is kept, so a name holding one matches no key.
std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return u;
}

// Needs at least two characters opening and closing with the same quote mark; a lone " is not
// quoted.
bool quoted(std::string_view w) {
  return w.size() >= 2 && (w.front() == '"' || w.front() == '\'') && w.back() == w.front();
}

}  // namespace

// Null when the name is not in the table, which callers read as a routine taking any literals.
const RoutineShape* routineShape(std::string_view name) {
  auto it = shapes().find(upper(name));
  return it == shapes().end() ? nullptr : &it->second;
}

// Names come out in the map's sorted order, not in the order they were added.
std::vector<std::string> describedRoutines() {
  std::vector<std::string> out;
  for (const auto& [n, s] : shapes()) out.push_back(n);
  return out;
}

const char* kindName(ParamKind k) {
  switch (k) {
    case ParamKind::Text: return "text";
    case ParamKind::Number: return "number";
    case ParamKind::Logical: return "logical";
    case ParamKind::Date: return "date";
    case ParamKind::Any: return "any literal";
  }
  // Reached only for a value outside the enum's five members.
  return "";
}

TypedArg typeArgument(std::string_view name, size_t index, std::string_view word) {
  const RoutineShape* shape = routineShape(name);
  const Param* p = nullptr;
  // Picks the parameter for this index: the listed one, else the last one when the shape is
  // variadic, else none. WOPEN has four numbers and is not variadic, so a fifth word gets no
  // parameter and is read as any literal.
  if (shape && !shape->params.empty()) {
    if (index < shape->params.size())
      p = &shape->params[index];
    else if (shape->moreOfLast)
      p = &shape->params.back();
  }
  // Beyond the parameters a routine counts or ignores its arguments.
  if (!p || p->kind == ParamKind::Any) return {parseLiteral(word), {}};
  // The word is parsed first even for a Text parameter, so NIL in any case still means nil there.
  const Value v = parseLiteral(word);
  if (v.isNil()) return {v, {}};  // an argument left out on purpose
  // A Text parameter keeps the unquoted word as typed, so 0006 stays the text "0006" rather than
  // the number 6; only a quoted word uses the parsed value, its quotes stripped.
  if (p->kind == ParamKind::Text) {
    if (quoted(word)) return {v, {}};
    return {Value(std::string(word)), {}};
  }
  // parseLiteral decides the kind: for a Number parameter 12.5 fits, while abc parses as text and
  // does not.
  const bool fits = (p->kind == ParamKind::Number && v.isNumber()) ||
                    (p->kind == ParamKind::Logical && v.isLogical()) ||
                    (p->kind == ParamKind::Date && v.isDate());
  if (fits) return {v, {}};
  const char* example = p->kind == ParamKind::Number    ? "a number such as 12.5"
                        : p->kind == ParamKind::Logical ? ".T. or .F."
                                                        : "a date such as 2024-03-05";
  // No value, and an error naming routine, 1-based position and parameter: WOPEN given abc first
  // yields "WOPEN parameter 1 (top) takes a number such as 12.5, not abc".
  return {std::nullopt, upper(name) + " parameter " + std::to_string(index + 1) + " (" + p->name +
                            ") takes " + example + ", not " + std::string(word)};
}

std::string describeRoutine(std::string_view name, const std::string& summary) {
  std::ostringstream o;
  o << upper(name) << "  " << summary << "\n";
  const RoutineShape* s = routineShape(name);
  // A name not in the table is shown as taking any literals, with no result or hand-back lines.
  if (!s) {
    o << "  Parameters: any literals\n";
    return o.str();
  }
  if (s->params.empty()) {
    o << "  Parameters: none\n";
  } else {
    o << "  Parameters:\n";
    for (size_t i = 0; i < s->params.size(); ++i)
      o << "    " << i + 1 << ". " << s->params[i].name << ": " << kindName(s->params[i].kind)
        << (s->moreOfLast && i + 1 == s->params.size() ? ", and more of them" : "") << "\n";
  }
  o << "  Returns: " << s->returns << "\n";
  // An empty handsBack, the default, is shown as nothing.
  o << "  Hands back: " << (*s->handsBack ? s->handsBack : "nothing") << "\n";
  return o.str();
}

}  // namespace pos
