/*
 * Draws block-letter banners from the glyph table and registers ALFABET, ALFABET1 and one routine
 * per glyph and banner. A banner routine trims its text, draws each glyph the table knows for that
 * banner through drawGlyph, and extends the frame after every character, so the frame grows with
 * the text. A glyph routine calls drawGlyph alone and draws no frame.
 */
#include "console/banners.h"

#include <string>

#include "console/glyph_table.h"
#include "console/screen_args.h"
#include "console/sound_routines.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"

namespace pos {

namespace {

constexpr size_t kMaxChars = 17;

// Upper frames span rows 6 to 10 and lower ones rows 11 to 15; the glyph rows fill the three rows
// inside.
int frameTop(Banner b) { return b == Banner::Upper ? 6 : 11; }

// Matching is by exact character: a banner knows a character only when the
// table names a routine for it in that banner.
const Glyph* known(char ch, Banner b) {
  for (const Glyph& g : glyphTable())
    if (g.ch == ch && (b == Banner::Upper ? g.upperName : g.lowerName)) return &g;
  return nullptr;
}

void drawRows(Context& ctx, const Glyph& g, Banner b, int col) {
  for (int i = 0; i < 3; ++i) ctx.screen->say(frameTop(b) + 1 + i, col, g.rows[size_t(i)]);
}

void banner(Context& ctx, std::string_view text, int start, Banner b) {
  Screen& s = *ctx.screen;
  const int top = frameTop(b), bottom = top + 4;
  text = text.substr(0, std::min(text.size(), kMaxChars));
  // x is where the next glyph goes; edgeFrom is where the top and bottom edges last ended.
  int x = start, edgeFrom = start;
  for (char ch : text) {
    if (const Glyph* g = known(ch, b)) {
      drawGlyph(ctx, ch, b, x);
      // Only a known character moves x, so an unknown one adds no width.
      x += g->advance;
    }
    s.say(top, start - 1, "\xC9");
    for (int y = top + 1; y < bottom; ++y) s.say(y, start - 1, "\xBA");
    s.say(bottom, start - 1, "\xC8");
    // Example: start 10 and a first glyph with advance 6 give x 16, edges on columns 10 to 15 and
    // the right side at column 17.
    s.say(top, edgeFrom, "\xCD\xCD\xCD\xCD\xCD\xCD");
    s.say(bottom, edgeFrom, "\xCD\xCD\xCD\xCD\xCD\xCD");
    edgeFrom = x;
    s.say(top, x + 1, "\xBB");
    for (int y = top + 1; y < bottom; ++y) s.say(y, x + 1, "\xBA");
    s.say(bottom, x + 1, "\xBC");
  }
}

}  // namespace

void drawGlyph(Context& ctx, char ch, Banner b, int col) {
  const Glyph* g = known(ch, b);
  if (!g) return;
  playTone(ctx, 800, 1);
  drawRows(ctx, *g, b, col);
}

void ALFABET(Context& ctx, std::string_view text, int startCol) {
  const std::string old = ctx.screen->color();
  ctx.screen->setColor(ctx.settings.colorDisplay ? "3/n" : "n/w");
  banner(ctx, text, startCol, Banner::Upper);
  ctx.screen->setColor(old);
}

void ALFABET1(Context& ctx, std::string_view text, int startCol) {
  ctx.screen->setCursorShape(0);
  banner(ctx, text, startCol, Banner::Lower);
  ctx.screen->setCursorShape(3);
}

void registerBannerRoutines(Registry& r) {
  r.add(
      "ALFABET",
      [](Context& c, const Args& a) -> Value {
        ALFABET(c, arg(a, 0).strOr(""), coordArg(a, 1));
        return {};
      },
      "ALFABET(text, column): block letters in a frame on rows 6 to 10");
  r.add(
      "ALFABET1",
      [](Context& c, const Args& a) -> Value {
        ALFABET1(c, arg(a, 0).strOr(""), coordArg(a, 1));
        return {};
      },
      "ALFABET1(text, column): block letters and digits in a frame on rows 11 to 15");
  // Each table entry yields up to two routines, one for each banner in which it has a name; ch and
  // b are captured by value, so each routine keeps its own glyph.
  for (const Glyph& g : glyphTable()) {
    for (Banner b : {Banner::Upper, Banner::Lower}) {
      const char* name = b == Banner::Upper ? g.upperName : g.lowerName;
      if (!name) continue;
      const char ch = g.ch;
      const std::string rows = b == Banner::Upper ? "7 to 9" : "12 to 14";
      std::string shown = ch == ' ' ? "space" : std::string(1, ch);
      r.add(
          name,
          [ch, b](Context& c, const Args& a) -> Value {
            // Without a column, the banner's current column X where one is in scope.
            int col = coordArg(a, 0);
            // The X fallback is tried only when argument 0 is not a number, and it goes through
            // coordArg on a one-element list, so it is read the same way as any column argument.
            if (!arg(a, 0).isNumber())
              if (auto x = c.vars.find("X"); x && x->isNumber()) col = coordArg({*x}, 0);
            drawGlyph(c, ch, b, col);
            return {};
          },
          std::string(name) + "(column): the banner glyph \"" + shown + "\" on rows " + rows);
    }
  }
}

}  // namespace pos
