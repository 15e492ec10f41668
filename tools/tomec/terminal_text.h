// Text as a terminal shows it, for reading any file or a pipe at once: every
// line as it stands, backspace overstrikes (as man writes into a pipe) as
// bold and underline, ANSI SGR colours as their nearest PC colours, tabs to
// every eighth column, other control bytes and bytes that are not UTF-8 in
// the notation less shows them in, lines folded at the screen's width; laid
// out as a book source, which the book compiler then compiles.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tomec/compiler.h"

namespace tome {

// How a character is shown.
struct TextLook {
  int8_t fg = -1;  // a PC colour, 0 to 15; -1 the terminal's own
  int8_t bg = -1;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool control = false;  // the notation of a control byte, as ^A or <E9>
  bool operator==(const TextLook&) const = default;
};

struct LookedChar {
  char32_t c = ' ';
  TextLook look;
};
using LookedLine = std::vector<LookedChar>;

// The nearest of the PC's sixteen colours to one of xterm's 256, and to a
// colour given by its red, green and blue (0 to 255).
uint8_t PcColourOfXterm(int index);
uint8_t NearestPcColour(int red, int green, int blue);

// Applies the parameters of one SGR sequence (ESC [ params m: "1;31",
// "38;5;208", "" for a reset) to look.
void ApplySgr(std::string_view params, TextLook& look);

// The lines of bytes as a terminal shows them, one for each line of input,
// unfolded; colours carry over from line to line as on a terminal.
std::vector<LookedLine> TerminalLines(std::string_view bytes);

inline constexpr std::size_t TextFoldWidth = 80;

struct TextSource {
  std::string source;        // a book source
  std::vector<int> origins;  // for each source line, the line of text it comes from
  int replaced = 0;          // characters code page 437 lacks, replaced
  std::string replacedSummary;
};

// A book of the text with the title given (cut to what the status row
// holds; none when empty): lines without colours are text lines, bold in the first highlight,
// underline in the third and control notation in the second; a line with
// colours is a row of cells in them.
TextSource TerminalTextToSource(std::string_view bytes, std::string_view title);

// Lays the text out and compiles it with options; every diagnostic names a
// line of the text. The info screen names name as the text's file. Unpacked,
// a book to be shown at once is made sooner; packing only makes room, which a
// large image has.
CompileOutcome CompileTerminalText(std::string_view bytes, std::string_view title,
                                   std::string_view name, const CompileOptions& options = {},
                                   bool packed = true);

}  // namespace tome
