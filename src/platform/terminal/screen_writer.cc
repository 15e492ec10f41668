#include "platform/terminal/screen_writer.h"

#include <algorithm>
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
  std::string counted = Expand(by, count);
  if (repeated.empty() || (!counted.empty() && counted.size() < repeated.size())) return counted;
  return repeated;
}

}  // namespace

ScreenWriter::ScreenWriter(TerminfoStrings strings) : t_(std::move(strings)) {
  // Every move is made of one of these at least, and a counted one is no
  // shorter than with its smallest count.
  std::size_t shortest = SIZE_MAX;
  for (const std::string& move :
       {t_.carriageReturn, t_.down, t_.up, t_.left, t_.right, t_.home,
        Expand(t_.cursorAddress, 0, 0), Expand(t_.columnAddress, 0), Expand(t_.rowAddress, 0),
        Expand(t_.rightBy, 1), Expand(t_.leftBy, 1), Expand(t_.downBy, 1), Expand(t_.upBy, 1)}) {
    if (!move.empty()) shortest = std::min(shortest, move.size());
  }
  shortestMove_ = shortest == SIZE_MAX ? 1 : shortest;
}

void ScreenWriter::SetSize(int columns, int lines) {
  columns_ = columns;
  lines_ = lines;
  cursor_ = {};
  // Terminals differ on whether a new size keeps the region; it is set to the
  // whole screen before the next output, at the size then.
  if (region_) regionUnsure_ = true;
  region_.reset();
  lastScrolled_.reset();
}

void ScreenWriter::SettleRegion() {
  if (!regionUnsure_) return;
  out_ += Expand(t_.scrollRegion, 0, lines_ - 1);
  regionUnsure_ = false;
  cursor_ = {};
}

void ScreenWriter::ForgetEverything() {
  cursor_ = {};
  region_.reset();
  regionUnsure_ = false;
  lastScrolled_.reset();
  pen_.reset();
  cursorVisible_.reset();
  cursorStyle_.reset();
}

void ScreenWriter::WriteCell(int row, int col, const Shown& cell) {
  SettleRegion();
  // A cursor waiting at the end of the line above gets here by the printing itself.
  // Not at the bottom of a region, which the wrap would scroll.
  bool wrapsHere = cursor_.known && cursor_.wrapPending && row == cursor_.row + 1 && col == 0 &&
                   !(region_ && cursor_.row == region_->bottom);
  bool there = cursor_.known && !cursor_.wrapPending && cursor_.row == row && cursor_.col == col;
  if (wrapsHere) {
    cursor_ = {row, col, true, false};
  } else if (!there) {
    MoveTo(row, col);
  }
  if (!PenShows(cell)) UsePen(Choose(cell, true));
  if (cell.link != link_) UseLink(cell.link);
  AppendUtf8(out_, cell.glyph);
  Advance();
}

void ScreenWriter::WriteCells(int row, int col, std::span<const Shown> cells) {
  if (cells.empty()) return;
  WriteCell(row, col, cells.front());
  // The glyphs are gathered and appended a batch at a time.
  char batch[256];
  std::size_t used = 0;
  for (const Shown& cell : cells.subspan(1)) {
    bool penChanges = !PenShows(cell);
    bool linkChanges = cell.link != link_;
    if (penChanges || linkChanges || used + 4 > sizeof batch)
      out_.append(batch, std::exchange(used, 0));
    if (penChanges) UsePen(Choose(cell, true));
    if (linkChanges) UseLink(cell.link);
    used += EncodeUtf8(cell.glyph, batch + used);
    Advance();
  }
  out_.append(batch, used);
}

bool ScreenWriter::PenShows(const Shown& cell) const {
  return pen_ && Shows(*pen_, cell);
}

Pen ScreenWriter::PenFor(const Shown& cell) const {
  return Choose(cell, true).pen;
}

std::size_t ScreenWriter::MoveCost(int row, int col) const {
  return Move(row, col).size();
}

bool ScreenWriter::CanErase(int background) const {
  return t_.backColourErase || background == DefaultColour;
}

void ScreenWriter::EraseToEndOfLine(int row, int col, const Shown& blank) {
  UseLink(0);
  MoveTo(row, col);
  SetPenFor(blank);
  out_ += t_.clearToEndOfLine;
}

