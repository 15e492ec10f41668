// Finding a line by its number, telling its kind, reading the runs of a cell
// line, and turning a line into plain text. Lines are decoded straight from the
// image every time.
#pragma once

#include <cstdint>
#include <span>

#include "format/layout.h"
#include "platform/short_string.h"

namespace tome {

// Lines in the book, from the header at start.
inline int LineCount = 0;
// LeftMargin() blanks, put before every text line.
inline String80 MarginString;

// The store SelectStore made current: a classic image's first or second
// store, or a large image's whole text.
inline const uint8_t* CurrentStore = nullptr;
inline uint32_t CurrentStoreSize = 0;

// Kind of the line classified last.
inline bool EscCellLine = false;
inline bool NulCellLine = false;
inline bool IsCellLine = false;
// The text line being read is stored plain (first byte 1 in a packed book).
inline bool UnpackedLine = false;

// The cell run read last.
inline uint8_t RunAttr = 0;
inline uint8_t RunChar = 0;
inline uint8_t RunCount = 0;
inline uint8_t RunBytes = 0;

// Power-on: no book lines taken in, the first store, no line read.
void LineAccessInit();

// Positions are offsets into the current store. A position outside the store
// reads as a line end, so no line can lead a reader out of its store.
inline uint8_t StoreByte(unsigned pos);
// The current store from pos to its end, the bytes StoreByte reads: for
// scans that read many lines in one pass.
inline std::span<const uint8_t> StoreBytesFrom(unsigned pos);

unsigned SelectStore(unsigned line);
void SelectFirstStore();
void ClassifyLine(unsigned pos);
bool IsEscapePair(unsigned pos);
uint8_t ReadEscapedByte(unsigned& pos);
void ReadCellRun(unsigned& pos);
inline uint8_t PrintableChar(uint8_t c) {
  return c >= 32 ? c : ' ';
}
inline bool IsColourCode(uint8_t c) {
  return c == 3 || c == 4 || c == 5 || c == 6 || c == 16 || c == 17;
}
inline bool IsDictionaryCode(uint8_t c) {
  return c >= 127 && c <= 254;
}
// Position of line's first byte in its store (selecting that store).
unsigned LineStart(unsigned line);
void GetLineText(unsigned line, String255& s, bool keepCodes);
void ClearLineKinds();

}  // namespace tome

#include "book/book_image.h"

namespace tome {
inline uint8_t StoreByte(unsigned pos) {
  return pos < CurrentStoreSize ? CurrentStore[pos] : LineEnd;
}
inline std::span<const uint8_t> StoreBytesFrom(unsigned pos) {
  if (pos >= CurrentStoreSize) return {};
  return {CurrentStore + pos, CurrentStoreSize - pos};
}
}  // namespace tome
