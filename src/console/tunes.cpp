// Each tune's score, one entry per tone, one phrase per line. A tick is
// 1/18.2 s: 4 ticks an eighth, 8 a quarter, 16 a half.
#include "console/tunes.h"

#include <iterator>

#include "console/sound_routines.h"
#include "platform/runtime/routines.h"

namespace pos {

namespace {

using enum Note;

// clang-format off
// PBBA: a lively tune in C, a pickup on G and A below.
constexpr TuneTone kPbba[] = {
    {GR, 4}, {AR, 4},
    {BR, 4}, {C, 4}, {D, 4}, {C, 4}, {E, 8}, {C, 8},
    {D, 4}, {E, 4}, {F, 4}, {E, 4}, {G, 8}, {E, 8},
    {A, 8}, {G, 4}, {F, 4}, {E, 8}, {D, 8},
    {E, 4}, {D, 4}, {C, 4}, {BR, 4}, {C, 16},
    {G, 4}, {G, 4}, {A, 4}, {G, 4}, {F, 8}, {E, 8},
    {D, 8}, {E, 8}, {F, 8}, {D, 8},
    {E, 4}, {F, 4}, {G, 4}, {F, 4}, {E, 8}, {D, 8},
    {C, 4}, {D, 4}, {E, 4}, {D, 4}, {G, 16},
    {A, 8}, {G, 4}, {A, 4}, {G, 8}, {E, 8},
    {F, 4}, {E, 4}, {D, 4}, {E, 4}, {C, 8}, {AR, 8},
    {GR, 4}, {AR, 4}, {BR, 4}, {C, 4}, {D, 16},
    {E, 4}, {D, 4}, {BR, 4}, {D, 4}, {C, 16},
};

// SLRM: a song with a breath (the rest) at its 17th tone.
constexpr TuneTone kSlrm[] = {
    {C, 4}, {E, 4}, {G, 8}, {G, 4}, {A, 4}, {G, 8},
    {E, 4}, {F, 4}, {G, 12}, {E, 4}, {D, 8},
    {C, 4}, {D, 2}, {E, 2}, {D, 8}, {BR, 16},
    {Rest, 4}, {C, 4}, {E, 4}, {G, 4}, {B, 8}, {A, 8},
    {CT, 24}, {B, 4}, {A, 4},
    {G, 4}, {F, 4}, {G, 2}, {A, 2}, {G, 4}, {F, 8}, {E, 8},
    {D, 4}, {E, 4}, {F, 4}, {G, 4}, {A, 4}, {G, 4}, {F, 4}, {E, 4},
    {E, 8}, {C, 16},
};

// AP: a running march in eighths.
constexpr TuneTone kAp[] = {
    {GR, 4}, {C, 4}, {E, 4}, {G, 4}, {E, 4}, {C, 4}, {D, 4}, {E, 4}, {F, 8},
    {E, 4}, {D, 4}, {C, 4}, {D, 4}, {E, 4}, {F, 4}, {G, 4}, {F, 4}, {E, 12},
    {D, 4}, {E, 4}, {F, 4}, {G, 4}, {F, 4}, {E, 4}, {D, 4}, {C, 4}, {BR, 4}, {C, 4}, {D, 4}, {E, 4}, {D, 16},
    {GR, 4}, {BR, 4}, {D, 4}, {F, 4}, {E, 4}, {D, 4}, {C, 4}, {BR, 4}, {C, 4}, {E, 4}, {G, 4}, {E, 4}, {F, 8}, {E, 8},
    {G, 4}, {F, 4}, {E, 4}, {D, 4}, {E, 4}, {F, 4}, {G, 4}, {F, 4}, {E, 4}, {D, 4}, {C, 4}, {D, 4}, {E, 24},
    {C, 4}, {D, 4}, {E, 4}, {C, 4}, {D, 4}, {E, 4}, {F, 4}, {D, 4}, {E, 4}, {F, 4}, {G, 4}, {E, 4}, {F, 8}, {D, 8},
    {G, 4}, {E, 4}, {C, 4}, {E, 4}, {G, 4}, {E, 4}, {C, 4}, {E, 4}, {F, 4}, {D, 4}, {BR, 4}, {D, 4}, {F, 4}, {D, 4}, {BR, 4}, {D, 4},
    {E, 4}, {C, 4}, {GR, 4}, {C, 4}, {E, 4}, {G, 4}, {F, 4}, {E, 4}, {D, 12},
    {G, 8}, {E, 8}, {F, 8}, {D, 4}, {BR, 16}, {C, 24},
};

// SOWE: a slow air rising to the high C.
constexpr TuneTone kSowe[] = {
    {E, 4}, {F, 4}, {G, 8}, {G, 8}, {A, 8},
    {G, 12}, {F, 4}, {E, 8}, {E, 8},
    {F, 12}, {G, 4}, {A, 8}, {G, 8},
    {E, 24}, {E, 8},
    {A, 12}, {B, 4}, {CT, 8}, {B, 8},
    {A, 12}, {A, 12}, {G, 8},
    {G, 24}, {A, 8},
    {A, 4}, {B, 4}, {CT, 24},
};
// clang-format on

struct NamedTune {
  std::string_view name;
  std::span<const TuneTone> score;
  const char* help;
};

constexpr NamedTune kTunes[] = {
    {"PBBA", kPbba, "PBBA(): plays a tune of 66 tones, about 21.5 s"},
    {"SLRM", kSlrm, "SLRM(): plays a tune of 42 tones, about 13.6 s"},
    {"AP", kAp, "AP(): plays a tune of 103 tones, about 28.8 s"},
    {"SOWE", kSowe, "SOWE(): plays a tune of 27 tones, about 14.1 s"},
};

}  // namespace

// By Note, from Rest; C is 523.23 Hz as the suite has it, not 523.25.
constexpr double kNoteHz[] = {0,      392.00, 440.00, 493.88, 523.23, 587.33,
                              659.26, 698.46, 783.99, 880.00, 987.77, 1046.50};
static_assert(std::size(kNoteHz) == size_t(Note::CT) + 1);

double noteHz(Note n) { return kNoteHz[size_t(n)]; }

std::span<const TuneTone> tuneScore(std::string_view name) {
  for (const auto& t : kTunes)
    if (t.name == name) return t.score;
  return {};
}

// Equal notes in a row stay separate tones, as the score has them.
void playTune(Context& ctx, std::string_view name) {
  for (const TuneTone& t : tuneScore(name)) playTone(ctx, noteHz(t.note), t.ticks);
}

void registerTuneRoutines(Registry& r) {
  for (const auto& t : kTunes) {
    r.add(
        t.name,
        [name = t.name](Context& c, const Args&) -> Value {
          playTune(c, name);
          return {};
        },
        t.help);
  }
}

}  // namespace pos
