#pragma once
// Quantities counted in pieces shown in cartons, boxes and pieces. A carton
// holds kem1 boxes of kem2 pieces. The split truncates toward zero and a
// division by zero gives 0, so a pack size of 0 moves everything to the
// smaller units. The counts go to the caller's _K, _B, _P (and K2P's texts to
// _KK, _BB, _PP; SEEKCBP's pack sizes to KEM_1, KEM_2) when it has variables
// of those names; otherwise they are gone when the routine returns.
#include <string>

#include "platform/runtime/context.h"
#include "platform/value/value.h"

namespace pos {

class Registry;

struct PackSplit {
  double cartons = 0, boxes = 0, pieces = 0;
};
PackSplit splitPieces(double pieces, double kem1, double kem2);

// "41/2/4": each count without blanks; asterisks for a count too wide.
std::string K2P(Context& ctx, double pieces, double kem1, double kem2);
// 14 characters: cartons "99999", boxes "999", pieces "9999".
std::string CBP(Context& ctx, double pieces, double kem1, double kem2);
// CBP with the pack sizes of the item (M_BOX, M_PCS of Mastpos), 1 and 1 for
// an item not there; the caller's area comes back.
std::string SEEKCBP(Context& ctx, const Value& code, double pieces);
// 12 characters: cartons "99999/" and loose pieces "99999".
std::string CP(Context& ctx, double pieces, double kem1, double kem2);
// 12 characters: "9999", "999", "999". With boxes of exactly a dozen the
// cartons go to the second column and the first shows 0; the boxes are not
// shown then (_K becomes 0 and _B the cartons).
std::string CLP(Context& ctx, double pieces, double kem1, double kem2);

void registerQuantityFormats(Registry& r);

}  // namespace pos
