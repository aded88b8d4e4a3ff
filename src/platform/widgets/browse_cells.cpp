/*
 * Builds the display text of every browse column for the current record. The constructor parses
 * each column's expression once and, for a column that is a single field of the area, records a
 * width: the field length, or the date format's length for dates. read evaluates each expression
 * through BrowseNames, which looks names up in the record's fields, then the variables, then the
 * routines. It formats each result with transform and right-aligns unpictured numbers to that
 * width. An evaluation error yields NIL and so an empty cell.
 */
#include "platform/widgets/browse_cells.h"

#include "platform/runtime/error.h"
#include "platform/runtime/routines.h"
#include "platform/table/record_names.h"
#include "platform/table/work_area.h"
#include "platform/table/workspace.h"
#include "platform/value/picture.h"

namespace pos {

namespace {

// Fields of the browsed record, then the program's variables; calls of
// names that are no built-in function go to the program's routines.
class BrowseNames : public NameResolver {
 public:
  BrowseNames(Context& ctx, const WorkArea& area)
      : ctx_(ctx), record_(area, area.recordBytes().data()) {}
  std::optional<Value> lookup(std::string_view alias, std::string_view name) override {
    if (auto v = record_.lookup(alias, name)) return v;
    // Variables are reached only with no alias or with M or MEMVAR; any other alias that is no
    // field of the record gives nothing.
    if (alias.empty() || alias == "M" || alias == "MEMVAR") return ctx_.vars.find(name);
    return std::nullopt;
  }
  std::string dateFormat() override { return ctx_.settings.dateFormat; }
  std::optional<Value> callRoutine(std::string_view name, const std::vector<Value>& args) override {
    // Returns nothing when there is no routine table or the name is not in it.
    if (!ctx_.routines || !ctx_.routines->has(name)) return std::nullopt;
    return ctx_.routines->call(ctx_, name, args);
  }

 private:
  Context& ctx_;
  RecordNames record_;
};

}  // namespace

BrowseCells::BrowseCells(Context& ctx, int area, const std::vector<BrowseColumn>& columns)
    : ctx_(ctx), area_(area) {
  const WorkArea* wa = ctx.tables->area(area);
  const auto infos = wa->fieldInfos();
  for (const auto& c : columns) {
    Column col{Expression::parse(c.expression, true), c.picture};
    if (auto f = col.expr.singleField()) {
      for (const auto& info : infos) {
        if (info.name != *f) continue;
        col.fieldWidth = info.type == 'D' ? int(ctx.settings.dateFormat.size()) : int(info.length);
        // A picture that does not start with "@" is a pure template and sets the width itself, so
        // the field width is dropped.
        if (!c.picture.empty() && c.picture[0] != '@') col.fieldWidth = 0;  // the picture decides
      }
    }
    columns_.push_back(std::move(col));
  }
}

std::vector<std::string> BrowseCells::read() {
  std::vector<std::string> cells;
  cells.reserve(columns_.size());
  for (auto& c : columns_) {
    ctx_.tables->select(area_);  // a routine of the previous cell may have selected another
    const Value v = guarded(
        *ctx_.errors,
        [&] {
          ctx_.tables->select(area_);
          // The resolver is made anew for each cell from the area's current record bytes, after
          // any earlier cell's routine has run.
          BrowseNames names(ctx_, *ctx_.tables->area(area_));
          return c.expr.eval(names);
        },
        [] { return Value(); });
    // The flag only ever goes from false to true, so a column stays numeric once any cell in it
    // has held a number.
    if (v.isNumber()) c.numeric = true;
    std::string text = transform(v, c.picture, ctx_.settings.dateFormat);
    // With a field width of 8, 12.5 shows as "    12.5"; text longer than the width is left as it
    // is.
    if (v.isNumber() && c.picture.empty() && c.fieldWidth > int(text.size()))
      text.insert(0, size_t(c.fieldWidth) - text.size(), ' ');
    cells.push_back(std::move(text));
  }
  // The browsed area is left selected whatever the last cell's routine selected.
  ctx_.tables->select(area_);
  return cells;
}

}  // namespace pos
