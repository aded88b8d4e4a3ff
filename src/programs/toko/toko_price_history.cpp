// Riwayat Harga: the price changes the trail holds, of one item (its code)
// or of one day (a date as the console writes dates), newest first.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "programs/toko/toko_console.h"
#include "programs/toko/toko_money.h"
#include "programs/toko/toko_pick_list.h"
#include "shop/change_trail.h"
#include "posconsole.h"

namespace pos {

namespace {

// A date typed as day, month and four-digit year with any separators; the
// empty date when the text is none.
Date typedDate(const std::string& t) {
  int d = 0, m = 0, y = 0;
  char a = 0, b = 0, tail = 0;
  // Exactly ten characters, read as day, separator, month, separator, four-digit year. Anything
  // after them would make sscanf count 6 and fail.
  if (t.size() != 10 || std::sscanf(t.c_str(), "%2d%c%2d%c%4d%c", &d, &a, &m, &b, &y, &tail) != 5) return {};
  // A digit where a separator belongs means a ten-digit item code, such as "1234567890". That text
  // is then searched as a code, not as a date.
  if (std::isdigit(static_cast<unsigned char>(a)) || std::isdigit(static_cast<unsigned char>(b))) return {};
  // Only rough ranges are checked here; the day is not checked against the month's length.
  if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1) return {};
  return Date::fromYmd(y, m, d);
}

std::string shownDate(Date date, char separator) {
  if (date.empty()) return std::string(10, ' ');
  int y, m, d;
  date.toYmd(y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%c%02d%c%04d", d, separator, m, separator, y);
  return buf;
}

std::string padded(std::string s, size_t width, bool right = false) {
  if (s.size() >= width) return s.substr(0, width);
  // Pads on the left when `right` is set, so money lines up on its right edge.
  return right ? std::string(width - s.size(), ' ') + s : s + std::string(width - s.size(), ' ');
}

}  // namespace

void tokoPriceHistory(Context& ctx) {
  FrameGuard frame(ctx.vars, "TOKO_RIWAYAT");
  Screen& scr = *ctx.screen;
  // The separator is the third character of the date format, as in dd/mm/yyyy; a format that is
  // too short falls back to '/'.
  const char separator = ctx.settings.dateFormat.size() > 2 ? ctx.settings.dateFormat[2] : '/';
  openTokoPanel(ctx, 4, 8);
  for (;;) {
    drawTokoPanel(scr, 4, 8, 8, 72, 30, " Riwayat Harga ");
    scr.say(5, 11, "Kode barang atau tanggal :");
    scr.say(6, 11, std::string("Kosong: hari ini (") + shownDate(ctx.clock->today(), separator) + ")");
    scr.say(7, 11, "Esc kembali");
    ctx.vars.declarePrivate("CARI", Value(std::string(10, ' ')));
    FormInput form(ctx);
    form.field("CARI", 5, 38, "@!");
    if (form.read() == key::Esc) break;
    const std::string typed = trimmed(ctx.vars.get("CARI").str());
    // Blank means today. Text that is no date gives an empty day and is then matched as an item
    // code.
    const Date day = typed.empty() ? ctx.clock->today() : typedDate(typed);
    // A guarded failure gives an empty trail that still succeeds, so it ends in the no-changes
    // message. A failed read shows its message and asks again.
    const auto trail = guarded(*ctx.errors, [&] { return readChangeTrail(ctx, kPriceTrail); },
                               [] { return Result<std::vector<TrailEntry>>(std::vector<TrailEntry>()); });
    if (!trail) {
      callRoutine(ctx, "MESS", {Value(trail.status().message().substr(0, 70))});
      continue;
    }
    std::vector<const TrailEntry*> shown;
    // Walked from its end, so entries come out in reverse of the trail's stored order.
    for (auto e = trail->rbegin(); e != trail->rend(); ++e)
      if (day.empty() ? e->code == typed : e->date == day) shown.push_back(&*e);
    const std::string what = day.empty() ? "barang " + typed : shownDate(day, separator);
    if (shown.empty()) {
      callRoutine(ctx, "MESS", {Value("Tidak ada perubahan harga " + what)});
      continue;
    }
    TokoPickList list;
    list.title = " Riwayat Harga " + what + " ";
    list.heading = "Tanggal    Jam      Kode              Lama          Baru  Konsol";
    list.count = shown.size();
    // Lines are built on demand from pointers into `trail`, which lives until this pass ends.
    list.line = [&](size_t i) {
      const TrailEntry& e = *shown[i];
      return shownDate(e.date, separator) + " " + padded(e.time, 8) + " " + padded(e.code, 8) + " " +
             padded(tokoMoney(e.before), 13, true) + " " + padded(tokoMoney(e.after), 13, true) + "  " +
             padded(e.console, 15);
    };
    list.footer = std::to_string(shown.size()) + " perubahan   Esc kembali";
    // Enter on a line only returns to the list; the loop ends on Esc, which gives -1.
    while (tokoPick(ctx, list) >= 0) {
    }
  }
  callRoutine(ctx, "WCLOSE", {});
}

}  // namespace pos
