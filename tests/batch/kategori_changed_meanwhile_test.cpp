// Another workstation renames an item just before the job locks it for a
// name rule: the lock reads the record again, and the rules after that one
// are tested on the new name, as each rule is tested when its turn comes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "batch/kategori_job.h"
#include "expected_codes.h"
#include "kategori_fixture.h"
#include "platform/table/lock_layout.h"

namespace pos::testing {
namespace {

class KategoriChangedMeanwhile : public KategoriFixture {};

TEST_F(KategoriChangedMeanwhile, RulesAfterALockSeeTheRecordAsItWasReadAgain) {
  // Record 2 comes first in item-code order, so pass 1 has let go of it
  // when pass 2 locks it for rule 9 ("JB ", 9001); rule 46 ("MAMAMIA",
  // 9002) holds for the new name. No group rule, no assignment.
  writeShop({{"SGM 1 PLUS 400G", "G1", "8991111111142"}, {"JB BABY OIL", "G1", "8991111111135"}},
            {{"G1", "SUSU FORMULA"}}, {});
  const auto bytes = [&] {
    std::ifstream in("MASTPOS.dbf", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  const size_t headerLen = size_t(uint8_t(bytes[8])) | size_t(uint8_t(bytes[9])) << 8;
  const size_t recLen = size_t(uint8_t(bytes[10])) | size_t(uint8_t(bytes[11])) << 8;
  const size_t namaAt = headerLen + recLen + 1 + 8;  // record 2: deletion flag, M_KODE C(8)

  int locksOfItem = 0;
  fs.beforeLock = [&](const std::string& path, uint64_t offset) {
    if (!path.ends_with("MASTPOS.dbf") || offset != locks::recordOffset(2)) return;
    // The job's first lock of the item is pass 1's; its second, rule 9's.
    if (++locksOfItem != 2) return;
    std::string name = "MAMAMIA POPOK M";
    name.resize(30, ' ');
    auto other = realFileSystem().open("MASTPOS.dbf", OpenAccess::ReadWrite);
    other->writeAt(namaAt, name.data(), name.size());
  };
  script.type('x');
  script.type(13);
  MAIN(ctx);
  EXPECT_EQ(locksOfItem, 2);  // pass 1's, and rule 9's, which rule 46 then keeps
  EXPECT_EQ(storedCodes(table("MASTPOS")), (std::vector<std::string>{"9005", "9002"}));
  EXPECT_TRUE(errors.seen.empty());
}

}  // namespace
}  // namespace pos::testing
