#include "book/page.h"

#include <algorithm>
#include <array>

#include "book/book_image.h"
#include "book/line_access.h"
#include "book/links.h"
#include "book/view_state.h"
#include "platform/text_screen.h"
#include "screen/adapter.h"
#include "screen/attributes.h"

namespace tome {

namespace {

// The screen row being drawn, written in place; columns from 1, writes outside 1..80 dropped.
struct RowCells {
  Cell* cells;  // cells[0] is column 1
  void Put(int col, uint8_t ch, uint8_t attr) {
    if (col >= 1 && col <= ScreenColumns) cells[col - 1] = Cell{ch, attr};
  }
  void Fill(int from, int to, uint8_t ch, uint8_t attr) {
    for (int c = std::max(from, 1); c <= std::min(to, ScreenColumns); ++c)
      cells[c - 1] = Cell{ch, attr};
  }
};

// What a byte of a text line does.
enum class ByteKind : uint8_t { Character, Colour, Tab, Tilde, FormFeed, Entry, End };
using ByteKindTable = std::array<ByteKind, 256>;

// The empty table makes each byte a Character, the enumerator with value 0; the codes are then set
// over it.
constexpr ByteKindTable MakeByteKinds(bool dictionaryCodes) {
  ByteKindTable k{};
  for (uint8_t c : {3, 4, 5, 6, 16, 17}) k[c] = ByteKind::Colour;
  k[9] = ByteKind::Tab;
  k['~'] = ByteKind::Tilde;
  k[12] = ByteKind::FormFeed;
  k[LineEnd] = ByteKind::End;
  if (dictionaryCodes) {
    for (int c = 127; c <= 254; ++c) k[c] = ByteKind::Entry;
  }
  return k;
}
// For lines whose bytes 127..254 are dictionary codes, and for the others.
constexpr ByteKindTable PackedKinds = MakeByteKinds(true);
constexpr ByteKindTable PlainKinds = MakeByteKinds(false);

// Codes 4, 5 and 17 also count as colour codes and return to the normal colour.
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
  const ByteKindTable* kinds = &PlainKinds;

  // Width of a text byte in virtual columns.
  int TextWidth(uint8_t b) {
    switch ((*kinds)[b]) {
      case ByteKind::Colour:
        // Colour codes left of the view still take effect, so text at the edge has the colour set
        // before it; a marked line keeps the mark's colour.
        if (!marked) attr = HighlightFor(b);
        return 0;
      case ByteKind::Tab:
        return 8;
      case ByteKind::Tilde:
        return 0;
      case ByteKind::Entry:
        return static_cast<int>(DictionaryEntry(b - 127).size());
      default:
        return 1;
    }
  }

  // A character or cell that falls past column 80 is hidden: "»" says so.
  void Cut() { row.Put(ScreenColumns, RightMarker, attr); }

  // Past column 80 only the first cell hidden is looked for.
  void DrawCells() {
    while (StoreByte(pos) != LineEnd) {
      ReadCellRun(pos);
      if (RunCount == 0) continue;
      if (col > ScreenColumns) return Cut();
      int n = std::min<int>(RunCount, ScreenColumns + 1 - col);
      row.Fill(col, col + n - 1, RunChar, marked ? MarkAttr : RunAttr);
      col += n;
      if (n < RunCount) return Cut();
    }
  }

  void DrawText() {
    for (;; ++pos) {
      uint8_t b = StoreByte(pos);
      ByteKind kind = (*kinds)[b];
      switch (kind) {
        case ByteKind::End:
          return;
        case ByteKind::Entry:
          if (!DrawEntry(DictionaryEntry(b - 127))) return;
          break;
        case ByteKind::Colour:
          if (!marked) attr = HighlightFor(b);
          break;
        // Blanks of a tab past column 80 hide nothing to show.
        case ByteKind::Tab:
          if (col <= ScreenColumns) row.Fill(col, col + 7, ' ', attr);
          col += 8;
          break;
        case ByteKind::Tilde:
          break;
        case ByteKind::FormFeed:
        case ByteKind::Character:
          if (col > ScreenColumns) return Cut();
          row.cells[col++ - 1] = Cell{kind == ByteKind::FormFeed ? uint8_t(' ') : b, attr};
          break;
      }
    }
  }

