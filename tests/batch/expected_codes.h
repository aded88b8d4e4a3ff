#pragma once
// What the category job must leave in M_VEND, worked out the plain way: a
// scan of GROUP and PETAKOD for each item and a loop over every rule. Kept
// apart from the job's own matcher and from the table engine on purpose.
#include <string>
#include <string_view>
#include <vector>

#include "batch/category_rules.h"
#include "raw_dbf.h"

namespace pos::testing {

// Record index (from 0) of the first entry in (key, record) order whose key
// begins with `value` cut to the key's width, as a seek on an index over
// `keyField` finds it; -1 when none.
inline long seekLike(const RawTable& t, const std::string& keyField, const std::string& value) {
  const std::string want = value.substr(0, t.width(keyField));
  long best = -1;
  std::string bestKey;
  for (size_t i = 0; i < t.records.size(); ++i) {
    const std::string key = t.get(i, keyField);
    if (key.compare(0, want.size(), want) != 0) continue;
    if (best < 0 || key < bestKey) {
      best = long(i);
      bestKey = key;
    }
  }
  return best;
}

inline bool plainRuleHolds(const ItemRule& r, const std::string& name, const std::string& barcode) {
  const std::string& text = r.field == RuleField::Name ? name : barcode;
  const size_t start = size_t(r.from) - 1;
  if (text.size() < start + size_t(r.length)) return false;
  return text.compare(start, r.prefix.size(), r.prefix) == 0;
}

inline std::string expectedCode(const RawTable& items, size_t i, const RawTable& groups,
                                const RawTable& assignments) {
  std::string code = "9999";
  const long g = seekLike(groups, "G_KODE", items.get(i, "M_GROUP"));
  if (g >= 0) {
    const std::string groupName = groups.get(size_t(g), "G_NAMA");
    for (std::string_view p : groupPrefixes())
      if (groupName.compare(0, p.size(), p) == 0) code = "9006";
  }
  const std::string barcode = items.get(i, "M_URT");
  const long a = seekLike(assignments, "BARCODE", barcode);
  if (a >= 0) code = assignments.get(size_t(a), "KODE");
  const std::string name = items.get(i, "M_NAMA");
  for (const ItemRule& r : itemRules())
    if (plainRuleHolds(r, name, barcode)) code = std::string(r.code);
  code.resize(items.width("M_VEND"), ' ');
  return code;
}

inline std::vector<std::string> expectedCodes(const RawTable& items, const RawTable& groups,
                                              const RawTable& assignments) {
  std::vector<std::string> out;
  for (size_t i = 0; i < items.records.size(); ++i)
    out.push_back(expectedCode(items, i, groups, assignments));
  return out;
}

inline std::vector<std::string> storedCodes(const RawTable& items) {
  std::vector<std::string> out;
  for (size_t i = 0; i < items.records.size(); ++i) out.push_back(items.get(i, "M_VEND"));
  return out;
}

}  // namespace pos::testing
