// The one-line field in which the user types a file name, a page length or a
// search text, and two string helpers. All its output goes through the console
// at the cursor, in ConsoleAttr.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/short_string.h"

namespace tome {

// Typed characters are inserted (else they overwrite); kept from one field to the next.
inline bool InsertMode = true;
void LineEditorInit();

// Edits a field of maxLen columns at (x, y) holding initial. It takes up to
// capacity characters (0: as many as it has columns); a text longer than the
// field scrolls sideways in it, « or » standing at an end where text is
// hidden. Returns the text; key is the key that ended editing: 13, 27, or
// Up/Down with ExtendedKey set. A typed character that no field can take
// rings the bell.
String255 EditLine(uint8_t x, uint8_t y, int maxLen, std::string_view initial, uint8_t& key,
                   int capacity = 0);
// prompt at (x, y), then the field right after it in its own colours; s is
// the initial text and receives the result.
void PromptEdit(uint8_t x, uint8_t y, uint8_t maxLen, std::string_view prompt, String255& s,
                uint8_t& key, int capacity = 0);
// Draws the prompt and field being edited again on row y, the cursor where it
// was; for a screen redrawn while PromptEdit waits.
void RedrawPromptEdit(uint8_t y);
// Console text at (x, y); the cursor ends after it.
void WriteXY(uint8_t x, uint8_t y, std::string_view s);
// a..z to A..Z, every other byte unchanged.
String255 UpCaseStr(std::string_view s);

}  // namespace tome
