/*
 * Plays each of the four tunes through the toolkit fixture and checks what the tone device
 * recorded: the tone count, total ticks, pitches, duration set, the one rest, the first and last
 * tones, and that the fixture clock moved by exactly the played time. Durations are recovered by
 * mapping each recorded millisecond value back to the tick count that yields it, using msOf at a
 * fixed pitch. A second test compares every tone after the first against normalizeTone applied to
 * the tune's score. A third checks that keys typed during a tune wait in order for the next key
 * read.
 */
#include "console/tunes.h"

#include <map>
#include <set>
#include <sstream>

#include "support/toolkit_fixture.h"

namespace pos::testing {
namespace {

// Whole hertz of each note name, as the tone rules sound them.
const std::map<std::string, int> kHz = {{"GR", 392}, {"AR", 440}, {"BR", 493}, {"C", 523},
                                        {"D", 587},  {"E", 659},  {"F", 698},  {"G", 783},
                                        {"A", 880},  {"B", 987},  {"CT", 1046}};

// The test relies on a tone's milliseconds not depending on its pitch, so 440 only fills the pitch
// slot and msOf(4) is the length every 4-tick tone must have.
int msOf(int ticks) { return normalizeTone(440, ticks).ms; }

// Splits a space-separated list of note names into their whole-hertz set; kHz.at throws on a name
// missing from the table.
std::set<int> hzOf(const std::string& names) {
  std::set<int> s;
  std::istringstream in(names);
  for (std::string n; in >> n;) s.insert(kHz.at(n));
  return s;
}

class TunesTest : public ToolkitFixture {};

TEST_F(TunesTest, EachTuneHasItsCountsNotesDurationsEndsAndLength) {
  struct Row {
    const char* name;
    size_t tones;
    int ticks;
    const char* notes;
    std::set<int> durations;
    std::pair<const char*, int> first, last;
    int restAt;        // 1-based position of the one rest, 0 for none
    int twoTickTones;  // how many tones of 2 ticks
  } rows[] = {
      {"PBBA", 66, 392, "GR AR BR C D E F G A", {4, 8, 16}, {"GR", 4}, {"C", 16}, 0, 0},
      {"SLRM", 42, 248, "BR C D E F G A B CT", {2, 4, 8, 12, 16, 24}, {"C", 4}, {"C", 16}, 17, 4},
      {"AP", 103, 524, "GR BR C D E F G", {4, 8, 12, 16, 24}, {"GR", 4}, {"C", 24}, 0, 0},
      {"SOWE", 27, 256, "E F G A B CT", {4, 8, 12, 24}, {"E", 4}, {"CT", 24}, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    tone.played.clear();
    const int64_t start = clock.nowUs();
    routines.call(ctx, r.name, {});
    const auto& played = tone.played;
    ASSERT_EQ(played.size(), r.tones);
    std::map<int, int> ticksOfMs;
    // The map goes from milliseconds back to ticks, so each row's durations must give distinct
    // millisecond values, or a later duration overwrites an earlier one.
    for (int t : r.durations) ticksOfMs[msOf(t)] = t;
    int ticks = 0, twos = 0;
    int64_t ms = 0;
    std::set<int> hz, durations;
    for (size_t i = 0; i < played.size(); ++i) {
      ASSERT_TRUE(ticksOfMs.count(played[i].ms))
          << "tone " << i + 1 << ": " << played[i].ms << " ms";
      const int t = ticksOfMs[played[i].ms];
      ticks += t, ms += played[i].ms;
      durations.insert(t);
      twos += t == 2;
      // Hertz 0 marks a rest, and a rest anywhere but restAt fails; for example, SLRM's only rest
      // must be tone 17.
      if (played[i].hz == 0) {
        EXPECT_EQ(int(i) + 1, r.restAt) << "a rest at tone " << i + 1;
      } else {
        hz.insert(played[i].hz);
      }
    }
    if (r.restAt) {
      EXPECT_EQ(played[size_t(r.restAt - 1)], (Tone{0, msOf(4)}));
    }
    // For example, PBBA's 66 tones must add up to 392 ticks.
    EXPECT_EQ(ticks, r.ticks);
    EXPECT_EQ(hz, hzOf(r.notes));
    EXPECT_EQ(durations, r.durations);
    EXPECT_EQ(twos, r.twoTickTones);
    EXPECT_EQ(played.front(), (Tone{kHz.at(r.first.first), msOf(r.first.second)}));
    EXPECT_EQ(played.back(), (Tone{kHz.at(r.last.first), msOf(r.last.second)}));
    // No gaps: the tune lasts the sum of its whole milliseconds.
    EXPECT_EQ(clock.nowUs() - start, ms * 1000);
  }
}

TEST_F(TunesTest, EqualNotesInARowStayTwoTonesAndCIsItsOwnPitch) {
  // noteHz keeps C's fraction, while kHz rounds it to 523.
  EXPECT_DOUBLE_EQ(noteHz(Note::C), 523.23);
  size_t repeats = 0;
  for (const char* name : {"PBBA", "SLRM", "AP", "SOWE"}) {
    const auto score = tuneScore(name);
    tone.played.clear();
    routines.call(ctx, name, {});
    ASSERT_EQ(tone.played.size(), score.size());
    // Starts at 1 so each tone has a predecessor to compare notes with; the first tone is checked
    // in the previous test through played.front().
    for (size_t i = 1; i < score.size(); ++i) {
      EXPECT_EQ(tone.played[i], normalizeTone(noteHz(score[i].note), score[i].ticks));
      // A repeat is two equal notes in a row; because the played size equals the score size, each
      // repeat was sounded as its own tone and not merged.
      repeats += score[i].note == score[i - 1].note;
    }
  }
  EXPECT_GT(repeats, 0u);  // the scores do repeat notes, and each stays a tone
}

TEST_F(TunesTest, KeysTypedDuringATuneWaitForTheNextKeyRead) {
  // Both keys are scheduled in fixture time, at 1 s and 5 s, before the tune is called.
  script.type('x', 1'000'000);
  script.type(key::Enter, 5'000'000);
  routines.call(ctx, "SOWE", {});
  EXPECT_EQ(tone.played.size(), 27u);  // played to the end: no key cut it short
  // Both keys come back afterwards, in the order they were typed.
  EXPECT_EQ(keys.wait(), 'x');
  EXPECT_EQ(keys.wait(), key::Enter);
}

}  // namespace
}  // namespace pos::testing
