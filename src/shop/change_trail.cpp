/*
 * Keeps the consoles' trails of hand changes as DBF tables. openChangeTrail first makes the table
 * when the folder has none: createTrail writes it under a name of this process and copies it into
 * place only while the trail's name is free. It then opens the trail shared without indexes and
 * refuses any table that lacks one of the trail's fields. writeTrailEntry fills the record the
 * caller appended and locked, then commits it. readChangeTrail reads the trail read-only, in
 * record order.
 */
#include "shop/change_trail.h"

#include <unistd.h>

#include "platform/os/file_system.h"
#include "platform/table/dbf_create.h"
#include "platform/table/workspace.h"

namespace pos {

namespace {

// One field list serves both to create a trail and to check that an opened table is one, so a
// field added here is required of existing trails too.
const std::vector<FieldInfo>& trailFields() {
  static const std::vector<FieldInfo> fields = {
      {"TANGGAL", 'D', 8, 0}, {"JAM", 'C', 8, 0},   {"KODE", 'C', 20, 0},
      {"LAMA", 'N', 12, 0},   {"BARU", 'N', 12, 0}, {"KONSOL", 'C', 20, 0},
  };
  return fields;
}

// Made under a name no other program uses, then copied to the trail's name
// only while that is free: a trail another console made meanwhile stays.
Status createTrail(Context& ctx, const std::string& trail) {
  FileSystem& fs = *ctx.fs;
  // The process id keeps two consoles from making the same scratch file, e.g. "HRGLOG.1234.new".
  const std::string made = trail + "." + std::to_string(::getpid()) + ".new";
  fs.remove(made);  // one a killed console left
  Status s = statusOf([&] { createTable(fs, made, trailFields()); });
  if (!s) return s;
  // A failed copy is no error when the trail's file exists by now, as when another console made it
  // in the meantime.
  const bool copied = fs.copyToNew(made, trail + ".dbf");
  fs.remove(made);
  if (!copied && !fs.resolve(trail + ".dbf"))
    return Status::failure(ErrorKind::Other, "cannot be made in the shop folder", trail + ".dbf");
  return {};
}

}  // namespace

Result<Table> openChangeTrail(Context& ctx, const std::string& trail) {
  if (!ctx.fs->resolve(trail + ".dbf"))
    if (Status s = createTrail(ctx, trail); !s) return s;
  TableOptions o;
  o.indexes = false;
  Result<Table> t = Table::open(ctx, trail, o);
  if (!t) return t;
  // Another table under the name is left alone, never written as a trail.
  for (const FieldInfo& f : trailFields())
    if (!t->hasField(f.name))
      return Status::failure(ErrorKind::Other, "is no trail of changes: it has no field " + f.name,
                             trail + ".dbf");
  return t;
}

// Fields are set in the order listed; the first failing setField returns its status and nothing is
// committed.
Status writeTrailEntry(Table& trail, const TrailEntry& e) {
  for (const auto& [name, value] : std::vector<std::pair<const char*, Value>>{
           {"TANGGAL", Value(e.date)},
           {"JAM", Value(e.time)},
           {"KODE", Value(e.code)},
           {"LAMA", Value(e.before)},
           {"BARU", Value(e.after)},
           {"KONSOL", Value(e.console)}})
    if (Status s = trail.setField(name, value); !s) return s;
  return trail.commit();
}

Result<std::vector<TrailEntry>> readChangeTrail(Context& ctx, const std::string& trail) {
  std::vector<TrailEntry> out;
  if (!ctx.fs->resolve(trail + ".dbf")) return out;
  TableOptions o;
  o.indexes = false;
  o.readOnly = true;
  auto t = Table::open(ctx, trail, o);
  if (!t) return t.status();
  // A failing goTop or skip ends the loop quietly, and the entries read up to then are returned.
  for (Status s = t->goTop(); s && !t->eof(); s = t->skip()) {
    if (t->deleted()) continue;
    TrailEntry e;
    // A missing or non-character field gives an empty string; the blanks that pad a fixed-width
    // field are trimmed, so a code stored as "S001      " reads "S001".
    auto text = [&](const char* f) {
      const auto v = t->field(f);
      std::string s = v && v->isChar() ? v->str() : std::string();
      while (!s.empty() && s.back() == ' ') s.pop_back();
      return s;
    };
    // A missing or non-numeric field reads as 0.
    auto number = [&](const char* f) {
      const auto v = t->field(f);
      return v && v->isNumber() ? v->num() : 0.0;
    };
    const auto d = t->field("TANGGAL");
    // A field that is not a date leaves the entry's date as its default.
    if (d && d->isDate()) e.date = d->date();
    e.time = text("JAM");
    e.code = text("KODE");
    e.before = number("LAMA");
    e.after = number("BARU");
    e.console = text("KONSOL");
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace pos