void ScreenWriter::ClearScreen(const Shown& blank) {
  UseLink(0);
  SettleRegion();
  SetPenFor(blank);
  out_ += t_.clearScreen;
  cursor_ = {0, 0, true, false};
}

void ScreenWriter::SetPenFor(const Shown& cell) {
  UsePen(Choose(cell, false));
}

void ScreenWriter::SetPenToDraw(const Shown& cell) {
  UsePen(Choose(cell, true));
}

std::optional<Shown> ScreenWriter::Erased() const {
  if (!pen_ || pen_->reverse || pen_->underline || !CanErase(pen_->background)) return std::nullopt;
  return Displayed(U' ', Pen{.background = pen_->background});
}

const PenChoice& ScreenWriter::Choose(const Shown& cell, bool mayReverse) const {
  return pens_.Get({pen_, cell.pen, cell.glyph == U' ', mayReverse},
                   [&] { return ChoosePen(t_, pen_, cell, mayReverse); });
}

const std::optional<ScreenWriter::Scrolling>& ScreenWriter::ScrollBytes(int top, int bottom,
                                                                        int count,
                                                                        bool insertAtTop) const {
  return scrolls_.Get(
      {top, bottom, count, insertAtTop, cursor_, region_, regionUnsure_, lastScrolled_, lines_},
      [&] { return WorkOutScroll(top, bottom, count, insertAtTop); });
}

std::optional<ScreenWriter::Scrolling> ScreenWriter::WorkOutScroll(int top, int bottom, int count,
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
    // Line operations work on the whole screen only with no region set.
    Scrolling s{"", cursor_, std::nullopt};
    if (region_ || regionUnsure_) {
      s.bytes = Expand(t_.scrollRegion, 0, lines_ - 1);
      s.after = {};
    }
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
  // xterm.js fills the lines that SD (rin) brings in with its default colours,
  // where its other scrolls and its erases leave the pen's background as bce
  // says; so where the terminal claims bce, rows come in at the top by ri or il.
  std::string reverseBy = t_.backColourErase ? std::string() : t_.scrollReverseBy;
  std::string index = insertAtTop ? Times(t_.scrollReverse, reverseBy, count)
                                  : Times(t_.scrollForward, t_.scrollForwardBy, count);
  if (t_.scrollRegion.empty()) return best;
  if (!KeepsRegions()) {
    if (index.empty()) return best;
    // The cursor is undefined after setting a region, so the move is absolute.
    std::string bytes = Expand(t_.scrollRegion, top, bottom) +
                        CursorMove(t_, CursorState{}, insertAtTop ? top : bottom, 0) + index +
                        Expand(t_.scrollRegion, 0, lines_ - 1);
    if (!best || bytes.size() < best->bytes.size())
      best = Scrolling{bytes, CursorState{}, std::nullopt};
    return best;
  }
  // The region stays set for the next scroll of the same rows, which then
  // needs no more than a move and an index or a line operation.
  bool wholeScreen = top == 0 && bottom == lines_ - 1;
  std::optional<Margins> region;
  if (!wholeScreen) region = Margins{top, bottom};
  bool kept = !regionUnsure_ && region_ == region;
  std::string setting = kept ? "" : Expand(t_.scrollRegion, top, bottom);
  // Rows scrolled twice running are likely to scroll again, as the text rows
  // do while a page is read: setting their region pays for itself then.
  bool investing =
      !kept && lastScrolled_ && lastScrolled_->top == top && lastScrolled_->bottom == bottom;
  std::size_t weighed = best ? best->bytes.size() : SIZE_MAX;
  // The cursor is undefined after setting a region, so the move is absolute.
  CursorState start = kept ? cursor_ : CursorState{};
  auto consider = [&](int row, const std::string& operation) {
    if (operation.empty()) return;
    std::string bytes = setting + CursorMove(t_, start, row, 0, region) + operation;
    // Scrolling needs only the row: from an unknown column, a carriage return
    // after it may be shorter than a move to the column.
    std::string toRow = Expand(t_.rowAddress, row);
    if (!start.known && !toRow.empty() && !t_.carriageReturn.empty()) {
      std::string byRow = setting + toRow + operation + t_.carriageReturn;
      if (byRow.size() < bytes.size()) bytes = std::move(byRow);
    }
    std::size_t weight = bytes.size() - (investing ? setting.size() : 0);
    if (weight < weighed) {
      best = Scrolling{bytes, CursorState{row, 0, true, false}, region};
      weighed = weight;
    }
  };
  consider(insertAtTop ? top : bottom, index);
  consider(top, insertAtTop ? inserting : deleting);
  return best;
}

