// Printing a span of the book (key P) on a Hewlett-Packard laser (PCL) or an
// Epson dot-matrix (ESC/P) compatible printer: page headers with the page
// number, style codes as printer commands, page breaks by line count and by
// marks in the text.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/short_string.h"

namespace tome {

// The printer type of the current command.
inline bool HPLaser = false;
// Lines per page, 13..199 once accepted; 66 at the start of every command.
inline int16_t PageLength = 66;
inline uint16_t PageNo = 1;
// Box-drawing characters as "-", "|" and "+"; the answer carries over.
inline bool AltLineDraw = false;
// The last answer to "Continue with next page", the next one's default.
inline bool ContinueAnswer = true;

// Bold on and off, italic on and off, underline on and off, page length template.
inline std::array<ShortString<7>, 7> PrinterCodes;

// The printing state the reader starts with: line drawing characters as they
// are, "Continue with next page" answered yes.
void InitOutput();
// Power-on: as InitOutput, and no printer type, page or code chosen yet.
void PrintingInit();
void PrintText();
// PageLength := 66 and the codes of the printer type.
void PrinterSetup();
// The page number ending in column 73, a full stop, then five empty lines.
void PrintHeader();
void ShowPrinting();
// Sends one character of book line `line` through the printer's translation.
void PrintChar(uint8_t c, unsigned line);
void SendPrinterCode(std::string_view s);

}  // namespace tome
