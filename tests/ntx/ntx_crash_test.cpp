// A process that dies in the middle of a change must leave a tree that reads
// as it was before the change or as it is after it: new pages are written
// before anything points at them.
#include <set>

#include "counting_file.h"
#include "ntx_test_support.h"

namespace pos::ntxtest {
namespace {

std::string snapshot(const std::string& path) {
  auto f = openFile(path);
  std::string s(f->size(), '\0');
  f->readAt(0, s.data(), s.size());
  return s;
}

void restore(const std::string& path, const std::string& bytes) {
  auto f = openFile(path);
  f->truncate(0);
  f->writeAt(0, bytes.data(), bytes.size());
}

TEST(NtxCrash, EveryWriteOfEveryChangeLeavesOldOrNewTree) {
  TempDir dir;
  const std::string path = dir / "crash.ntx";
  // Two keys a page: splits, borrowing and merging all the time.
  auto pool = randomEntries(60, 250, 20, 13);
  std::multiset<Flat> model;
  for (size_t i = 0; i < 20; ++i) model.insert(flat(pool[i]));
  { buildAndOpen(path, 250, {pool.begin(), pool.begin() + 20}); }

  struct Change {
    NtxEntry e;
    bool insert;
  };
  std::vector<Change> changes;
  for (size_t i = 20; i < 60; ++i) changes.push_back({pool[i], true});
  for (size_t i = 0; i < 60; i += 2) changes.push_back({pool[i], false});

  int crashes = 0;
  for (const Change& c : changes) {
    const std::string before = snapshot(path);
    const std::vector<Flat> oldTree(model.begin(), model.end());
    if (c.insert)
      model.insert(flat(c.e));
    else
      model.erase(model.find(flat(c.e)));
    const std::vector<Flat> newTree(model.begin(), model.end());

    for (int k = 1;; ++k) {
      restore(path, before);
      auto calls = std::make_shared<FileCalls>();
      calls->crashAtWrite = k;
      auto ix = NtxIndex::open(std::make_unique<CountingFile>(openFile(path), calls));
      try {
        if (c.insert)
          ix->insert(c.e);
        else
          ix->remove(c.e);
        break;  // fewer than k writes: the change is complete
      } catch (const std::runtime_error&) {
        ++crashes;
      }
      auto after = NtxIndex::open(openFile(path));
      std::vector<Flat> seen = flat(after->all());
      EXPECT_TRUE(seen == oldTree || seen == newTree) << "write " << k;
      EXPECT_EQ(checkNtxStructure(after->file(), nullptr), std::vector<std::string>{})
          << "write " << k;
    }
    ASSERT_EQ(flat(NtxIndex::open(openFile(path))->all()), newTree);
  }
  EXPECT_GT(crashes, 100);
}

}  // namespace
}  // namespace pos::ntxtest
