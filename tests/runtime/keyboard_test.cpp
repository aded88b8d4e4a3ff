/*
 * Drives Keyboard over ScriptedKeys on a VirtualClock, so timed waits advance the fake clock
 * instead of sleeping, and each scripted key arrives at a set microsecond. The cases pin the order
 * keys are read in: put-back keys, then put keys, then typed ones. They also show that blocking
 * waits run bound-key handlers, while polls and any-key waits do not. Waits and polling loops for
 * which no key can ever come throw RtError instead of hanging.
 */
#include "platform/keys/keyboard.h"

#include <gtest/gtest.h>

#include "platform/runtime/error.h"

namespace pos {
namespace {

// The members are built in declaration order, so the clock exists before the script and the
// keyboard that are built from it.
struct KeyboardTest : ::testing::Test {
  VirtualClock clock;
  ScriptedKeys script{clock};
  Keyboard keys{script, clock};
};

TEST_F(KeyboardTest, TimedWaitRunsItsTimeWhenNoKeyComes) {
  EXPECT_FALSE(keys.wait(0.5));
  // The 0.5 s wait runs out on the virtual clock, so the clock reads 500000 microseconds
  // afterward.
  EXPECT_EQ(clock.nowUs(), 500'000);
}

TEST_F(KeyboardTest, KeyDuringAWaitEndsItEarlyAndIsConsumed) {
  script.type('x', 200'000);
  auto k = keys.wait(0.5);
  ASSERT_TRUE(k);
  EXPECT_EQ(*k, 'x');
  // The clock stops at the key's time, 200000, not at the end of the 0.5 s wait.
  EXPECT_EQ(clock.nowUs(), 200'000);
  EXPECT_EQ(keys.lastKey(), 'x');
  EXPECT_FALSE(keys.poll());
}

TEST_F(KeyboardTest, KeysPutInComeFirstInOrder) {
  script.type('b');
  keys.put("a");
  EXPECT_EQ(keys.wait(), 'a');
  EXPECT_EQ(keys.wait(), 'b');
}

// A key read and not used goes back before the keys still to come, typed
// ahead or put in.
TEST_F(KeyboardTest, AKeyPutBackIsReadFirstAgain) {
  script.type("23");
  keys.put('9');
  // The first key read is the put '9', which comes ahead of the typed '2'.
  const int first = keys.wait();
  keys.putBack(first);
  EXPECT_EQ(keys.wait(), '9');
  EXPECT_EQ(keys.wait(), '2');
  const int third = keys.wait();
  keys.putBack(third);
  EXPECT_EQ(keys.wait(), '3');
}

TEST_F(KeyboardTest, ClearDropsBufferedAndPendingKeys) {
  keys.put("ab");
  script.type('c');
  keys.clear();
  EXPECT_FALSE(keys.poll());
}

TEST_F(KeyboardTest, BoundKeyRunsItsHandlerInsideTheWaitAndWaitGoesOn) {
  std::vector<std::string> ran;
  keys.setDispatcher([&](const std::string& r, int k) { ran.push_back(r + ":" + std::to_string(k)); });
  keys.bind(key::AltF1, "P_CALC");
  script.type(key::AltF1);
  script.type(key::Enter);
  EXPECT_EQ(keys.wait(), key::Enter);
  ASSERT_EQ(ran.size(), 1u);
  // The handler gets the bound routine name and the key code joined by a colon, so key::AltF1
  // reaches it as -30.
  EXPECT_EQ(ran[0], "P_CALC:-30");
  keys.unbind(key::AltF1);
  script.type(key::AltF1);
  EXPECT_EQ(keys.wait(), key::AltF1);
}

TEST_F(KeyboardTest, OnlyWaitsRunHandlersPollsAndAnyKeyWaitsReturnTheBoundKey) {
  int ran = 0;
  keys.setDispatcher([&](const std::string&, int) { ++ran; });
  keys.bind(key::F6, "DAFHRG");
  keys.put(key::F6);
  EXPECT_EQ(keys.poll(), std::optional<int>(key::F6));
  EXPECT_EQ(keys.lastKey(), key::F6);
  script.type(key::F6, 100'000);
  EXPECT_EQ(keys.waitAnyKey(0.5), std::optional<int>(key::F6));
  EXPECT_EQ(ran, 0);
  // A wait of no time is still a wait: the handler runs, nothing is returned.
  keys.put(key::F6);
  EXPECT_EQ(keys.wait(0.0), std::nullopt);
  EXPECT_EQ(ran, 1);
}

TEST_F(KeyboardTest, APollingLoopFailsOnceNoKeyCanComeButNotBefore) {
  script.type('k', 300'000);
  // With the only key due later, pollForKey returns nothing but does not throw yet.
  EXPECT_EQ(keys.pollForKey(), std::nullopt);  // the key is still to come
  clock.advance(300'000);
  EXPECT_EQ(keys.pollForKey(), std::optional<int>('k'));
  keys.put('b');
  EXPECT_EQ(keys.pollForKey(), std::optional<int>('b'));
  // Now nothing is buffered and nothing is scripted, so no key can ever arrive and the loop
  // throws.
  EXPECT_THROW(keys.pollForKey(), RtError);
  EXPECT_EQ(keys.poll(), std::nullopt);  // a single poll just finds nothing
}

TEST_F(KeyboardTest, UnlimitedWaitOnAnEmptyScriptFailsInsteadOfHanging) {
  EXPECT_THROW(keys.wait(), RtError);
}

}  // namespace
}  // namespace pos
