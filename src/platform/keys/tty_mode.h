#pragma once
// The input mode of the terminal the keys come from. There is one per
// process, kept in static storage, because the signal handlers of the
// terminal renderer must be able to put it back.
//
// Raw input: no echo, no line editing, no XON/XOFF flow control (Ctrl+S and
// Ctrl+Q are keys) and CR left as CR, so Enter reads as 13. Ctrl+C is
// SIGINT, as outside the program, in every wait and during long work alike;
// Ctrl+Z and Ctrl+Backslash send no signal and arrive as keys 26 and 28.
namespace pos::tty {

// Saves the mode of fd (the first time only) and switches it to raw input.
// False when fd is not a terminal; nothing changes then.
bool enterRaw(int fd);
// Puts the saved mode back; does nothing when raw mode was never entered.
// Async-signal-safe.
void leaveRaw() noexcept;
// Switches back to raw input after leaveRaw(), e.g. when the program is
// continued after a stop. Async-signal-safe.
void resumeRaw() noexcept;
bool isRaw() noexcept;

}  // namespace pos::tty
