// A menu of two entries; F6 opens the price list from any wait, the entries
// answer with a message box. Without a terminal it runs headless on the keys
// given as arguments (Enter, Down, Esc); when they run out it says so in
// one line and ends with status 1.
#include <unistd.h>

#include <cstdio>
#include <string>

#include <posconsole/posconsole.h>

int main(int argc, char** argv) {
  pos::AppOptions options;
  options.mode = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) ? pos::AppMode::Terminal
                                                               : pos::AppMode::Headless;
  options.signalHandlers = true;
  try {
    auto rt = pos::makeAppRuntime(options);
    pos::Context& ctx = rt->ctx;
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
      if (auto r = rt->call("MESS", {pos::Value(std::string(text))}); !r) {
        rt->shutdown();
        std::fprintf(stderr, "menu_example: %s\n", r.status().message().c_str());
        return 1;
      }
      std::printf("%s\n", text);
    }
    rt->shutdown();
  } catch (const pos::Error& e) {
    std::fprintf(stderr, "menu_example: %s\n", e.what());
    return 1;
  }
  return 0;
}