  // Draws a dictionary entry; false when it cut the line.
  bool DrawEntry(std::string_view entry) {
    for (char ch : entry) {
      if (col > ScreenColumns) {
        Cut();
        return false;
      }
      row.cells[col++ - 1] = Cell{static_cast<uint8_t>(ch), attr};
    }
    return true;
  }
};

}  // namespace

void ShowLine(int line, int row) {
  if (row < 1 || row > MaxScreenRows) return;
  RowCells cells{&TextScreen[(row - 1) * ScreenColumns]};
  bool marked = MarkOn && MarkFirst <= line && line <= MarkLast;
  uint8_t base = marked ? MarkAttr : NormalAttr;
  LineDrawing d{cells, marked, base, base, PackedText()};
  if (line < 1 || line > LineCount) {
    cells.Fill(1, ScreenColumns, ' ', d.attr);
    return NoteRowLinks(line, row);
  }
  d.pos = LineStart(static_cast<unsigned>(line));
  UnpackedLine = d.packed && StoreByte(d.pos) == 1;
  if (UnpackedLine) ++d.pos;
  if (d.packed && !UnpackedLine) d.kinds = &PackedKinds;
  ClassifyLine(d.pos);
  bool cellLine = IsCellLine;
  int margin = cellLine ? 0 : LeftMargin();
  if (cellLine) {
    ++d.pos;
  } else if (StoreByte(d.pos) == '-' && StoreByte(d.pos + 1) == 'C' &&
             StoreByte(d.pos + 2) == '-') {
    d.pos += 3;
  } else if (StoreByte(d.pos) == '[' && StoreByte(d.pos + 1) == 'X') {
    d.pos = SkipProgramPrefix(d.pos);
  }

  bool visible = true;
  // The dictionary entry that straddles the left edge, when one does.
  std::string_view straddling;
  if (ColumnOffset == 0) {
    d.col = margin + 1;
  } else {
    int v = margin;
    while (StoreByte(d.pos) != LineEnd && v <= ColumnOffset) {
      if (cellLine) {
        ReadCellRun(d.pos);
        v += RunCount;
      } else {
        uint8_t b = StoreByte(d.pos++);
        v += d.TextWidth(b);
        straddling =
            (*d.kinds)[b] == ByteKind::Entry ? DictionaryEntry(b - 127) : std::string_view();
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
    // What of the entry reaches into the view shows, as its letters would unpacked.
    int reaching = std::min<int>(d.col - 1, static_cast<int>(straddling.size()));
    for (int i = 0; i < reaching; ++i) {
      cells.Put(d.col - reaching + i,
                static_cast<uint8_t>(straddling[straddling.size() - reaching + i]), d.attr);
    }
    // A run or entry that reaches into the view and on past column 80.
    if (d.col > ScreenColumns + 1 && (cellLine || !straddling.empty())) d.Cut();
    if (cellLine) {
      d.DrawCells();
    } else {
      d.DrawText();
    }
  }
  cells.Fill(std::min(d.col, ScreenColumns + 1), ScreenColumns, ' ', d.attr);
  if (ColumnOffset > 0) cells.Put(1, LeftMarker, d.attr);
  NoteRowLinks(line, row);
  if (LineShownHook) LineShownHook(line, row);
}

void ShowPage() {
  // Rows beyond the end of the book are drawn too; ShowLine fills them with blanks.
  for (int i = TopLine; i <= TopLine + ScreenRows - 3; ++i) ShowLine(i, i - TopLine + 2);
}

int LastVisibleLine() {
  return std::min(TopLine + ScreenRows - 3, LineCount);
}

void ExtendMark() {
  if (!MarkOn || !MarkFollows) return;
  int e = LastVisibleLine();
  // The block can lie on either side of the anchor: with anchor 30, a view ending at 20 marks
  // 20..30, one ending at 40 marks 30..40.
  MarkFirst = std::min(e, MarkAnchor);
  MarkLast = std::max(e, MarkAnchor);
}

}  // namespace tome
