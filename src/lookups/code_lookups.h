#pragma once
// The SEEK... code lookups: a code in, one field of the record it names out.
// Each selects its table's work area by alias (any letter case), seeks the
// code on the controlling index, takes the field or the empty result, and
// selects the caller's area again, also when the lookup's table was the
// caller's own (whose record pointer then has moved). The stock lookups first
// make the single index `indistk` the area's whole index list and leave it so.
// No locks are taken; an alias no area has goes to the general error handling
// ("Alias does not exist", Retry).
#include <span>
#include <string_view>

#include "platform/runtime/context.h"
#include "platform/value/value.h"

namespace pos {

class Registry;

struct CodeLookup {
  std::string_view routine;
  std::string_view alias;
  std::string_view field;
  // Characters kept of a found text; 0 for the numeric lookups, which give
  // the field unchanged and 0 when not found.
  int foundWidth;
  // Blanks given when not found: not always foundWidth (SEEKSIZE 2,
  // SEEKCUSAL 50), and callers lay out their lines on these widths.
  int notFoundWidth;
  bool stockIndex;  // close the index list and open `indistk` alone first
};

std::span<const CodeLookup> codeLookups();
// The row of a routine, nullptr when it is not a code lookup.
const CodeLookup* findCodeLookup(std::string_view routine);

Value codeLookup(Context& ctx, const CodeLookup& lookup, const Value& code);

// Positions the current area on the first index entry that begins with the
// longest leading part of `text` (blanks at its end left out) that any entry
// begins with, or on the first record when none does. Keeps the working
// length in MPCRT (the caller's, when it has one). When not even the first
// record exists (empty table, or a filter passing nothing) it stops at end
// of file instead of searching for ever. Always true.
bool F_SUBSEEK(Context& ctx, const std::string& text);

void registerCodeLookups(Registry& r);

}  // namespace pos
