// An item look-up screen: type an item code, see its name, group and price.
//   item_lookup SHOP [KEYS...]
// Without a terminal it runs headless on the keys given (text is typed as
// it stands; Enter, Esc by name) and prints each item it shows.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include <posconsole/posconsole.h>

namespace {

// Only trailing spaces go: "AB12    " becomes "AB12" and leading spaces stay; all spaces give an
// empty string, which the loop takes as no code typed.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Shuts the runtime down when one exists, then reports to stderr; every error exit returns this
// status 1.
int fail(pos::AppRuntime* rt, const std::string& why) {
  if (rt) rt->shutdown();
  std::fprintf(stderr, "item_lookup: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // No runtime exists yet, so nothing is shut down.
  if (argc < 2) return fail(nullptr, "usage: item_lookup SHOP [KEYS...]");
  pos::AppOptions options;
  // Terminal mode only when both stdin and stdout are terminals; a pipe on either side gives
  // Headless.
  options.mode = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) ? pos::AppMode::Terminal
                                                               : pos::AppMode::Headless;
  options.signalHandlers = true;
  std::unique_ptr<pos::AppRuntime> rt;
  try {
    rt = pos::makeAppRuntime(options);
  } catch (const pos::Error& e) {
    return fail(nullptr, e.what());
  }
  pos::Context& ctx = rt->ctx;
  // Arguments after the folder are queued as keys before any screen runs; "Enter" and "Esc" match
  // by exact name and any other argument is queued as text.
  for (int i = 2; i < argc; ++i) {
    const std::string k = argv[i];
    if (k == "Enter")
      ctx.keys->put(pos::key::Enter);
    else if (k == "Esc")
      ctx.keys->put(pos::key::Esc);
    else
      ctx.keys->put(k);
  }
  auto items = pos::Table::open(ctx, std::string(argv[1]) + "/MASTPOS", {.readOnly = true});
  if (!items) return fail(rt.get(), items.status().message());
  if (auto s = items->setOrder("MASTPOS1"); !s) return fail(rt.get(), s.message());
  // All four fields are checked up front, so the loop below reads field() results without checking
  // them.
  for (const char* f : {"M_SKU", "M_NAMA", "M_GROUP", "M_HJUAL"})
    if (!items->hasField(f)) return fail(rt.get(), std::string("MASTPOS has no field ") + f);

  pos::Screen& screen = *ctx.screen;
  try {
    for (;;) {
      screen.clear();
      screen.box(3, 10, 12, 69, "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3 ");
      screen.say(3, 30, " Lihat Barang ");
      screen.say(5, 13, "Kode barang :");
      screen.say(11, 13, "Esc keluar");
      ctx.vars.declarePublic("KODE", std::string(8, ' '));
      // Set to eight blanks on every pass, so the entry field opens empty and eight wide.
      ctx.vars.assign("KODE", std::string(8, ' '));
      pos::FormInput form(ctx);
      form.field("KODE", 5, 27, "@!");
      // Esc leaves the loop for the normal shutdown and status 0.
      if (form.read() == pos::key::Esc) break;
      const std::string code = trimmed(ctx.vars.get("KODE").str());
      if (code.empty()) continue;
      // Searches on the MASTPOS1 order set above.
      if (!items->seekExact(pos::Value(code))) {
        screen.say(7, 13, "Tidak ada barang " + code);
        // The stdout line is what a headless run reports per code.
        std::printf("%s: not found\n", code.c_str());
      } else {
        const std::string name = trimmed(items->field("M_NAMA")->str());
        const double price = items->field("M_HJUAL")->num();
        screen.say(7, 13, "Nama  : " + name);
        screen.say(8, 13, "Grup  : " + items->field("M_GROUP")->str());
        char line[64];
        std::snprintf(line, sizeof line, "Harga : %12.2f", price);
        screen.say(9, 13, line);
        std::printf("%s: %s %.2f\n", code.c_str(), name.c_str(), price);
      }
      // Keeps the result on screen until a key comes before the next pass clears it.
      ctx.keys->wait();
    }
  } catch (const pos::Error& e) {
    return fail(rt.get(), e.what());
  }
  rt->shutdown();
  return 0;
}
