#include "platform/terminal/frame.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/video_bios.h"

namespace tome {

namespace {

// The cell beyond the BIOS's rows and columns, on a terminal larger than the screen.
constexpr Cell Outside{' ', 0x00};

// DECSCUSR parameters for the terminfo capability Ss.
constexpr int BlinkingBlock = 1;
constexpr int BlinkingUnderline = 3;
constexpr int TerminalDefaultShape = 0;

// A cursor that fills half its cell or more is a block; the usual one is the bottom lines.
int CursorStyle(const VideoBiosState& bios) {
  int cellHeight = bios.adapter.videoMode == 7 ? 14 : 8;
  int scanLines = bios.cursorBottom - bios.cursorTop + 1;
  return scanLines * 2 >= cellHeight ? BlinkingBlock : BlinkingUnderline;
}

// Lines of at most `width` characters, broken at spaces where the words allow.
std::vector<std::string_view> WrapWords(std::string_view text, int width) {
  std::vector<std::string_view> lines;
  std::size_t limit = static_cast<std::size_t>(std::max(width, 1));
  while (!text.empty()) {
    std::size_t cut = text.size() <= limit ? text.size() : text.rfind(' ', limit);
    if (cut == 0 || cut == std::string_view::npos) cut = std::min(limit, text.size());
    lines.push_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return lines;
}

// Rows top..bottom of a row-major vector move `count` rows, as the terminal's rows do.
template <typename T>
void MoveRows(std::vector<T>& rows, int width, int top, int bottom, int count, bool insertAtTop) {
  auto rowStart = [&](int row) { return rows.begin() + row * width; };
  if (insertAtTop) {
    std::move_backward(rowStart(top), rowStart(bottom + 1 - count), rowStart(bottom + 1));
  } else {
    std::move(rowStart(top + count), rowStart(bottom + 1), rowStart(top));
  }
}

std::size_t Utf8Length(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}

}  // namespace

Frame::Frame(TerminfoStrings strings) : writer_(std::move(strings)) {
  for (int ch = 0; ch < 256; ++ch) glyphs_[ch] = Cp437ToUnicode(static_cast<uint8_t>(ch));
}

void Frame::Forget(int columns, int lines) {
  columns_ = columns;
  lines_ = lines;
  std::size_t cells = static_cast<std::size_t>(columns) * lines;
  shown_.assign(cells, std::nullopt);
  target_.assign(cells, Shown{});
  sources_.assign(cells, Cell{});
  settled_.assign(static_cast<std::size_t>(lines), false);
  cleared_ = false;
  scrolls_.clear();
  writer_.SetSize(columns, lines);
}

void Frame::Resume() {
  writer_.ForgetEverything();
  writer_.Append(strings().enterScreen);
  // Whatever region the other program left, scrolling assumes the whole screen.
  writer_.Append(Expand(strings().scrollRegion, 0, lines_ - 1));
  Forget(columns_, lines_);
}

void Frame::Paint(Palette palette) {
  const VideoBiosState& bios = VideoBios;
  if (looksFor_ != std::pair{palette, bios.blinking}) {
    looksFor_ = {palette, bios.blinking};
    for (int attr = 0; attr < 256; ++attr) {
      CellLook look = LookOf(static_cast<uint8_t>(attr), palette, bios.blinking);
      looks_[attr] = {look.invisible, Displayed(U'x', look.pen).pen, Displayed(U' ', look.pen).pen};
    }
    std::fill(settled_.begin(), settled_.end(), false);
  }
  bool visible = !bios.cursorHidden && bios.cursorRow <= bios.rowsMinusOne &&
                 bios.cursorRow < lines_ && bios.cursorCol < ScreenColumns;
  if (!visible) writer_.ShowCursor(false);
  if (!cleared_) {
    for (int row = 0; row < lines_; ++row) TakeSources(row);
    ClearFirst();
    for (int row = 0; row < lines_; ++row) PaintRow(row);
  } else if (scrolls_.empty()) {
    std::vector<bool> stale(static_cast<std::size_t>(lines_));
    for (int row = 0; row < lines_; ++row) stale[row] = TakeSources(row);
    MoveShiftedRows(stale);
    for (int row = 0; row < lines_; ++row) {
      if (stale[row]) PaintRow(row);
    }
  } else {
    PaintAroundScrolls();
  }
  if (!visible) return;
  writer_.PlaceCursor(bios.cursorRow, bios.cursorCol);
  writer_.ShowCursor(true);
  writer_.SetCursorStyle(CursorStyle(bios));
}

void Frame::Scroll(int firstRow, int lastRow, bool insertAtTop) {
  // Nothing is on the terminal yet that moving would save sending.
  if (!cleared_) return;
  int top = firstRow - 1;
  int bottom = std::min(lastRow, lines_) - 1;
  if (top < 0 || top >= bottom) return;
  scrolls_.push_back({top, bottom, insertAtTop});
}

void Frame::ShowNotice(std::string_view text, Palette palette) {
  Pen pen = LookOf(0x07, palette, false).pen;
  std::fill(target_.begin(), target_.end(), Displayed(U' ', pen));
  int row = 0;
  for (std::string_view line : WrapWords(text, columns_)) {
    if (row == lines_) break;
    for (std::size_t i = 0; i < line.size(); ++i) {
      target_[row * columns_ + i] = Displayed(static_cast<unsigned char>(line[i]), pen);
    }
    ++row;
  }
  scrolls_.clear();
  writer_.ShowCursor(false);
  if (!cleared_) ClearFirst();
  for (row = 0; row < lines_; ++row) PaintRow(row);
  // The rows show the notice, not the text screen.
  std::fill(settled_.begin(), settled_.end(), false);
}

void Frame::Bell() {
  writer_.Append(strings().ringBell);
}

void Frame::RestoreDefaults() {
  writer_.RestoreDefaults(TerminalDefaultShape);
}

Shown Frame::ShownOf(Cell cell) const {
  const AttributeLook& look = looks_[cell.attr];
  char32_t glyph = look.invisible ? U' ' : glyphs_[cell.ch];
  return {glyph, glyph == U' ' ? look.blankPen : look.glyphPen};
}

bool Frame::TakeSources(int row) {
  const std::size_t base = static_cast<std::size_t>(row) * columns_;
  Cell* sources = &sources_[base];
  bool changed = !settled_[row];
  int fromScreen = 0;
  if (row <= VideoBios.rowsMinusOne) {
    fromScreen = std::min(columns_, ScreenColumns);
    const Cell* screen = &TextScreen[row * ScreenColumns];
    if (!std::equal(screen, screen + fromScreen, sources)) {
      std::copy(screen, screen + fromScreen, sources);
      changed = true;
    }
  }
  for (int col = fromScreen; col < columns_; ++col) {
    if (sources[col] != Outside) {
      sources[col] = Outside;
      changed = true;
    }
  }
  if (!changed) return false;
  for (int col = 0; col < columns_; ++col) target_[base + col] = ShownOf(sources[col]);
  return true;
}

void Frame::ClearFirst() {
  cleared_ = true;
  Shown blank = CommonestBlank();
  if (strings().clearScreen.empty() || !writer_.CanErase(blank.pen.background)) return;
  writer_.ClearScreen(blank);
  std::fill(shown_.begin(), shown_.end(), blank);
}

// Rows that no scroll moves may be drawn before the scrolls, and are when the
// pen is already theirs: the status rows, after a frame that ended on one.
void Frame::PaintAroundScrolls() {
  std::vector<bool> moves(static_cast<std::size_t>(lines_), false);
  for (const PendingScroll& s : scrolls_) {
    std::fill(moves.begin() + s.top, moves.begin() + s.bottom + 1, true);
  }
  std::vector<bool> stale(static_cast<std::size_t>(lines_), false);
  bool stillFirst = false;
  bool looked = false;
  for (int row = 0; row < lines_; ++row) {
    if (moves[row] || !(stale[row] = TakeSources(row))) continue;
    for (int col = 0; col < columns_ && !looked; ++col) {
      std::size_t i = static_cast<std::size_t>(row) * columns_ + col;
      if (shown_[i] == target_[i]) continue;
      stillFirst = writer_.PenShows(target_[i]);
      looked = true;
    }
  }
  if (stillFirst) {
    for (int row = 0; row < lines_; ++row) {
      if (stale[row]) PaintRow(row);
    }
  }
  SendScrolls();
  for (int row = 0; row < lines_; ++row) {
    if (moves[row]) {
      if (TakeSources(row)) PaintRow(row);
    } else if (stale[row] && !stillFirst) {
      PaintRow(row);
    }
  }
}

// The reader's scrolls move what the frame knows of the rows with them: the
// cells they were made from and whether they are up to date.
void Frame::SendScrolls() {
  for (const PendingScroll& s : scrolls_) {
    if (!Shift(s.top, s.bottom, 1, s.insertAtTop)) continue;
    MoveRows(sources_, columns_, s.top, s.bottom, 1, s.insertAtTop);
    MoveRows(target_, columns_, s.top, s.bottom, 1, s.insertAtTop);
    MoveRows(settled_, 1, s.top, s.bottom, 1, s.insertAtTop);
    settled_[s.insertAtTop ? s.top : s.bottom] = false;
  }
  scrolls_.clear();
}

bool Frame::Shift(int top, int bottom, int count, bool insertAtTop) {
  int firstBlank = insertAtTop ? top : bottom - count + 1;
  if (std::optional<Shown> pen = ScrollingPen(firstBlank)) writer_.SetPenFor(*pen);
  if (!writer_.ScrollRows(top, bottom, count, insertAtTop)) {
    std::fill(shown_.begin() + top * columns_, shown_.begin() + (bottom + 1) * columns_,
              std::nullopt);
    std::fill(settled_.begin() + top, settled_.begin() + bottom + 1, false);
    return false;
  }
  MoveRows(shown_, columns_, top, bottom, count, insertAtTop);
  std::fill(shown_.begin() + firstBlank * columns_,
            shown_.begin() + (firstBlank + count) * columns_, writer_.Erased());
  return true;
}

// Rows that the terminal shows elsewhere move there with one scroll when that
// sends less than painting them, as when a new page keeps a line of the last.
void Frame::MoveShiftedRows(std::vector<bool>& stale) {
  auto cell = [this](int row, int col) { return static_cast<std::size_t>(row) * columns_ + col; };
  // What painting the row as it is would cost, about: a byte a cell that differs.
  auto paintCost = [&](int row) {
    int cost = 0;
    for (int col = 0; col < columns_; ++col)
      cost += shown_[cell(row, col)] != target_[cell(row, col)];
    return cost;
  };
  auto showsTarget = [&](int shownRow, int targetRow) {
    for (int col = 0; col < columns_; ++col) {
      if (shown_[cell(shownRow, col)] != target_[cell(targetRow, col)]) return false;
    }
    return true;
  };
  auto blankTarget = [&](int row) {
    for (int col = 0; col < columns_; ++col) {
      if (!IsBlank(target_[cell(row, col)])) return false;
    }
    return true;
  };
  struct Move {
    int top, bottom, count;
    bool insertAtTop;
    int saving;
  };
  std::optional<Move> best;
  for (int to = 0; to < lines_; ++to) {
    if (!stale[to] || blankTarget(to) || showsTarget(to, to)) continue;
    for (int from = 0; from < lines_; ++from) {
      if (from == to || !showsTarget(from, to)) continue;
      int rows = 1;
      while (to + rows < lines_ && from + rows < lines_ && showsTarget(from + rows, to + rows))
        ++rows;
      bool up = from > to;
      Move move{up ? to : from, (up ? from : to) + rows - 1, std::abs(from - to), !up, 0};
      std::optional<std::size_t> cost =
          writer_.ScrollCost(move.top, move.bottom, move.count, move.insertAtTop);
      if (!cost) return;
      move.saving = -static_cast<int>(*cost);
      for (int row = move.top; row <= move.bottom; ++row) {
        if (row >= to && row < to + rows) {
          move.saving += paintCost(row);
        } else if (showsTarget(row, row)) {
          // Right where it is now, the row would have to be painted again.
          for (int col = 0; col < columns_; ++col) move.saving -= !IsBlank(target_[cell(row, col)]);
        }
      }
      if (move.saving > 0 && (!best || move.saving > best->saving)) best = move;
    }
  }
  if (!best) return;
  // The targets are already those of the rows' new places; only what the
  // terminal shows there moves.
  Shift(best->top, best->bottom, best->count, best->insertAtTop);
  std::fill(stale.begin() + best->top, stale.begin() + best->bottom + 1, true);
}

void Frame::PaintRow(int row) {
  settled_[row] = true;
  const std::size_t base = static_cast<std::size_t>(row) * columns_;
  auto changed = [&](int col) {
    return writer_.CanWrite(row, col) && shown_[base + col] != target_[base + col];
  };
  int col = 0;
  while (col < columns_ && !changed(col)) ++col;
  if (col == columns_) return;
  int lastChanged = columns_ - 1;
  while (!changed(lastChanged)) --lastChanged;
  // The row's trailing blanks, which one erase to the end of the line can put.
  const Shown& last = target_[base + columns_ - 1];
  bool erasable =
      IsBlank(last) && !strings().clearToEndOfLine.empty() && writer_.CanErase(last.pen.background);
  int tail = columns_;
  if (erasable) {
    while (tail > 0 && target_[base + tail - 1] == last) --tail;
  }
  // From the start of the line the way in may be shorter.
  if (col > 0 && RewriteIsShorter(row, 0, col)) {
    for (int same = 0; same < col; ++same) writer_.WriteCell(row, same, target_[base + same]);
  }
  for (;;) {
    if (erasable && col >= tail &&
        strings().clearToEndOfLine.size() < static_cast<std::size_t>(lastChanged - col + 1)) {
      writer_.EraseToEndOfLine(row, col, last);
      std::fill(shown_.begin() + base + col, shown_.begin() + base + columns_, last);
      return;
    }
    writer_.WriteCell(row, col, target_[base + col]);
    shown_[base + col] = target_[base + col];
    if (col == lastChanged) return;
    int next = col + 1;
    while (!changed(next)) ++next;
    if (next > col + 1 && RewriteIsShorter(row, col + 1, next)) {
      for (int same = col + 1; same < next; ++same)
        writer_.WriteCell(row, same, target_[base + same]);
    }
    col = next;
  }
}

// Whether going to `from` and writing the unchanged cells from..to-1 again
// takes fewer bytes than going straight to `to`: in the pen as it is, or in the
// pen of the cell at `to`, which is then set before them rather than after.
bool Frame::RewriteIsShorter(int row, int from, int to) {
  const std::size_t base = static_cast<std::size_t>(row) * columns_;
  bool inPen = true;
  std::size_t bytes = writer_.MoveCost(row, from);
  for (int col = from; col < to; ++col) {
    const Shown& cell = target_[base + col];
    if (!writer_.CanWrite(row, col)) return false;
    inPen = inPen && writer_.PenShows(cell);
    bytes += Utf8Length(cell.glyph);
  }
  if (!inPen) {
    Pen next = writer_.PenFor(target_[base + to]);
    for (int col = from; col < to; ++col) {
      if (!Shows(next, target_[base + col])) return false;
    }
  }
  // No move is shorter than one byte.
  if (bytes > 1 && bytes > writer_.MoveCost(row, to)) return false;
  if (!inPen) writer_.SetPenFor(target_[base + to]);
  return true;
}

// The pen to scroll a row in with, where erasing takes the pen's background
// (bce): the background of the row's trailing blanks, so that they need no
// painting, and the pen of its first glyph where that shares it, so that the
// glyph needs no change of pen either.
std::optional<Shown> Frame::ScrollingPen(int row) const {
  if (!strings().backColourErase || row > VideoBios.rowsMinusOne) return std::nullopt;
  const Cell* cells = &TextScreen[row * ScreenColumns];
  Shown trailing = ShownOf(cells[ScreenColumns - 1]);
  if (!IsBlank(trailing)) return std::nullopt;
  for (int col = 0; col < ScreenColumns; ++col) {
    Shown cell = ShownOf(cells[col]);
    if (IsBlank(cell)) continue;
    const Pen& p = cell.pen;
    bool erasesAsBlank = !p.underline && !p.reverse && p.background == trailing.pen.background;
    return erasesAsBlank ? cell : trailing;
  }
  return trailing;
}

// The blank that most cells of the target are, to clear the screen to, so that
// the fewest are left to write.
Shown Frame::CommonestBlank() const {
  std::map<int, int> counts;
  for (const Shown& cell : target_) {
    if (IsBlank(cell)) ++counts[cell.pen.background];
  }
  int background = DefaultColour;
  int most = 0;
  for (auto [colour, count] : counts) {
    if (count > most) {
      background = colour;
      most = count;
    }
  }
  return Displayed(U' ', Pen{.background = background});
}

}  // namespace tome
