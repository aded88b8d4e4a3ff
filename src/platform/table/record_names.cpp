/*
 * Resolves a name in one of three places. An empty alias, the area's own alias, or FIELD/_FIELD
 * reads this area's record buffer, and another alias reads that area's current record. M or
 * MEMVAR, or a bare name that no field matches, goes to the workspace's variables.
 */
#include "platform/table/record_names.h"

#include "platform/table/table_names.h"
#include "platform/table/work_area.h"
#include "platform/table/workspace.h"

namespace pos {

std::optional<Value> RecordNames::lookup(std::string_view alias, std::string_view name) {
  Workspace& ws = area_.workspace();
  bool own = alias.empty() || equalsNoCase(alias, area_.alias()) || equalsNoCase(alias, "FIELD") ||
             equalsNoCase(alias, "_FIELD");
  if (own) {
    if (auto v = area_.fieldIn(record_, name)) return v;
    // A qualified own-area name that matches no field is not tried as a variable; only a bare name
    // falls through.
    if (!alias.empty()) return std::nullopt;
  } else if (!equalsNoCase(alias, "M") && !equalsNoCase(alias, "MEMVAR")) {
    int n = ws.areaOf(alias);
    // An alias that no area has (areaOf gives 0) yields no value rather than an error.
    if (n == 0) return std::nullopt;
    return ws.area(n)->findField(name);
  }
  if (NameResolver* vars = ws.variableNames()) return vars->lookup("", name);
  return std::nullopt;
}

std::string RecordNames::dateFormat() { return area_.workspace().settings().dateFormat; }

}  // namespace pos
