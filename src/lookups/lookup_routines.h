#pragma once
// Registers the routines of the lookups layer: code lookups, navigation,
// quantity formats, dates and clock, date change, carton entry.
namespace pos {

class Registry;

void registerLookupRoutines(Registry& r);

}  // namespace pos
