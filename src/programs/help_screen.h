// The help screen: HELP.DOC, or the help text the reader carries, in a box
// over the whole screen, scrolled by the arrow and paging keys when it is
// longer than the box, until another key.
#pragma once

#include <cstdint>

#include "platform/short_string.h"

namespace tome {

// Where FindHelpFile found HELP.DOC; empty when the help is the text the
// reader carries. HelpFound (the status rows') says whether there is help.
inline String80 HelpPath;
void HelpScreenInit();

// Looks for HELP.DOC in ".", along PATH and in the share folder of an
// installed reader; else the help is the text the reader carries, if any.
void FindHelpFile();
// The colours of the help and info boxes; whether the display shows colours.
bool BoxColours(uint8_t& fore, uint8_t& back);
// The H and F1 commands.
void ShowHelp();

}  // namespace tome
