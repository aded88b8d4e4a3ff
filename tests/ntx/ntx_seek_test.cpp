// Seek and the stateless moves, checked against a sorted list of the entries.
#include <cstdio>

#include "ntx_test_support.h"

namespace pos::ntxtest {
namespace {

// Builds a four-byte-key index of 903 entries, mostly long runs of equal keys, and checks the
// index's lookups against a sorted vector of the same entries. The lookups are seek, lowerBound,
// next, prev, first, last and recnosAfter. le32 and le16 read little-endian numbers so rootItems
// can list the root page's items straight from the file. Header offset 4 gives the root page and
// offset 14 the key size; each item holds its record number at 4 and its key at 8. modelSeek finds
// the expected seek answer by a linear scan of the sorted model.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The keys the root page holds, read straight from the file.
std::vector<Flat> rootItems(File& f) {
  uint8_t h[1024], p[1024];
  f.readAt(0, h, sizeof h);
  f.readAt(le32(h + 4), p, sizeof p);
  const uint16_t keySize = le16(h + 14);
  std::vector<Flat> out;
  // Each item is reached through the offset table that follows the 16-bit item count at the page's
  // start.
  for (int i = 0; i < le16(p); ++i) {
    const uint8_t* item = p + le16(p + 2 + 2 * i);
    out.push_back({std::string(reinterpret_cast<const char*>(item + 8), keySize), le32(item + 4)});
  }
  return out;
}

std::optional<Flat> modelSeek(const std::vector<Flat>& model, std::string prefix, size_t keySize) {
  // A prefix longer than the key is cut to key size, so "K003trailing…" matches as "K003"; an
  // empty prefix matches the first entry.
  prefix = prefix.substr(0, keySize);
  for (const Flat& e : model)
    if (e.first.compare(0, prefix.size(), prefix) == 0) return e;
  return std::nullopt;
}

class NtxSeek : public ::testing::Test {
 protected:
  // 900 entries over ten keys "K000".."K009" and a few others: a root over
  // 13 leaves with max 70, its keys among runs of equal keys.
  void SetUp() override {
    std::vector<NtxEntry> entries;
    for (uint32_t r = 1; r <= 900; ++r) {
      char k[8];
      // (r * 7) % 10 takes each value 0..9 once every ten r, so over 900 records each of
      // K000..K009 gets 90 entries.
      std::snprintf(k, sizeof k, "K%03u", (r * 7) % 10);
      entries.push_back({k, r});
    }
    entries.push_back({"AB\xE9Z", 901});
    entries.push_back({"\xC7\x80  ", 902});
    entries.push_back({"K1XY", 903});
    model_ = sortedFlat(entries);
    ix_ = buildAndOpen(dir_ / "seek.ntx", 4, entries);
  }
  TempDir dir_;
  std::vector<Flat> model_;
  std::unique_ptr<NtxIndex> ix_;
};

TEST_F(NtxSeek, FindsFirstEntryWithPrefixLikeTheModel) {
  const char* prefixes[] = {
      "K003", "K00",      "K0",         "K",    "K1", "K1X",
      "K1XY", "K009",     "K010",       "K2",   "A",  "AB\xE9",
      "\xC7", "\xC7\x80", "\xC7\x80  ", "\xFF", "",   "K003trailing text beyond the key size",
      "0",    "Z"};
  for (const char* p : prefixes)
    EXPECT_EQ(flat(ix_->seek(p)), modelSeek(model_, p, 4)) << "prefix \"" << p << '"';
}

TEST_F(NtxSeek, MatchInRootPageStillFindsLowerRecordBelowIt) {
  std::vector<Flat> root = rootItems(ix_->file());
  ASSERT_FALSE(root.empty());
  int lowerBelow = 0;
  for (const Flat& r : root) {
    auto want = modelSeek(model_, r.first, 4);
    EXPECT_EQ(flat(ix_->seek(r.first)), want);
    // want always exists because r's key is in the model; a differing record number means the
    // lowest entry with that key lies in a page below the root.
    if (want->second != r.second) ++lowerBelow;
  }
  EXPECT_GT(lowerBelow, 0) << "no root key has an equal key with a lower record number";
}

TEST_F(NtxSeek, MovesWalkEveryEntryBothWays) {
  std::vector<Flat> forward, backward;
  for (auto e = ix_->first(); e; e = ix_->next(*e)) forward.push_back(flat(*e));
  for (auto e = ix_->last(); e; e = ix_->prev(*e)) backward.push_back(flat(*e));
  EXPECT_EQ(forward, model_);
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, model_);
}

TEST_F(NtxSeek, PositionsThatDoNotExistStillHaveNeighbours) {
  const NtxEntry positions[] = {{"K003", 0},   {"K003", 99999}, {"K0035", 5},
                                {"K004", 500}, {"", 0},         {"\xFF\xFF\xFF\xFF", 1},
                                {"K1", 0},     {"K009", 1000},  {"AB\xE9Z", 901}};
  for (const NtxEntry& at : positions) {
    Flat a = flat(at);
    // Flat orders by key and then record number, so lower_bound is the first entry at or after the
    // position and upper_bound the first entry after it.
    auto ge = std::lower_bound(model_.begin(), model_.end(), a);
    auto gt = std::upper_bound(model_.begin(), model_.end(), a);
    auto want = [&](auto it) {
      return it == model_.end() ? std::nullopt : std::optional<Flat>(*it);
    };
    EXPECT_EQ(flat(ix_->lowerBound(at)), want(ge)) << at.key << '#' << at.recno;
    EXPECT_EQ(flat(ix_->next(at)), want(gt)) << at.key << '#' << at.recno;
    std::optional<Flat> before;
    // prev must be the entry just before the lower bound, or nothing when the position sorts
    // before every entry.
    if (ge != model_.begin()) before = *(ge - 1);
    EXPECT_EQ(flat(ix_->prev(at)), before) << at.key << '#' << at.recno;
  }
}

// Runs of entries read in one operation are what steps find, across
// leaves and the root's own entries, from entries and from positions that
// are none.
TEST_F(NtxSeek, RunsOfEntriesAreWhatStepsFind) {
  std::vector<uint32_t> recnos;
  // Runs of 1 and 7 take many calls, 70 equals the page maximum of this index, and 1000 exceeds
  // the 903 entries so one call suffices.
  for (size_t n : {size_t(1), size_t(7), size_t(70), size_t(1000)}) {
    std::vector<uint32_t> walked;
    std::optional<NtxEntry> at;
    do {
      std::optional<NtxEntry> last = ix_->recnosAfter(at, n, recnos);
      ASSERT_LE(recnos.size(), n);
      walked.insert(walked.end(), recnos.begin(), recnos.end());
      if (!recnos.empty()) {
        ASSERT_TRUE(last);
        // The run ends at the entry whose record number it ends with.
        const Flat& model = model_.at(walked.size() - 1);
        EXPECT_EQ(flat(*last), model);
        at = last;
      }
    } while (recnos.size() == n);
    std::vector<uint32_t> want;
    for (const Flat& e : model_) want.push_back(e.second);
    EXPECT_EQ(walked, want) << "runs of " << n;
  }
  const NtxEntry positions[] = {{"K003", 0}, {"K003", 99999}, {"K0035", 5}, {"", 0},
                                {"\xFF\xFF\xFF\xFF", 1}, {"AB\xE9Z", 901}};
  for (const NtxEntry& at : positions) {
    std::vector<uint32_t> steps;
    std::optional<Flat> lastStep;
    // Stepping stops at 100 entries to match the run size asked of recnosAfter below.
    for (auto e = ix_->next(at); e && steps.size() < 100; e = ix_->next(*e)) {
      steps.push_back(e->recno);
      lastStep = flat(*e);
    }
    const auto last = ix_->recnosAfter(at, 100, recnos);
    EXPECT_EQ(recnos, steps) << at.key << '#' << at.recno;
    EXPECT_EQ(flat(last), lastStep) << at.key << '#' << at.recno;
  }
}

TEST(NtxSeekEmpty, EmptyIndexHasNothing) {
  TempDir dir;
  auto ix = buildAndOpen(dir / "e.ntx", 6, {});
  EXPECT_FALSE(ix->seek(""));
  EXPECT_FALSE(ix->seek("A"));
  EXPECT_FALSE(ix->first());
  EXPECT_FALSE(ix->last());
  EXPECT_FALSE(ix->next({"AAAAAA", 1}));
  EXPECT_FALSE(ix->prev({"AAAAAA", 1}));
  EXPECT_TRUE(ix->all().empty());
  // Starting non-empty shows that recnosAfter clears the vector rather than appending to it.
  std::vector<uint32_t> recnos{1};
  EXPECT_FALSE(ix->recnosAfter(std::nullopt, 5, recnos));
  EXPECT_TRUE(recnos.empty());
}

}  // namespace
}  // namespace pos::ntxtest
