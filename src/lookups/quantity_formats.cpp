/*
 * Splits a piece count into cartons, boxes and loose pieces, given boxes per carton (kem1) and
 * pieces per box (kem2). It formats the parts in several fixed layouts. Each routine leaves the
 * parts in _K, _B and _P as well. SEEKCBP first takes the pack sizes from the item's Mastpos
 * record.
 */
#include "lookups/quantity_formats.h"

#include <cmath>

#include "lookups/area_restore.h"
#include "platform/runtime/routines.h"
#include "platform/table/workspace.h"
#include "platform/value/picture.h"

namespace pos {

namespace {

// A zero divisor gives 0, so a zero pack size moves the whole count into the smaller unit.
double divOrZero(double a, double b) { return b == 0 ? 0 : a / b; }

std::string pic(double n, const char* picture) { return transform(Value(n), picture); }

std::string withoutLeadingBlanks(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

void store(Context& ctx, const PackSplit& s) {
  ctx.vars.assign("_K", Value(s.cartons));
  ctx.vars.assign("_B", Value(s.boxes));
  ctx.vars.assign("_P", Value(s.pieces));
}

std::string cbpText(const PackSplit& s) {
  // 5 + 1 + 3 + 1 + 4 gives the 14 columns CBP's help names.
  return pic(s.cartons, "99999") + " " + pic(s.boxes, "999") + " " + pic(s.pieces, "9999");
}

double num(const Value& v) { return v.numOr(0); }

}  // namespace

// For example, 130 pieces with kem1 4 and kem2 6 make cartons of 24. That gives 5 cartons (120),
// then 1 box of 6, then 4 pieces.
PackSplit splitPieces(double pieces, double kem1, double kem2) {
  // In exactly this order: callers' figures depend on it for fractions.
  PackSplit s;
  // trunc rounds toward zero, so a negative count splits into negative parts. For example, -30
  // with cartons of 24 gives -1 carton, -1 box of 6 and 0 pieces.
  s.cartons = std::trunc(divOrZero(pieces, kem1 * kem2));
  s.boxes = std::trunc(divOrZero(pieces - s.cartons * kem1 * kem2, kem2));
  s.pieces = pieces - s.cartons * kem1 * kem2 - s.boxes * kem2;
  return s;
}

std::string K2P(Context& ctx, double pieces, double kem1, double kem2) {
  const PackSplit s = splitPieces(pieces, kem1, kem2);
  store(ctx, s);
  // Zero parts are written directly; other parts drop the picture's leading blanks. For example,
  // 5, 1 and 4 give "5/1/4".
  const std::string kk = s.cartons == 0 ? "0/" : withoutLeadingBlanks(pic(s.cartons, "9999/"));
  const std::string bb = s.boxes == 0 ? "0/" : withoutLeadingBlanks(pic(s.boxes, "999/"));
  const std::string pp = s.pieces == 0 ? "0" : withoutLeadingBlanks(pic(s.pieces, "999"));
  ctx.vars.assign("_KK", Value(kk));
  ctx.vars.assign("_BB", Value(bb));
  ctx.vars.assign("_PP", Value(pp));
  return kk + bb + pp;
}

std::string CBP(Context& ctx, double pieces, double kem1, double kem2) {
  const PackSplit s = splitPieces(pieces, kem1, kem2);
  store(ctx, s);
  return cbpText(s);
}

std::string SEEKCBP(Context& ctx, const Value& code, double pieces) {
  Workspace& ws = *ctx.tables;
  // An item that is not found keeps sizes of 1 and 1, so every piece counts as a carton.
  double kem1 = 1, kem2 = 1;
  {
    // The block ends before CBP runs, so the caller's area is selected again before the variables
    // are set.
    AreaRestore restore(ws);
    ws.select("Mastpos");
    if (ws.seek(code)) {
      kem1 = num(ws.field("M_BOX"));
      kem2 = num(ws.field("M_PCS"));
    }
  }
  ctx.vars.assign("KEM_1", Value(kem1));
  ctx.vars.assign("KEM_2", Value(kem2));
  return CBP(ctx, pieces, kem1, kem2);
}

std::string CP(Context& ctx, double pieces, double kem1, double kem2) {
  PackSplit s;
  s.cartons = std::trunc(divOrZero(pieces, kem1 * kem2));
  s.pieces = pieces - s.cartons * kem1 * kem2;
  ctx.vars.assign("_K", Value(s.cartons));
  ctx.vars.assign("_P", Value(s.pieces));
  // CP has no boxes: the remainder after whole cartons is all loose pieces.
  return pic(s.cartons, "99999/") + " " + pic(s.pieces, "99999");
}

std::string CLP(Context& ctx, double pieces, double kem1, double kem2) {
  PackSplit s = splitPieces(pieces, kem1, kem2);
  // For example, 130 pieces with kem1 10 and kem2 12 give 1 carton, 0 boxes and 10 pieces, shown
  // as "0 1 10".
  if (kem2 == 12) {
    // Boxes of a dozen: the cartons show in the boxes' column, the boxes not at all.
    s.boxes = s.cartons;
    s.cartons = 0;
  }
  store(ctx, s);
  return pic(s.cartons, "9999") + " " + pic(s.boxes, "999") + " " + pic(s.pieces, "999");
}

void registerQuantityFormats(Registry& r) {
  r.add(
      "K2P",
      [](Context& c, const Args& a) -> Value {
        return K2P(c, num(arg(a, 0)), num(arg(a, 1)), num(arg(a, 2)));
      },
      "K2P(pieces, boxes per carton, pieces per box): cartons/boxes/pieces");
  r.add(
      "CBP",
      [](Context& c, const Args& a) -> Value {
        return CBP(c, num(arg(a, 0)), num(arg(a, 1)), num(arg(a, 2)));
      },
      "CBP(pieces, boxes per carton, pieces per box): cartons, boxes, pieces in 14 columns");
  r.add(
      "SEEKCBP",
      [](Context& c, const Args& a) -> Value { return SEEKCBP(c, arg(a, 0), num(arg(a, 1))); },
      "SEEKCBP(item code, pieces): CBP with the item's pack sizes");
  r.add(
      "CP",
      [](Context& c, const Args& a) -> Value {
        return CP(c, num(arg(a, 0)), num(arg(a, 1)), num(arg(a, 2)));
      },
      "CP(pieces, boxes per carton, pieces per box): cartons/ and loose pieces");
  r.add(
      "CLP",
      [](Context& c, const Args& a) -> Value {
        return CLP(c, num(arg(a, 0)), num(arg(a, 1)), num(arg(a, 2)));
      },
      "CLP(pieces, boxes per carton, pieces per box): three columns, dozens apart");
}

}  // namespace pos
