// The lines kategori ends with when an error stops it: the engine's errors
// in the job's words, with the folder and what to do.
#include "programs/kategori/kategori_errors.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace pos::testing {
namespace {

TEST(KategoriErrors, EachErrorInOneLineWithItsRemedy) {
  struct Case {
    RtError error;
    bool writes;
    const char* line;
  };
  const Case cases[] = {
      {RtError("File not found: MASTPOS.dbf", "open", "MASTPOS.dbf"), true,
       "kategori: no MASTPOS.dbf in /srv/shop: run it in the shop's data folder, or give --shop DIR\n"},
      {RtError("File not found: GROUP.ntx", "open index", "GROUP.ntx"), true,
       "kategori: no GROUP.ntx in /srv/shop: the job reads it beside MASTPOS.dbf\n"},
      {RtError("Cannot create index B.ntx: Permission denied", "create index", "B.ntx"), true,
       "kategori: cannot write the index B.ntx in /srv/shop: permission denied (the job rebuilds "
       "it at every start)\n"},
      {RtError("Cannot open MASTPOS.dbf: Permission denied (folder /srv)", "open", "MASTPOS.dbf"),
       true, "kategori: the folder /srv may not be read by this user (permission denied)\n"},
      {RtError("Table is damaged: MASTPOS.dbf: header", "open", "MASTPOS.dbf"), true,
       "kategori: Table is damaged: MASTPOS.dbf: header (open)\n"},
      {RtError("Lock refused", "lock", "MASTPOS"), true, "kategori: Lock refused (lock MASTPOS)\n"},
      {RtError("Index damaged\n12 items were given their new code", "skip", "MASTPOS1.ntx"),
       true, "kategori: Index damaged (skip MASTPOS1.ntx)\n12 items were given their new code\n"},
  };
  // The description follows each failing check, so the report names the case that broke.
  for (const Case& c : cases)
    EXPECT_EQ(kategoriErrorLine(c.error, "/srv/shop", c.writes), c.line) << c.error.description;
}

// Beside MASTPOS.dbf a missing table is missing from the shop, not a sign
// that the job runs in the wrong folder.
TEST(KategoriErrors, ATableMissingBesideTheItemsIsMissingFromTheShop) {
  // mkdtemp replaces the six X's in place with a unique name and creates that folder, so the
  // template must be a writable array, not a string literal.
  char tmpl[] = "/tmp/poserrXXXXXX";
  const std::filesystem::path dir = mkdtemp(tmpl), old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  // The current folder now holds a MASTPOS.dbf, the situation the expected line describes as a
  // table missing from the shop rather than the wrong folder.
  std::ofstream("MASTPOS.dbf") << "x";
  const std::string line =
      kategoriErrorLine(RtError("File not found: GROUP.dbf", "open", "GROUP.dbf"), "/srv/shop", true);
  // The old folder is restored and the temp folder removed before the check, so a failing
  // expectation still leaves the process where it started.
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(line, "kategori: GROUP.dbf is missing from the shop's folder /srv/shop (the job reads it "
                  "beside MASTPOS.dbf)\n");
}

TEST(KategoriErrors, ARefusedOpenNamesTheFile) {
  // Given a file name, the message gets a note in brackets that another program holds that file
  // exclusively.
  EXPECT_EQ(kategoriInUseLine("Master barang in used, please retry later...", "MASTPOS.dbf"),
            "kategori: Master barang in used, please retry later... (MASTPOS.dbf is held "
            "exclusively by another program)\n");
  // With an empty file name the message is passed through unchanged after the prefix, with no note
  // about who holds a file.
  EXPECT_EQ(kategoriInUseLine("record 1 of MASTPOS.dbf: gave up", ""),
            "kategori: record 1 of MASTPOS.dbf: gave up\n");
}

}  // namespace
}  // namespace pos::testing
