/*
 * Walks every MASTPOS item in MASTPOS1 order and works out its new M_VEND code without writing
 * anything. Each later step overwrites the earlier one: the default, then a GROUP seek whose name
 * is tested against the group prefixes, then the PETAKOD assignment held in memory, then each
 * matching item rule. The tables go into fixed areas 1 to 3, and a refused table ends the run with
 * completed left false. Every outcome goes to the listener and is counted under its stored code.
 */
#include "batch/kategori_dry_run.h"

#include <cstdio>
#include <vector>

#include "batch/assignment_lookup.h"
#include "batch/category_matcher.h"
#include "batch/kategori_job.h"
#include "platform/os/file_system.h"
#include "platform/runtime/interrupt.h"
#include "platform/table/workspace.h"

namespace pos {

namespace {

// The same area numbers the job uses for the same tables.
constexpr int kItems = 1, kAssignments = 2, kGroups = 3;

// Returns 0 when the field is missing, which makes asStored return an empty text.
size_t fieldWidth(Workspace& ws, std::string_view field) {
  for (const auto& f : ws.fields())
    if (f.name == field) return f.length;
  return 0;
}

bool hasField(Workspace& ws, std::string_view field) {
  for (const auto& f : ws.fields())
    if (f.name == field) return true;
  return false;
}

// A text as the engine stores it into a character field.
std::string asStored(std::string_view text, size_t width) {
  // The text is cut to the width first, then padded with blanks: for width 4, 9030XY becomes 9030
  // and 77 becomes 77 followed by two blanks.
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

// A barcode rule from 9 with length 5 reads M_URT 9-13 before the quoted prefix; a name rule shows
// only its number and prefix.
std::string describe(const ItemRule& r) {
  std::string d = "rule " + std::to_string(r.number) + " (";
  if (r.field == RuleField::Barcode)
    d += "M_URT " + std::to_string(r.from) + "-" + std::to_string(r.from + r.length - 1) + " ";
  return d + "\"" + std::string(r.prefix) + "\")";
}

bool openReadOnly(Context& ctx, const DryRunListener& listener, DryRunResult& out, int area,
                  const char* table, const char* inUseMessage) {
  Workspace& ws = *ctx.tables;
  // Checked before the open, so the note is given even when the open then fails.
  if (unsigned char m = tableMark(ctx, table)) {
    char note[96];
    std::snprintf(note, sizeof note,
                  "%s.dbf is marked (first byte 0x%02X); the job clears the mark", table, m);
    if (listener.note) listener.note(note);
  }
  ws.select(area);
  ws.use(table, OpenMode::Shared, true);
  // Closing all areas also closes the tables opened before this one; out keeps completed false.
  if (ws.netErr() || !ws.used()) {
    ws.closeAll();
    out.inUseMessage = inUseMessage;
    out.inUseFile = std::string(table) + ".dbf";
    return false;
  }
  return true;
}

AssignmentLookup loadAssignments(Workspace& ws) {
  AssignmentLookup lookup(fieldWidth(ws, "BARCODE"));
  // With no index active the walk follows record order, so each barcode is added lowest record
  // first.
  ws.clearIndexes();
  for (ws.goTop(); !ws.eof(); ws.skip()) {
    workTick();
    lookup.add(ws.field("BARCODE").str(), ws.recno(), ws.field("KODE").str());
  }
  lookup.seal();
  return lookup;
}

}  // namespace

unsigned char tableMark(Context& ctx, const std::string& name) {
  auto path = ctx.fs->resolve(name + ".dbf");
  if (!path) return 0;
  auto f = ctx.fs->open(*path, OpenAccess::Read);
  unsigned char first = 0;
  if (!f || f->readAt(0, &first, 1) != 1) return 0;
  return first == 0x1A || first == 0x04 ? first : 0;
}

DryRunResult kategoriDryRun(Context& ctx, const DryRunListener& listener) {
  Workspace& ws = *ctx.tables;
  DryRunResult out;
  ws.closeAll();

  if (!openReadOnly(ctx, listener, out, kItems, "MASTPOS", kMasterBarangInUse)) return out;
  ws.clearIndexes();
  ws.addIndex("MASTPOS1");
  const size_t codeWidth = fieldWidth(ws, "M_VEND");
  const bool hasItemCode = hasField(ws, "M_KODE");

  if (!openReadOnly(ctx, listener, out, kAssignments, "PETAKOD", kMasterFileInUse)) return out;
  const AssignmentLookup assignments = loadAssignments(ws);

  if (!openReadOnly(ctx, listener, out, kGroups, "GROUP", kMasterBarangInUse)) return out;
  ws.clearIndexes();
  ws.addIndex("GROUP");
  // A damaged index would give wrong answers quietly: checked as the job does.
  ws.verifyIndexes();
  ws.select(kItems);
  ws.verifyIndexes();

  const CategoryMatcher& rules = CategoryMatcher::standard();
  std::vector<const ItemRule*> matched;
  ws.select(kItems);
  for (ws.goTop(); !ws.eof(); ws.skip()) {
    workTick();  // the dry run changes nothing: it may end anywhere
    CategoryOutcome o;
    o.recno = ws.recno();
    o.item = hasItemCode ? ws.field("M_KODE").str() : "#" + std::to_string(o.recno);
    o.name = ws.field("M_NAMA").str();
    o.oldCode = ws.field("M_VEND").str();
    const std::string barcode = ws.field("M_URT").str();
    const Value group = ws.field("M_GROUP");

    std::string_view code = kDefaultCode;
    std::string kode;
    o.decidedBy = "default";
    ws.select(kGroups);
    // A failed seek, as for a group code absent from GROUP, leaves the default in place.
    if (ws.seek(group) && rules.groupMatches(ws.field("G_NAMA").str())) {
      code = kGroupRuleCode;
      o.decidedBy = "group prefix";
    }
    // The items area is selected again before the assignment lookup and the next skip, which must
    // move the items table.
    ws.select(kItems);
    if (const std::string* k = assignments.find(barcode)) {
      kode = *k;
      code = kode;
      o.decidedBy = "assignment";
    }
    rules.matchItem(o.name, barcode, matched);
    // Matches come in rule order, so the last one that holds sets both the code and decidedBy.
    for (const ItemRule* r : matched) {
      code = r->code;
      o.decidedBy = describe(*r);
    }
    o.newCode = asStored(code, codeWidth);
    // Codes are counted by their stored text, so codes that differ only beyond M_VEND's width
    // share one count.
    ++out.codeCounts[o.newCode];
    if (listener.item) listener.item(o);
  }
  out.completed = true;
  return out;
}

}  // namespace pos
