// The commands that write: an index built, the first-byte mark, the demo shop.
#include <cstdio>
#include <filesystem>

#include "platform/table/lock_layout.h"
#include "platform/table/table_names.h"
#include "programs/dbftool/dbftool_tool.h"
#include "shop/demo_shop.h"

namespace pos::dbftool {

namespace {

// The demo shop replaces files: never a shop's tables unless asked, and
// never one that another program holds exclusively.
void checkDemoFolder(const std::string& dir, bool force) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A folder that does not exist yet passes the check.
  if (!fs::exists(dir, ec)) return;
  if (!fs::is_directory(dir, ec)) throw Usage(dir + " is not a folder");
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    // The last four characters are compared uppercased, and the name must be longer than four, so
    // a file named just ".dbf" is passed over.
    std::string ext = name.size() > 4 ? upperAscii(name.substr(name.size() - 4)) : "";
    if (ext != ".DBF" && ext != ".NTX") continue;
    // Without --force the first table or index found ends the command, before anything is written.
    if (!force)
      throw Usage(dir + " already holds tables or indexes (" + name +
                  "); add --force to replace them with the demo shop");
    auto f = realFileSystem().open(entry.path().string(), OpenAccess::Read);
    // With --force each table and index is opened for reading and tested against the open-mode
    // lock range. A file that cannot be opened is not tested.
    if (f && f->conflicts(locks::kOpenModeOffset, locks::kOpenModeLength, LockKind::Shared))
      throw RtError(name + " is held exclusively by another program; the demo shop is not written",
                    "demo", name);
  }
}

}  // namespace

int Tool::index(const std::string& table, const std::string& expr, const std::string& out,
          bool force) {
  openTable(table);
  ws_.createIndex(stripExt(out, ".ntx"), expr, force);
  return 0;
}

int Tool::mark(const std::string& table, bool on) {
  auto f = openFile(tablePath(table), OpenAccess::ReadWrite);
  unsigned char b = 0;
  if (f->readAt(0, &b, 1) != 1) throw RtError("Cannot read " + f->path() + ": the file is empty");
  // The lock test comes after the read, so an empty file is reported as empty even if it is held.
  if (f->conflicts(locks::kOpenModeOffset, locks::kOpenModeLength, LockKind::Shared))
    throw RtError(table + " is held exclusively by another program; left as it is");
  // Only first bytes 0x03, 0x04 and 0x1A are accepted. Any other value is reported with status 1
  // and nothing is written.
  if (b != 0x03 && b != 0x04 && b != 0x1A) {
    std::fprintf(stderr, "first byte is 0x%02X, not a table of this suite; left alone\n", b);
    return 1;
  }
  // Marking writes 0x1A and unmarking writes 0x03, so a table starting with 0x04 comes out as 0x03
  // after unmark.
  const unsigned char nb = on ? 0x1A : 0x03;
  f->writeAt(0, &nb, 1);
  return 0;
}

int Tool::demo(const Request& rq) {
  checkDemoFolder(rq.words[0], rq.has("--force"));
  // Without --items, -1 is passed to writeDemoShop. Without --seed, the seed is 1.
  long items = -1;
  unsigned seed = 1;
  if (auto v = rq.value("--items")) items = wholeNumber("--items", *v, 1, 10'000'000);
  // The range tops out at 4294967295, the largest unsigned 32-bit value, which is also ten digits
  // and so within wholeNumber's length check.
  if (auto v = rq.value("--seed")) seed = unsigned(wholeNumber("--seed", *v, 0, 4'294'967'295));
  try {
    writeDemoShop(realFileSystem(), rq.words[0], items, seed);
  } catch (const std::filesystem::filesystem_error& e) {
    throw RtError("cannot make the folder " + rq.words[0] + ": " + e.code().message());
  }
  return 0;
}

}  // namespace pos::dbftool
