#include "lookups/reveal.h"

#include "console/message_box.h"
#include "platform/runtime/routines.h"
#include "platform/screen/presentation.h"
#include "platform/screen/screen.h"

namespace pos {

namespace {

// The working variables are assigned, not declared: a caller's variables of
// these names are overwritten, as the suite's callers are used to.
void reveal(Context& ctx, const std::string& text, int row, int64_t stepUs, int count) {
  Variables& v = ctx.vars;
  const long n = long(text.size());
  const long h = n / 2;
  const std::string left = text.substr(0, size_t(h)), right = text.substr(size_t(h), size_t(h));
  v.assign("SW", Value(1));
  v.assign("TEKS", Value(text));
  v.assign("LENVAR", Value(double(n)));
  v.assign("LENVAR1", Value(double(h)));
  v.assign("VAR1", Value(left));
  v.assign("VAR2", Value(right));
  long y = 40;
  v.assign("Y", Value(double(y)));
  long i = 1;
  for (; i <= h; ++i) {
    v.assign("I", Value(double(i)));
    // Columns left of 0 (a text of 80 or more) are cut off; the screen cuts the right.
    sayClipped(ctx, row, int(y), left.substr(size_t(h - i)) + right.substr(0, size_t(i)));
    v.assign("Y", Value(double(--y)));
    v.assign("TUNGGU", Value(1));
    pauseUs(ctx, stepUs);
    v.assign("TUNGGU", Value(count));
  }
  v.assign("I", Value(double(i)));
}

}  // namespace

void POROS(Context& ctx, const std::string& text, int row) {
  const long n = long(text.size());
  const long tengah = (80 - n) / 2;  // truncates toward zero, as the suite's INT
  ctx.vars.assign("TENGAH", Value(double(tengah)));
  ctx.screen->setColor(ctx.settings.colorDisplay ? "gr+/n" : "w/n");
  if (n > 1) sayClipped(ctx, row, int(tengah + 1), std::string(size_t(n - 1), ' '));
  reveal(ctx, text, row, kPorosPauseUs, 150);
}

void POROS1(Context& ctx, const std::string& text, int row) {
  reveal(ctx, text, row, kPoros1PauseUs, 4000);
}

void registerRevealRoutines(Registry& r) {
  r.add(
      "POROS",
      [](Context& c, const Args& a) -> Value {
        POROS(c, arg(a, 0).strOr(""), int(arg(a, 1).numOr(0)));
        return {};
      },
      "POROS(text, row): reveal the text from the middle outward in gr+/n");
  r.add(
      "POROS1",
      [](Context& c, const Args& a) -> Value {
        POROS1(c, arg(a, 0).strOr(""), int(arg(a, 1).numOr(0)));
        return {};
      },
      "POROS1(text, row): reveal the text from the middle outward, slowly, in the current colour");
}

}  // namespace pos
