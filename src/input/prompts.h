// Writing on the bottom row and the screens: text at the cursor, centred text,
// messages to acknowledge, single-key questions and one line of text input.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/short_string.h"

namespace tome {

// The key that ended the last text prompt, range choice or contents menu; 27 = cancelled.
inline uint8_t PromptKey = 0;
// The upper-cased answer of the last single-key question.
inline uint8_t ChoiceKey = 0;
void PromptsInit();

// At the cursor in ConsoleAttr; the cursor ends just after the text.
void FastWriteHere(std::string_view s);

// msg on the bottom row until a key is pressed; then the status rows again.
void PressAnyKey(std::string_view msg);
// question ? (Y/N) with answer as the default; Enter keeps it.
void AskYesNo(std::string_view question, bool& answer);
// One line of text input on the bottom row, in a field of 37 columns holding
// def, which takes up to capacity characters (0: 37) and scrolls sideways
// when they are more; sets PromptKey. After Esc the result is def.
String255 AskLine(std::string_view prompt, std::string_view def, int capacity = 0);

// A single-key question: text written from column 1 of the bottom row in
// PromptAttr, ending with its default letter and a blank, the cursor on that
// letter. Waits for an ordinary key (upper-cased) that is in accepted, stores
// it in ChoiceKey and returns it, the cursor hidden again.
uint8_t AskChoice(std::string_view text, std::string_view accepted);

}  // namespace tome
