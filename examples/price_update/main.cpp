// Raises every item's price in a shop by a percentage, each record changed
// under its own lock while the counter keeps working; every index of
// MASTPOS open, so each stays right.
//   price_update SHOP [PERCENT] [--max-wait SECONDS]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <posconsole/posconsole.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: price_update SHOP [PERCENT] [--max-wait SECONDS]\n");
    return 2;
  }
  const double percent = argc > 2 ? std::atof(argv[2]) : 5.0;
  const auto limit = std::chrono::seconds(argc > 4 ? std::atoi(argv[4]) : 30);
  try {
    auto rt = pos::makeAppRuntime(pos::AppOptions{.signalHandlers = true});
    auto items = pos::Table::open(rt->ctx, std::string(argv[1]) + "/MASTPOS");
    if (!items) throw pos::Error(items.status().reason(), "open", items.status().file());
    if (!items->hasField("M_HJUAL")) throw pos::Error("no field M_HJUAL", "open", "MASTPOS");
    items->setOrder("");  // record order: a change of key moves nothing under the walk
    long changed = 0;
    for (items->goTop(); !items->eof(); items->skip()) {
      auto lock = items->lockRecord(limit);
      if (!lock) throw pos::Error(lock.status().reason(), "lock", lock.status().file());
      // Read under the lock: another program's change made meanwhile counts.
      const double price = items->field("M_HJUAL")->num();
      const double raised = std::round(price * (100.0 + percent)) / 100.0;
      if (raised != price) {
        if (auto s = items->setField("M_HJUAL", pos::Value(raised)); !s)
          throw pos::Error(s.reason(), "write", s.file());
        ++changed;
      }
    }
    if (auto s = items->commit(); !s) throw pos::Error(s.reason(), "commit", s.file());
    std::printf("%ld of %u prices raised by %g%%\n", changed, items->recCount(), percent);
  } catch (const pos::Error& e) {
    std::fprintf(stderr, "price_update: %s%s%s\n", e.subject.c_str(), e.subject.empty() ? "" : ": ",
                 e.what());
    return 1;
  }
  return 0;
}