bool ScreenWriter::ScrollRows(int top, int bottom, int count, bool insertAtTop) {
  const std::optional<Scrolling>& s = ScrollBytes(top, bottom, count, insertAtTop);
  if (!s) return false;
  UseLink(0);
  out_ += s->bytes;
  cursor_ = s->after;
  region_ = s->region;
  regionUnsure_ = false;
  lastScrolled_ = Margins{top, bottom};
  return true;
}

std::optional<std::size_t> ScreenWriter::ScrollCost(int top, int bottom, int count,
                                                    bool insertAtTop) const {
  const std::optional<Scrolling>& s = ScrollBytes(top, bottom, count, insertAtTop);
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
  UseLink(0);
  SettleRegion();
  if (region_) {
    out_ += Expand(t_.scrollRegion, 0, lines_ - 1);
    region_.reset();
    cursor_ = {};
  }
  if (pen_ != Pen{}) out_ += t_.resetPen;
  pen_ = Pen{};
  out_ += t_.showCursor;
  cursorVisible_ = true;
  if (!t_.cursorStyle.empty()) out_ += Expand(t_.cursorStyle, defaultCursorStyle);
  cursorStyle_.reset();
}

void ScreenWriter::NoteLinkAddress(uint32_t link, std::string_view address) {
  auto [at, added] = linkAddresses_.try_emplace(link, address);
  if (!added && at->second != address) at->second = address;
}

void ScreenWriter::UseLink(uint32_t link) {
  if (link == link_) return;
  if (link_ != 0) out_ += HyperlinkEnd;
  link_ = 0;
  auto at = linkAddresses_.find(link);
  if (link == 0 || at == linkAddresses_.end()) return;
  out_ += HyperlinkStart(at->second);
  link_ = link;
}

std::string ScreenWriter::Take() {
  UseLink(0);
  return std::exchange(out_, {});
}

void ScreenWriter::MoveTo(int row, int col) {
  SettleRegion();
  out_ += Move(row, col);
  cursor_ = {row, col, true, false};
}

std::string_view ScreenWriter::Move(int row, int col) const {
  const CursorState& from = cursor_;
  if (from.known && !from.wrapPending && from.row == row && from.col == col) return {};
  // Choosing a move weighs a dozen candidates, and a frame, and the ways of
  // painting it that are tried, ask for the same moves again and again.
  auto small = [](int n) { return static_cast<uint16_t>(n); };
  MoveQuestion question{};
  if (from.known) {
    question.fromRow = small(from.row);
    question.fromCol = small(from.col);
    question.flags = from.wrapPending ? MoveQuestion::KnownFrom | MoveQuestion::WaitingToWrap
                                      : MoveQuestion::KnownFrom;
  }
  question.row = small(row);
  question.col = small(col);
  if (region_) {
    question.top = small(region_->top);
    question.bottom = small(region_->bottom);
    question.flags |= MoveQuestion::InRegion;
  }
  bool made = false;
  const KeptMove& kept = moves_.Get(question, [&] {
    made = true;
    KeptMove move{};
    longMove_ = CursorMove(t_, from, row, col, region_);
    move.size = static_cast<uint8_t>(std::min(longMove_.size(), KeptMove::Capacity + 1));
    if (move.size <= KeptMove::Capacity) std::copy_n(longMove_.data(), move.size, move.bytes);
    return move;
  });
  if (kept.size <= KeptMove::Capacity) return {kept.bytes, kept.size};
  // Too long to keep: worked out each time it is asked.
  if (!made) longMove_ = CursorMove(t_, from, row, col, region_);
  return longMove_;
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
