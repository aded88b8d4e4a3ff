#pragma once
// Exercise routines of `toolkit call`, one per console facility, named apart
// from the suite's routines (TK_...). Each returns a text that says what
// came out, for the command to print.
namespace pos {

class Registry;

void registerToolkitExercises(Registry& r);

}  // namespace pos
