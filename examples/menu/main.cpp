// A menu of two entries; F6 opens the price list from any wait, the entries
// answer with a message box. Without a terminal it runs headless on the keys
// given as arguments (Enter, Down, Esc).
#include <unistd.h>

#include <cstdio>
#include <string>

#include <posconsole.h>

int main(int argc, char** argv) {
  const bool tty = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  auto rt = pos::makeAppRuntime(tty ? pos::AppMode::Terminal : pos::AppMode::Headless);
  pos::Context& ctx = rt->ctx;
  ctx.vars.declarePublic("NO_LYR", 0);  // the window routines count their layers here
  for (int i = 1; i < argc; ++i) {
    const std::string k = argv[i];
    ctx.keys->put(k == "Down" ? pos::key::Down : k == "Esc" ? pos::key::Esc : pos::key::Enter);
  }
  ctx.keys->bind(pos::key::F6, "DAFHRG");
  int chosen = 1;
  for (;;) {
    ctx.screen->clear();
    ctx.screen->say(2, 10, "F6 daftar harga, Esc keluar");
    pos::LightBarMenu menu(ctx);
    menu.prompt(5, 10, " Salam    ");
    menu.prompt(6, 10, " Tentang  ");
    chosen = menu.run(chosen);
    if (chosen == 0) break;
    const char* text = chosen == 1 ? "Selamat datang" : "Contoh program";
    ctx.routines->call(ctx, "MESS", {pos::Value(std::string(text))});
    std::printf("%s\n", text);
  }
  rt->shutdown();
  return 0;
}
