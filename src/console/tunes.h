#pragma once
// The four tunes: each a fixed list of tones played one after the other
// through the tone seam, with no gap and no key read (keys typed meanwhile
// wait for the next key read).
#include <span>
#include <string_view>

#include "platform/runtime/context.h"

namespace pos {

class Registry;

// Notes by the suite's names: R low octave, bare middle, T high; Rest is
// silence.
enum class Note { Rest, GR, AR, BR, C, D, E, F, G, A, B, CT };
double noteHz(Note n);

struct TuneTone {
  Note note;
  int ticks;
};

// PBBA, SLRM, AP or SOWE; empty for any other name.
std::span<const TuneTone> tuneScore(std::string_view name);
// Plays the tune of that name and returns when its last tone has ended.
void playTune(Context& ctx, std::string_view name);

void registerTuneRoutines(Registry& r);

}  // namespace pos
