#pragma once
// Registers every routine of the console toolkit.
namespace pos {

class Registry;

void registerConsoleRoutines(Registry& r);

}  // namespace pos
