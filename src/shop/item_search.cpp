/*
 * Scans the item table in reads of about 256 KiB of records. Trailing spaces are dropped from the
 * typed text and its ASCII letters are capitalised. A record matches when its capitalised M_NAMA
 * contains that text, or when its M_SKU or M_URT begins with it. Every match is counted, and only
 * the first `limit` of them, ordered by name and code, are returned.
 */
#include "shop/item_search.h"

#include <algorithm>
#include <string>

#include "platform/runtime/error.h"

namespace pos {

namespace {

// With 180-byte records, for example, each read takes 262144 / 180 = 1456 records.
constexpr size_t kReadBytes = 256 * 1024;

char capital(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

const DbfField& fieldOf(DbfTable& t, std::string_view name) {
  const int i = t.header().fieldIndex(name);
  if (i < 0)
    throw RtError("Field does not exist: " + std::string(name), "find items", t.displayName(), false, true);
  return t.header().fields[size_t(i)];
}

std::string_view bytesOf(const char* rec, const DbfField& f) { return {rec + f.offset, f.length}; }

}  // namespace

ItemMatches findItems(DbfTable& items, std::string_view typed, size_t limit) {
  ItemMatches out;
  std::string wanted(typed);
  while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
  if (wanted.empty()) return out;
  for (char& c : wanted) c = capital(c);
  const DbfField &name = fieldOf(items, "M_NAMA"), &code = fieldOf(items, "M_SKU"),
                 &barcode = fieldOf(items, "M_URT");
  struct Found {
    uint32_t recno;
    std::string key;  // name and code, for the order shown
  };
  std::vector<Found> found;
  // The count is taken once, so records appended during the scan are not seen.
  const uint32_t count = items.refreshCount();
  const size_t length = items.recordLength();
  const uint32_t perRead = uint32_t(std::max<size_t>(1, kReadBytes / length));
  std::string chunk, upper(name.length, ' ');
  for (uint32_t first = 1; first <= count;) {
    const uint32_t n = std::min(perRead, count - first + 1);
    items.readRecords(first, n, chunk);
    for (uint32_t i = 0; i < n; ++i) {
      const char* rec = chunk.data() + size_t(i) * length;
      if (rec[0] == '*') continue;
      const std::string_view nm = bytesOf(rec, name);
      std::transform(nm.begin(), nm.end(), upper.begin(), capital);
      // Code and barcode are compared with the capitalised text, so a lowercase letter stored in
      // those fields never matches.
      if (upper.find(wanted) == std::string::npos && !bytesOf(rec, code).starts_with(wanted) &&
          !bytesOf(rec, barcode).starts_with(wanted))
        continue;
      ++out.total;
      found.push_back({first + i, std::string(nm) + std::string(bytesOf(rec, code))});
    }
    first += n;
  }
  const size_t kept = std::min(limit, found.size());
  // Only the first `kept` entries are sorted, with ties broken by record number; a limit of 0
  // returns no records but still gives the total.
  std::partial_sort(found.begin(), found.begin() + long(kept), found.end(),
                    [](const Found& a, const Found& b) { return a.key < b.key || (a.key == b.key && a.recno < b.recno); });
  for (size_t i = 0; i < kept; ++i) out.records.push_back(found[i].recno);
  return out;
}

}  // namespace pos
