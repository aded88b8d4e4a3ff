// The presentation rule's time part: while the program works, a change is
// shown at the first interrupt point 30 ms or more after the last frame, at
// once when long work starts, and an unchanged screen is never presented.
#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "platform/runtime/interrupt.h"
#include "platform/screen/display.h"
#include "platform/screen/presentation.h"
#include "platform/screen/screen.h"

namespace pos {
namespace {

class PacedDisplayTest : public ::testing::Test {
 protected:
  Settings settings;
  Screen screen{settings};
  VirtualClock clock;
  RecordingDisplay shown;
};

TEST_F(PacedDisplayTest, AChangeIsShownAtTheFirstTickThirtyMillisecondsAfterTheLastFrame) {
  PacedDisplay paced(shown, screen, clock);
  paced.present(screen);
  ASSERT_EQ(shown.frames.size(), 1u);
  screen.say(0, 0, "Please Wait");
  for (int i = 0; i < 29; ++i) {
    clock.advance(1000);
    workTick();
  }
  EXPECT_EQ(shown.frames.size(), 1u) << "a frame less than 30 ms after the last one";
  clock.advance(1000);
  workTick();
  ASSERT_EQ(shown.frames.size(), 2u);
  EXPECT_EQ(shown.frames.back().rows[0].substr(0, 11), "Please Wait");
}

TEST_F(PacedDisplayTest, AnUnchangedScreenIsNotPresentedAgain) {
  PacedDisplay paced(shown, screen, clock);
  screen.say(3, 3, "x");
  workTick();
  const uint64_t frames = paced.frames();
  for (int i = 0; i < 1000; ++i) {
    clock.advance(10000);
    workTick();
  }
  EXPECT_EQ(paced.frames(), frames);
}

TEST_F(PacedDisplayTest, TheFirstChangeAfterAQuietSpellIsShownAtOnce) {
  PacedDisplay paced(shown, screen, clock);
  paced.present(screen);
  clock.advance(500000);
  screen.say(1, 0, "row");
  workTick();
  ASSERT_EQ(shown.frames.size(), 2u);
  EXPECT_EQ(shown.frames.back().rows[1].substr(0, 3), "row");
}

TEST_F(PacedDisplayTest, LongWorkStartingShowsTheScreenAtOnce) {
  PacedDisplay paced(shown, screen, clock);
  paced.present(screen);
  screen.say(14, 23, " *** Indexing File : PETAKOD.dbf *** ");
  workStarts();  // no time has passed since the last frame
  ASSERT_EQ(shown.frames.size(), 2u);
  EXPECT_NE(shown.frames.back().rows[14].find("Indexing File"), std::string::npos);
}

TEST_F(PacedDisplayTest, ManyChangesWithinAFrameCostOneFrame) {
  PacedDisplay paced(shown, screen, clock);
  paced.present(screen);
  for (int i = 0; i < 300; ++i) {  // 300 changes over 90 ms
    screen.say(0, i % 80, "#");
    clock.advance(300);
    workTick();
  }
  EXPECT_LE(shown.frames.size(), 1u + 3u);
  EXPECT_GE(shown.frames.size(), 1u + 2u);
}

TEST_F(PacedDisplayTest, WithoutAnObserverTicksShowNothing) {
  {
    PacedDisplay paced(shown, screen, clock);
  }
  EXPECT_EQ(workObserver(), nullptr);
  screen.say(0, 0, "x");
  clock.advance(100000);
  workTick();
  workStarts();
  EXPECT_TRUE(shown.frames.empty());
}

}  // namespace
}  // namespace pos
