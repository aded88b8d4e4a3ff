/*
 * Opens a framed window and reads a two-step form: pieces per carton first, then carton price,
 * cartons and loose pieces. It repeats until "Benar?" is confirmed. The confirmed figures then
 * give the total pieces and the price per piece in PCS, COS and SEL.
 */
#include "lookups/carton_entry.h"

#include "console/layers.h"
#include "console/prompt_routines.h"
#include "platform/keys/keyboard.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"
#include "platform/widgets/form_input.h"

namespace pos {

namespace {

// A value that is not a number reads as 0.
double number(Context& ctx, const char* name) { return ctx.vars.get(name).numOr(0); }
double divOrZero(double a, double b) { return b == 0 ? 0 : a / b; }

}  // namespace

Value CARIPCS(Context& ctx) {
  Screen& s = *ctx.screen;
  Variables& v = ctx.vars;
  // The piece price is read once, and each round offers a carton price built from it.
  double piecePrice = v.get("HRGKRT").num();
  WOPEN(ctx, 14, 26, 18, 63);
  s.box(14, 26, 18, 63, kStandardFrame);
  s.setCursorShape(3);
  v.assign("KRTPCS", Value(0));
  v.assign("KRTTRM", Value(0));
  v.assign("PCSTRM", Value(0));
  for (;;) {
    s.say(15, 27, "1 karton     =");
    FormInput first(ctx);
    first.field("KRTPCS", 15, 42, "9999 pcs");
    first.read();  // Esc here only ends this reading
    const double perCarton = number(ctx, "KRTPCS");
    // For example, a piece price of 1,500 with 12 pieces per carton offers 18,000.
    v.assign("HRGKRT", Value(piecePrice * perCarton));
    s.say(16, 27, "Harga/krt    =");
    s.say(17, 27, "Terima/kirim =");
    FormInput rest(ctx);
    rest.field("HRGKRT", 16, 42, "999,999,999,999");
    rest.field("KRTTRM", 17, 42, "9999 krt");
    rest.field("PCSTRM", 17, 53, "9999 pcs");
    if (rest.read() == key::Esc) {
      WCLOSE(ctx);
      return {};
    }
    if (OK(ctx, "Benar?")) break;
    // Multiplying the carton price by the pieces per carton again would price
    // a carton of cartons: carry the piece price the form showed instead.
    if (perCarton != 0) piecePrice = number(ctx, "HRGKRT") / perCarton;
  }
  const double perCarton = number(ctx, "KRTPCS");
  // For example, 3 cartons of 12 plus 5 loose pieces give 41.
  v.assign("PCS", Value(number(ctx, "KRTTRM") * perCarton + number(ctx, "PCSTRM")));
  const double each = divOrZero(number(ctx, "HRGKRT"), perCarton);
  v.assign("COS", Value(each));
  v.assign("SEL", Value(each));
  WCLOSE(ctx);
  // Enter is put in the keyboard buffer for whatever reads keys next.
  ctx.keys->put(key::Enter);
  return Value(0);
}

void registerCartonEntry(Registry& r) {
  r.add(
      "CARIPCS", [](Context& c, const Args&) -> Value { return CARIPCS(c); },
      "CARIPCS(): pieces and piece price from cartons; reads HRGKRT, sets PCS, COS, SEL");
}

}  // namespace pos
