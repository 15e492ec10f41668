/*
 * Turns a line number into a position in the book image and decodes the line from there, as runs
 * of cells or as text. LineStart selects the store and gives the position; ClassifyLine then sets
 * the line's kind, which tells ReadCellRun whether runs carry an attribute. Store, kind and last
 * run are shared globals, so a position is good only while its store stays selected.
 */
#include "book/line_access.h"

#include <algorithm>

#include "format/cell_escape.h"
#include "screen/attributes.h"

namespace tome {

unsigned SelectStore(unsigned line) {
  if (IsLargeBook()) {
    CurrentStore = LargeBook.text;
    CurrentStoreSize = LargeBook.textSize;
  } else {
    CurrentStore = line <= FirstStoreLines() ? FirstTextStore.data() : SecondTextStore.data();
    CurrentStoreSize = StoreSize;
  }
  return line;
}

void SelectFirstStore() {
  SelectStore(1);
  // When the first store holds no lines, SelectStore(1) picks the second, so the pointer is set
  // again here.
  if (!IsLargeBook()) CurrentStore = FirstTextStore.data();
}

void ClassifyLine(unsigned pos) {
  uint8_t b = StoreByte(pos);
  EscCellLine = b == 27;
  NulCellLine = b == 0;
  IsCellLine = EscCellLine || NulCellLine;
}

void ClearLineKinds() {
  EscCellLine = NulCellLine = IsCellLine = false;
}

bool IsEscapePair(unsigned pos) {
  return StoreByte(pos) == 0 && StoreByte(pos + 1) == 0;
}

uint8_t ReadEscapedByte(unsigned& pos) {
  uint8_t digit = StoreByte(pos + 2);
  // An escape cut by the line end must not step over it.
  if (digit == LineEnd) {
    pos += 2;
    RunBytes += 2;
    return 0;
  }
  pos += 3;
  RunBytes += 3;
  return EscapedByte(digit);
}

namespace {

uint8_t ReadRunByte(unsigned& pos) {
  if (IsEscapePair(pos)) return ReadEscapedByte(pos);
  uint8_t b = StoreByte(pos);
  ++pos;
  ++RunBytes;
  return b;
}

}  // namespace

// Reads attribute (ESC lines only), character and count, each a plain byte or an escape: 7, 65, 5
// on an ESC line is five cells of character 65, with RunBytes 3. Called at a line end it resets
// RunBytes alone and RunCount keeps its old value, so callers test for LineEnd first.
void ReadCellRun(unsigned& pos) {
  RunBytes = 0;
  if (StoreByte(pos) == LineEnd) return;
  RunAttr = EscCellLine ? ReadRunByte(pos) : NormalAttr;
  // A run cut short by the line end fills no cells.
  if (StoreByte(pos) == LineEnd) {
    RunCount = 0;
    return;
  }
  RunChar = ReadRunByte(pos);
  if (StoreByte(pos) == LineEnd) {
    RunCount = 0;
    return;
  }
  RunCount = ReadRunByte(pos);
}

unsigned LineStart(unsigned line) {
  SelectStore(line);
  // Capped so that a huge unsigned line does not turn negative in the cast.
  return LineIndex(static_cast<int>(std::min<unsigned>(line, INT32_MAX)));
}

void GetLineText(unsigned line, String255& s, bool keepCodes) {
  s.Clear();
  if (line > static_cast<unsigned>(LineCount) || line == 0) return;
  unsigned pos = LineStart(line);
  ClassifyLine(pos);
  if (IsCellLine) {
    ++pos;
    while (StoreByte(pos) != LineEnd && !s.Full()) {
      ReadCellRun(pos);
      s.Append(PrintableChar(RunChar), RunCount);
    }
    return;
  }
  bool packed = PackedText();
  UnpackedLine = packed && StoreByte(pos) == 1;
  if (UnpackedLine) ++pos;
  for (uint8_t c; (c = StoreByte(pos)) != LineEnd && !s.Full(); ++pos) {
    if (c == 9) {
      s.Append(' ', 8);
    } else if (packed && !UnpackedLine && IsDictionaryCode(c)) {
      // Codes start at 127 and entries at 0, so byte 130 appends entry 3.
      s.Append(DictionaryEntry(c - 127));
    } else if (keepCodes || !IsColourCode(c)) {
      s.Push(c);
    }
  }
}

// With size 0 StoreByte answers LineEnd for every position, so the null CurrentStore is not read
// through before a store is selected.
void LineAccessInit() {
  LineCount = 0;
  MarginString.Clear();
  CurrentStore = nullptr;
  CurrentStoreSize = 0;
  EscCellLine = NulCellLine = IsCellLine = UnpackedLine = false;
  RunAttr = RunChar = RunCount = RunBytes = 0;
}

}  // namespace tome
