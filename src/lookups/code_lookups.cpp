/*
 * Each row of a fixed table becomes one routine that looks up one field. codeLookup runs a row: it
 * selects the alias, optionally makes `indistk` the only index, seeks the code, and returns the
 * field cut to width or a not-found filler. F_SUBSEEK moves the current area by seeking ever
 * shorter leading parts of a text. Registration gives each routine a pointer to its own row.
 */
#include "lookups/code_lookups.h"

#include <string>

#include "lookups/area_restore.h"
#include "platform/runtime/routines.h"
#include "platform/table/table_names.h"
#include "platform/table/workspace.h"

namespace pos {

namespace {

constexpr CodeLookup kLookups[] = {
    {"SEEKARE", "Area", "A_NAMA", 20, 20, false},
    {"SEEKTYP", "type", "T_NAMA", 20, 20, false},
    {"SEEKSLM", "Salesman", "S_NAMA", 20, 20, false},
    {"SEEKSKU", "Mastpos", "M_NAMA", 50, 50, false},
    {"SEEKSELL", "Mastpos", "M_SELL", 0, 0, false},
    {"SEEKCOST1", "Mastpos", "M_COST1", 0, 0, false},
    {"SEEKGRP", "Group", "G_NAMA", 25, 25, false},
    {"SEEKSIZE", "Mastpos", "M_SIZE", 10, 2, false},
    {"SEEKCUS", "Customer", "C_NAMA", 20, 20, false},
    {"SEEKCUSD", "Custdlvr", "C_NAMA", 20, 20, false},
    {"SEEKCUSG", "Cusgroup", "G_NAMA", 20, 20, false},
    {"SEEKCUSAL", "Customer", "C_ALAMAT", 30, 50, false},
    {"SEEKVEN", "Vendor", "V_NAMA", 20, 20, false},
    {"SEEKBNK", "Bank", "B_NAMA", 20, 20, false},
    {"SEEKLOK", "mastpos", "M_PITA", 5, 5, false},
    {"SEEKACC", "glacc", "A_NAMA", 25, 25, false},
    {"SEEKSTK", "indistk", "I_PCS", 0, 0, true},
    {"SEEKSTKT", "indistk", "I_PCSTK", 0, 0, true},
    {"SEEKSTKG", "indistk", "I_PCSGD", 0, 0, true},
    {"SEEKSTKR", "indistk", "I_PCSRS", 0, 0, true},
};

constexpr std::string_view kStockIndex = "indistk";

}  // namespace

std::span<const CodeLookup> codeLookups() { return kLookups; }

const CodeLookup* findCodeLookup(std::string_view routine) {
  for (const CodeLookup& l : kLookups)
    if (equalsNoCase(l.routine, routine)) return &l;
  return nullptr;
}

Value codeLookup(Context& ctx, const CodeLookup& l, const Value& code) {
  Workspace& ws = *ctx.tables;
  // Built before the select, so every return, including the not-found one, selects the caller's
  // area again.
  AreaRestore restore(ws);
  ws.select(l.alias);
  if (l.stockIndex) {
    ws.clearIndexes();
    ws.addIndex(kStockIndex);
  }
  // A width of 0 is what marks a numeric lookup.
  const bool numeric = l.foundWidth == 0;
  // For example, SEEKCUSAL not found gives 50 blanks, but found gives at most 30 characters.
  if (!ws.seek(code)) return numeric ? Value(0) : Value(std::string(size_t(l.notFoundWidth), ' '));
  Value v = ws.field(l.field);
  // A text lookup whose field is not character data returns the field as it is.
  if (numeric || !v.isChar()) return v;
  return Value(v.str().substr(0, size_t(l.foundWidth)));
}

bool F_SUBSEEK(Context& ctx, const std::string& text) {
  Workspace& ws = *ctx.tables;
  // For example, "AB12  " gives n = 4.
  long n = long(text.find_last_not_of(' ') + 1);  // npos + 1 == 0 for all blanks
  ctx.vars.assign("MPCRT", Value(double(n)));
  for (;;) {
    // Each round seeks `n` characters and then stores n - 1. On success MPCRT therefore holds the
    // matched length minus one, and -1 when even the empty text failed.
    ws.seek(Value(text.substr(0, size_t(n))));
    ctx.vars.assign("MPCRT", Value(double(--n)));
    if (n < 0) {
      // Seeking the empty text found nothing either, so the area goes to the first record.
      ws.goTop();
      // Nothing is left to shorten: an empty table (or a filter passing
      // nothing) stays at end of file.
      return true;
    }
    if (!ws.eof()) return true;
  }
}

void registerCodeLookups(Registry& r) {
  for (const CodeLookup& l : kLookups) {
    // The pointer is into the namespace-scope table, so it stays valid for as long as the
    // registered routine does.
    const CodeLookup* row = &l;
    std::string help = std::string(l.routine) + "(code): " + std::string(l.field) + " of " +
                       std::string(l.alias) + ", " +
                       (l.foundWidth ? std::to_string(l.notFoundWidth) + " blanks" : "0") +
                       " when not found";
    r.add(
        l.routine, [row](Context& c, const Args& a) { return codeLookup(c, *row, arg(a, 0)); },
        help);
  }
  r.add(
      "F_SUBSEEK",
      [](Context& c, const Args& a) -> Value { return F_SUBSEEK(c, arg(a, 0).strOr("")); },
      "F_SUBSEEK(text): go to the entry matching the longest leading part of text");
}

}  // namespace pos
