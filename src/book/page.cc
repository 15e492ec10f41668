#include "book/page.h"

#include <algorithm>
#include <array>

#include "app/colours.h"
#include "app/start_up.h"
#include "book/book_image.h"
#include "book/line_access.h"
#include "book/view_state.h"
#include "platform/text_screen.h"

namespace tome {

namespace {

constexpr uint8_t LeftMarker = 174;   // «
constexpr uint8_t RightMarker = 175;  // »

// One screen row being drawn; columns from 1, writes outside 1..80 are dropped.
struct RowCells {
  std::array<Cell, ScreenColumns + 1> cells;
  void Put(int col, uint8_t ch, uint8_t attr) {
    if (col >= 1 && col <= ScreenColumns) cells[col] = Cell{ch, attr};
  }
  void Fill(int from, int to, uint8_t ch, uint8_t attr) {
    for (int c = std::max(from, 1); c <= std::min(to, ScreenColumns); ++c) cells[c] = Cell{ch, attr};
  }
  void Store(int row) const {
    int at = (row - 1) * ScreenColumns;
    for (int c = 1; c <= ScreenColumns; ++c) StoreCell(at + c - 1, cells[c]);
  }
};

uint8_t HighlightFor(uint8_t code) {
  switch (code) {
    case 6:
      return Highlight6Attr;
    case 16:
      return Highlight16Attr;
    case 3:
      return Highlight3Attr;
    default:
      return NormalAttr;
  }
}

// Moves pos past "[X ... ]"; a program line without "]" hides nothing.
unsigned SkipProgramPrefix(unsigned pos) {
  for (unsigned p = pos + 2; StoreByte(p) != LineEnd; ++p) {
    if (StoreByte(p) == ']') return p + 1;
  }
  return pos;
}

struct LineDrawing {
  RowCells& row;
  bool marked;
  uint8_t base;
  uint8_t attr;
  bool packed;
  unsigned pos = 0;
  int col = 1;

  bool IsDictionaryByte(uint8_t b) const { return packed && !UnpackedLine && IsDictionaryCode(b); }

  // Width of a text byte in virtual columns.
  int TextWidth(uint8_t b) {
    if (IsColourCode(b)) {
      if (!marked) attr = HighlightFor(b);
      return 0;
    }
    if (b == 9) return 8;
    if (b == '~') return 0;
    if (IsDictionaryByte(b)) return static_cast<int>(DictionaryEntry(b - 127).size());
    return 1;
  }

  // A cut character: "»" when anything but the line end follows it.
  void Cut(bool followed) {
    if (followed) row.Put(ScreenColumns, RightMarker, attr);
  }

  void DrawCells() {
    while (StoreByte(pos) != LineEnd) {
      ReadCellRun(pos);
      if (col <= ScreenColumns) {
        int n = std::min<int>(RunCount, ScreenColumns + 1 - col);
        row.Fill(col, col + n - 1, RunChar, marked ? MarkAttr : RunAttr);
        col += n;
      }
    }
  }

  void DrawText() {
    for (uint8_t b; (b = StoreByte(pos)) != LineEnd; ++pos) {
      bool followed = StoreByte(pos + 1) != LineEnd;
      if (IsColourCode(b)) {
        if (!marked) attr = HighlightFor(b);
      } else if (b == 9) {
        if (col <= ScreenColumns) row.Fill(col, col + 7, ' ', attr);
        col += 8;
      } else if (IsDictionaryByte(b)) {
        std::string_view entry = DictionaryEntry(b - 127);
        int length = static_cast<int>(entry.size());
        for (int i = 0; i < length; ++i) {
          if (col > ScreenColumns) return Cut(i + 1 < length || followed);
          row.Put(col++, static_cast<uint8_t>(entry[i]), attr);
        }
      } else if (b == '~') {
        if (col > ScreenColumns) return Cut(followed);
      } else {
        if (col > ScreenColumns) return Cut(followed);
        row.Put(col++, b == 12 ? ' ' : b, attr);
      }
    }
  }
};

}  // namespace

void ShowLine(int line, int row) {
  RowCells cells;
  bool marked = MarkOn && MarkFirst <= line && line <= MarkLast;
  uint8_t base = marked ? MarkAttr : NormalAttr;
  LineDrawing d{cells, marked, base, base, PackedText()};
  if (line < 1 || line > LineCount) {
    cells.Fill(1, ScreenColumns, ' ', d.attr);
    return cells.Store(row);
  }
  d.pos = LineStart(static_cast<unsigned>(line));
  UnpackedLine = d.packed && StoreByte(d.pos) == 1;
  if (UnpackedLine) ++d.pos;
  ClassifyLine(d.pos);
  bool cellLine = IsCellLine;
  int margin = cellLine ? 0 : LeftMargin();
  if (cellLine) {
    ++d.pos;
  } else if (StoreByte(d.pos) == '-' && StoreByte(d.pos + 1) == 'C' && StoreByte(d.pos + 2) == '-') {
    d.pos += 3;
  } else if (StoreByte(d.pos) == '[' && StoreByte(d.pos + 1) == 'X') {
    d.pos = SkipProgramPrefix(d.pos);
  }

  bool visible = true;
  if (ColumnOffset == 0) {
    d.col = margin + 1;
  } else {
    int v = margin;
    while (StoreByte(d.pos) != LineEnd && v <= ColumnOffset) {
      if (cellLine) {
        ReadCellRun(d.pos);
        v += RunCount;
      } else {
        v += d.TextWidth(StoreByte(d.pos++));
      }
    }
    if (StoreByte(d.pos) == LineEnd && v <= ColumnOffset) {
      visible = false;
      d.col = 1;
    } else {
      d.col = v - ColumnOffset + 1;
      if (cellLine) {
        cells.Fill(1, d.col - 1, RunChar, marked ? MarkAttr : RunAttr);
      } else {
        cells.Fill(1, d.col - 1, ' ', base);
      }
    }
  }
  if (visible) {
    if (!cellLine) cells.Fill(1, static_cast<int>(MarginString.Length()), ' ', base);
    if (cellLine) {
      d.DrawCells();
    } else {
      d.DrawText();
    }
  }
  cells.Fill(std::min(d.col, ScreenColumns + 1), ScreenColumns, ' ', d.attr);
  if (ColumnOffset > 0) cells.Put(1, LeftMarker, d.attr);
  cells.Store(row);
}

void ShowPage() {
  for (int i = TopLine; i <= TopLine + ScreenRows - 3; ++i) ShowLine(i, i - TopLine + 2);
}

int LastVisibleLine() { return std::min(TopLine + ScreenRows - 3, LineCount); }

void ExtendMark() {
  if (!MarkOn || !MarkFollows) return;
  int e = LastVisibleLine();
  MarkFirst = std::min(e, MarkAnchor);
  MarkLast = std::max(e, MarkAnchor);
}

}  // namespace tome
