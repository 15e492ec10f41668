// Keys from the terminal, as curses reads them, turned into PC keys in the key buffer.
#pragma once

namespace tome {

// Sets the current curses screen up for key decoding: raw input with CR kept
// apart from LF, keypad on, a short escape delay, and the sequences of the key
// table, and no others, bound to codes of ours. Curses writes the terminal's
// start-up sequences (alternate screen, keypad mode) at this point.
void SetUpKeys();
// Puts the terminal back into keypad mode after the session was left.
void ResumeKeys();
// Queues every key that curses holds or the terminal has already sent. Waits
// only for the rest of an escape sequence under way.
void DrainKeys();

}  // namespace tome
