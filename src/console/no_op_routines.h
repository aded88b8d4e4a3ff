#pragma once
// Routines that stand in for routines of other programs of the suite: they
// accept any arguments and do nothing.
namespace pos {

class Registry;

void registerNoOpRoutines(Registry& r);

}  // namespace pos
