// The main loop of the page view: one key, one command, until the reader quits.
#pragma once

namespace tome {

void CommandLoop();
// Alt+C: the next colour scheme, on colour displays.
void NextColourScheme();
// Esc in a book without a contents menu; a yes ends the process.
void QuitQuestion();

}  // namespace tome
