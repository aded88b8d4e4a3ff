#pragma once
// Registers the routines of the reports layer: price list, stock display,
// barcode printing, help screens and paper advance, note pad.
namespace pos {

class Registry;

void registerReportRoutines(Registry& r);

}  // namespace pos
