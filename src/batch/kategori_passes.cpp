// The two passes of the category job. Every write of M_VEND is preceded by
// its own REC_LOCK(0), even when the item is locked already: each lock writes
// what is pending, and a lock taken anew reads the record again, so no write
// rests on a copy that another workstation has changed meanwhile. An item
// still held needs no new read: nobody else can have written it.
#include <string>
#include <vector>

#include "batch/category_matcher.h"
#include "batch/kategori_job.h"
#include "platform/runtime/interrupt.h"
#include "platform/table/workspace.h"
#include "tables/table_routines.h"

namespace pos {

namespace {
constexpr int kItems = 1, kAssignments = 2, kGroups = 3;
}  // namespace

void kategoriPassOne(Context& ctx) {
  Workspace& ws = *ctx.tables;
  const CategoryMatcher& rules = CategoryMatcher::standard();
  ws.select(kItems);
  ws.goTop();
  while (!ws.eof()) {
    if (REC_LOCK(ctx, 0)) ws.setField("M_VEND", Value(kDefaultCode));
    const Value group = ws.field("M_GROUP");
    ws.select(kGroups);
    ws.seek(group);
    if (ws.found() && rules.groupMatches(ws.field("G_NAMA").str())) {
      ws.select(kItems);
      if (REC_LOCK(ctx, 0)) ws.setField("M_VEND", Value(kGroupRuleCode));
    }
    // Releases whichever area is current: when the group did not match that
    // is GROUP, so the item's lock stays until the next item is locked.
    ws.unlock();
    ws.select(kItems);
    workTick();  // between items: a quit signal ends the job here, nothing pending
    ws.skip();
  }
}

void kategoriPassTwo(Context& ctx, std::map<std::string, long>& codeCounts) {
  Workspace& ws = *ctx.tables;
  const CategoryMatcher& rules = CategoryMatcher::standard();
  std::vector<const ItemRule*> matched;
  ws.select(kItems);
  ws.goTop();
  while (!ws.eof()) {
    // As stored, trailing blanks included; the seek cuts it to the key length.
    const Value barcodeKey = ws.field("M_URT");
    ws.select(kAssignments);
    ws.seek(barcodeKey);
    if (ws.found()) {
      const Value kode = ws.field("KODE");
      ws.select(kItems);
      if (REC_LOCK(ctx, 0)) ws.setField("M_VEND", kode);
      ws.unlock();
    }
    ws.select(kItems);
    // Each rule is tested on the record as it stands when its turn comes: a
    // lock taken anew reads the record again, so when the name or barcode
    // changed meanwhile, the rules after it are tested on the new values.
    std::string name = ws.field("M_NAMA").str(), barcode = ws.field("M_URT").str();
    rules.matchItem(name, barcode, matched);
    for (size_t i = 0; i < matched.size(); ++i) {
      const ItemRule& rule = *matched[i];
      if (!REC_LOCK(ctx, 0)) continue;
      ws.setField("M_VEND", Value(rule.code));
      std::string nowName = ws.field("M_NAMA").str(), nowBarcode = ws.field("M_URT").str();
      if (nowName == name && nowBarcode == barcode) continue;
      name = std::move(nowName);
      barcode = std::move(nowBarcode);
      rules.matchItem(name, barcode, matched);
      std::erase_if(matched, [&](const ItemRule* r) { return r->number <= rule.number; });
      i = size_t(-1);  // from the first of the remaining matches
    }
    ++codeCounts[ws.field("M_VEND").str()];
    ws.unlock();
    workTick();
    ws.skip();
  }
}

}  // namespace pos
