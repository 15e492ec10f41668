#include "platform/terminal/screen_writer.h"

#include <cstdint>
#include <utility>

#include "format/cp437.h"

namespace tome {

namespace {

// `one` sent `count` times or `by` once with the count, whichever is shorter;
// empty if the terminal has neither.
std::string Times(const std::string& one, const std::string& by, int count) {
  std::string repeated;
  if (!one.empty()) {
    for (int i = 0; i < count; ++i) repeated += one;
  }
  const std::string& counted = Expand(by, count);
  if (repeated.empty() || (!counted.empty() && counted.size() < repeated.size())) return counted;
  return repeated;
}

}  // namespace

void ScreenWriter::SetSize(int columns, int lines) {
  columns_ = columns;
  lines_ = lines;
  cursor_ = {};
}

void ScreenWriter::ForgetEverything() {
  cursor_ = {};
  pen_.reset();
  cursorVisible_.reset();
  cursorStyle_.reset();
}

void ScreenWriter::WriteCell(int row, int col, const Shown& cell) {
  // A cursor waiting at the end of the line above gets here by the printing itself.
  bool wrapsHere = cursor_.known && cursor_.wrapPending && row == cursor_.row + 1 && col == 0;
  bool there = cursor_.known && !cursor_.wrapPending && cursor_.row == row && cursor_.col == col;
  if (wrapsHere) {
    cursor_ = {row, col, true, false};
  } else if (!there) {
    MoveTo(row, col);
  }
  if (!PenShows(cell)) UsePen(ChoosePen(t_, pen_, cell, true));
  AppendUtf8(out_, cell.glyph);
  Advance();
}

bool ScreenWriter::PenShows(const Shown& cell) const {
  return pen_ && Shows(*pen_, cell);
}

Pen ScreenWriter::PenFor(const Shown& cell) const {
  return ChoosePen(t_, pen_, cell, true).pen;
}

std::size_t ScreenWriter::MoveCost(int row, int col) const {
  return Move(row, col).size();
}

bool ScreenWriter::CanErase(int background) const {
  return t_.backColourErase || background == DefaultColour;
}

void ScreenWriter::EraseToEndOfLine(int row, int col, const Shown& blank) {
  MoveTo(row, col);
  SetPenFor(blank);
  out_ += t_.clearToEndOfLine;
}

void ScreenWriter::ClearScreen(const Shown& blank) {
  SetPenFor(blank);
  out_ += t_.clearScreen;
  cursor_ = {0, 0, true, false};
}

void ScreenWriter::SetPenFor(const Shown& cell) {
  UsePen(ChoosePen(t_, pen_, cell));
}

void ScreenWriter::SetPenToDraw(const Shown& cell) {
  UsePen(ChoosePen(t_, pen_, cell, true));
}

std::optional<Shown> ScreenWriter::Erased() const {
  if (!pen_ || pen_->reverse || pen_->underline || !CanErase(pen_->background)) return std::nullopt;
  return Displayed(U' ', Pen{.background = pen_->background});
}

std::optional<ScreenWriter::Scrolling> ScreenWriter::ScrollBytes(int top, int bottom, int count,
                                                                 bool insertAtTop) const {
  std::optional<Scrolling> best;
  std::string deleting = Times(t_.deleteLine, t_.deleteLines, count);
  std::string inserting = Times(t_.insertLine, t_.insertLines, count);
  bool reachesBottom = bottom == lines_ - 1;
  // Delete lines where the rows leave and insert as many where the blanks come;
  // the rows below the region go up and come back down.
  bool deletes = !insertAtTop || !reachesBottom;
  bool inserts = insertAtTop || !reachesBottom;
  if ((!deletes || !deleting.empty()) && (!inserts || !inserting.empty())) {
    Scrolling s{"", cursor_};
    auto lineOperation = [&s, this](int row, const std::string& operation) {
      s.bytes += CursorMove(t_, s.after, row, 0) + operation;
      s.after = {row, 0, true, false};
    };
    if (!insertAtTop) {
      lineOperation(top, deleting);
      if (!reachesBottom) lineOperation(bottom - count + 1, inserting);
    } else {
      if (!reachesBottom) lineOperation(bottom - count + 1, deleting);
      lineOperation(top, inserting);
    }
    best = s;
  }
  std::string index = insertAtTop ? Times(t_.scrollReverse, t_.scrollReverseBy, count)
                                  : Times(t_.scrollForward, t_.scrollForwardBy, count);
  if (!t_.scrollRegion.empty() && !index.empty()) {
    // The cursor is undefined after setting a region, so the move is absolute.
    std::string bytes = Expand(t_.scrollRegion, top, bottom) +
                        CursorMove(t_, CursorState{}, insertAtTop ? top : bottom, 0) + index +
                        Expand(t_.scrollRegion, 0, lines_ - 1);
    if (!best || bytes.size() < best->bytes.size()) best = Scrolling{bytes, CursorState{}};
  }
  return best;
}

bool ScreenWriter::ScrollRows(int top, int bottom, int count, bool insertAtTop) {
  std::optional<Scrolling> s = ScrollBytes(top, bottom, count, insertAtTop);
  if (!s) return false;
  out_ += s->bytes;
  cursor_ = s->after;
  return true;
}

std::optional<std::size_t> ScreenWriter::ScrollCost(int top, int bottom, int count,
                                                    bool insertAtTop) const {
  std::optional<Scrolling> s = ScrollBytes(top, bottom, count, insertAtTop);
  if (!s) return std::nullopt;
  return s->bytes.size();
}

void ScreenWriter::ShowCursor(bool visible) {
  if (cursorVisible_ == visible) return;
  out_ += visible ? t_.showCursor : t_.hideCursor;
  cursorVisible_ = visible;
  // cnorm may reset the shape (xterm's stops the blinking).
  if (visible) cursorStyle_.reset();
}

void ScreenWriter::SetCursorStyle(int style) {
  if (t_.cursorStyle.empty() || cursorStyle_ == style) return;
  out_ += Expand(t_.cursorStyle, style);
  cursorStyle_ = style;
}

void ScreenWriter::PlaceCursor(int row, int col) {
  MoveTo(row, col);
}

void ScreenWriter::RestoreDefaults(int defaultCursorStyle) {
  if (pen_ != Pen{}) out_ += t_.resetPen;
  pen_ = Pen{};
  out_ += t_.showCursor;
  cursorVisible_ = true;
  if (!t_.cursorStyle.empty()) out_ += Expand(t_.cursorStyle, defaultCursorStyle);
  cursorStyle_.reset();
}

std::string ScreenWriter::Take() {
  return std::exchange(out_, {});
}

void ScreenWriter::MoveTo(int row, int col) {
  out_ += Move(row, col);
  cursor_ = {row, col, true, false};
}

const std::string& ScreenWriter::Move(int row, int col) const {
  static const std::string None;
  // Choosing a move weighs a dozen candidates, and a frame, and the ways of
  // painting it that are tried, ask for the same moves again and again.
  constexpr int Limit = 1 << 14;
  constexpr std::size_t MostKept = 4096;
  const CursorState& from = cursor_;
  bool cacheable = row >= 0 && col >= 0 && row < Limit && col < Limit && from.row >= 0 &&
                   from.col >= 0 && from.row < Limit && from.col < Limit;
  if (!cacheable) {
    uncached_ = CursorMove(t_, from, row, col);
    return uncached_;
  }
  if (from.known && !from.wrapPending && from.row == row && from.col == col) return None;
  auto key = (static_cast<std::uint64_t>(from.known ? from.row : Limit - 1) << 44) |
             (static_cast<std::uint64_t>(from.known ? from.col : Limit - 1) << 30) |
             (static_cast<std::uint64_t>(row) << 16) | (static_cast<std::uint64_t>(col) << 2) |
             (from.known ? 2u : 0u) | (from.wrapPending ? 1u : 0u);
  auto found = moves_.find(key);
  if (found != moves_.end()) return found->second;
  if (moves_.size() >= MostKept) moves_.clear();
  return moves_.emplace(key, CursorMove(t_, from, row, col)).first->second;
}

void ScreenWriter::UsePen(const PenChoice& choice) {
  out_ += choice.bytes;
  pen_ = choice.pen;
}

void ScreenWriter::Advance() {
  if (cursor_.col + 1 < columns_) {
    ++cursor_.col;
    return;
  }
  if (!t_.autoMargins) return;
  if (t_.lateWrap) {
    cursor_.wrapPending = true;
    return;
  }
  ++cursor_.row;
  cursor_.col = 0;
}

}  // namespace tome
