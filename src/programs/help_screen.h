// The help screen: HELP.DOC in a box over the whole screen, until a key.
#pragma once

#include <cstdint>

#include "platform/short_string.h"

namespace tome {

// Where FindHelpFile found HELP.DOC; HelpFound (the status rows') says whether it did.
inline String80 HelpPath;

// Looks for HELP.DOC in "." and then along PATH.
void FindHelpFile();
// The colours of the help and info boxes; whether the display shows colours.
bool BoxColours(uint8_t& fore, uint8_t& back);
// The H and F1 commands.
void ShowHelp();

}  // namespace tome
