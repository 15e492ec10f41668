#include "platform/terminal/painter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "format/cp437.h"

namespace tome {

namespace {

// The cell beyond the BIOS's rows and columns, on a terminal larger than the screen.
constexpr Cell Outside{' ', 0x00};

// What a cell of the terminal shows when that is not known: equal to no cell
// a paint asks for, as no glyph has its number.
constexpr Shown UnknownCell{0xFFFFFFFF, Pen{}};

// DECSCUSR parameters for the terminfo capability Ss.
constexpr int BlinkingBlock = 1;
constexpr int BlinkingUnderline = 3;
constexpr int TerminalDefaultShape = 0;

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

// The screen's cells of a row; nullptr below its last row.
const Cell* CellsOf(const ScreenContents& screen, int row) {
  std::size_t at = static_cast<std::size_t>(row) * ScreenColumns;
  if (row >= screen.rows || at + ScreenColumns > screen.cells.size()) return nullptr;
  return &screen.cells[at];
}

std::size_t Utf8Length(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}

}  // namespace

Painter::Painter(TerminfoStrings strings) : writer_(std::move(strings)) {
  for (int ch = 0; ch < 256; ++ch) glyphs_[ch] = Cp437ToUnicode(static_cast<uint8_t>(ch));
}

void Painter::Forget(int columns, int lines) {
  terminalColumns_ = columns;
  terminalLines_ = lines;
  columns_ = std::min(columns, ScreenColumns + 1);
  lines_ = std::min(lines, MaxScreenRows);
  std::size_t cells = static_cast<std::size_t>(columns_);
  // Each row made in its place: a start-up makes them all.
  rows_.resize(static_cast<std::size_t>(lines_));
  for (Row& r : rows_) {
    r.sources.assign(cells, Cell{});
    r.target.assign(cells, Shown{});
    r.shown.assign(cells, UnknownCell);
    r.settled = false;
  }
  marginBlank_.assign(static_cast<std::size_t>(std::max(lines, 0)), false);
  writes_.assign(cells, false);
  cleared_ = false;
  scrolls_.clear();
  writer_.SetSize(columns, lines);
}

void Painter::Resume() {
  writer_.ForgetEverything();
  writer_.Append(strings().enterScreen);
  // Whatever region the other program left, scrolling assumes the whole screen.
  writer_.Append(Expand(strings().scrollRegion, 0, terminalLines_ - 1));
  Forget(terminalColumns_, terminalLines_);
}

void Painter::Paint(const ScreenContents& screen, const TextCursor& cursor, Palette palette) {
  UseLooks(palette, screen.blinking);
  bool cursorShown = !cursor.hidden && cursor.row >= 0 && cursor.row < screen.rows &&
                     cursor.row < lines_ && cursor.col >= 0 && cursor.col < ScreenColumns;
  if (!cursorShown) writer_.ShowCursor(false);
  if (!cleared_) {
    // Nothing is known of the terminal: it is cleared and every row drawn.
    for (int row = 0; row < lines_; ++row) TakeSources(row, screen);
    ClearFirst();
    std::vector<int> all(static_cast<std::size_t>(lines_));
    for (int row = 0; row < lines_; ++row) all[row] = row;
    PaintRows(all);
  } else if (!scrolls_.empty()) {
    PaintAroundScrolls(screen);
  } else {
    PaintChangedRows(screen);
  }
  PaintMargins();
  if (!cursorShown) return;
  writer_.PlaceCursor(cursor.row, cursor.col);
  writer_.ShowCursor(true);
  writer_.SetCursorStyle(cursor.block ? BlinkingBlock : BlinkingUnderline);
}

void Painter::Scroll(int firstRow, int lastRow, bool insertAtTop) {
  // Nothing is on the terminal yet that moving would save sending.
  if (!cleared_) return;
  int top = firstRow - 1;
  int bottom = std::min(lastRow, lines_) - 1;
  if (top < 0 || top >= bottom) return;
  scrolls_.push_back({top, bottom, insertAtTop});
}

void Painter::ShowNotice(std::string_view text, Palette palette) {
  Pen pen = LookOf(0x07, palette, false).pen;
  for (Row& r : rows_) std::fill(r.target.begin(), r.target.end(), Displayed(U' ', pen));
  int row = 0;
  for (std::string_view line : WrapWords(text, columns_)) {
    if (row == lines_) break;
    for (std::size_t i = 0; i < line.size(); ++i) {
      rows_[row].target[i] = Displayed(static_cast<unsigned char>(line[i]), pen);
    }
    ++row;
  }
  scrolls_.clear();
  writer_.ShowCursor(false);
  if (!cleared_) ClearFirst();
  for (row = 0; row < lines_; ++row) PaintRow(row);
  PaintMargins();
  // The rows show the notice, not the text screen.
  for (Row& r : rows_) r.settled = false;
}

void Painter::Bell() {
  writer_.Append(strings().ringBell);
}

void Painter::RestoreDefaults() {
  writer_.RestoreDefaults(TerminalDefaultShape);
}

void Painter::UseLooks(Palette palette, bool blinking) {
  if (looksFor_ == std::pair{palette, blinking}) return;
  looksFor_ = {palette, blinking};
  for (int attr = 0; attr < 256; ++attr) {
    CellLook look = LookOf(static_cast<uint8_t>(attr), palette, blinking);
    looks_[attr] = {look.invisible, {Displayed(U'x', look.pen).pen, Displayed(U' ', look.pen).pen}};
  }
  for (Row& r : rows_) r.settled = false;
}

Shown Painter::ShownOf(Cell cell) const {
  const AttributeLook& look = looks_[cell.attr];
  char32_t glyph = look.invisible ? U' ' : glyphs_[cell.ch];
  return {glyph, look.pens[glyph == U' ']};
}

bool Painter::TakeSources(int row, const ScreenContents& screen) {
  Row& r = rows_[row];
  bool changed = !r.settled;
  int fromScreen = 0;
  if (const Cell* cells = CellsOf(screen, row)) {
    fromScreen = std::min(columns_, ScreenColumns);
    if (std::memcmp(cells, r.sources.data(), fromScreen * sizeof(Cell)) != 0) {
      std::copy(cells, cells + fromScreen, r.sources.begin());
      changed = true;
    }
  }
  for (int col = fromScreen; col < columns_; ++col) {
    if (r.sources[col] != Outside) {
      r.sources[col] = Outside;
      changed = true;
    }
  }
  changed = TakeLinks(row, screen) || changed;
  if (!changed) return false;
  std::transform(r.sources.begin(), r.sources.end(), r.target.begin(),
                 [this](Cell cell) { return ShownOf(cell); });
  for (std::size_t col = 0; col < r.links.size(); ++col) r.target[col].link = r.links[col];
  return true;
}

bool Painter::TakeLinks(int row, const ScreenContents& screen) {
  Row& r = rows_[row];
  const Cell* cells = CellsOf(screen, row);
  const bool none = cells == nullptr || static_cast<std::size_t>(row) >= screen.links.size() ||
                    screen.links[static_cast<std::size_t>(row)].empty();
  // Rows without links, the common case, cost a look at one vector.
  if (none && r.links.empty()) return false;
  std::vector<uint32_t> links(static_cast<std::size_t>(columns_), 0);
  if (!none) {
    for (const Hyperlink& h : screen.links[static_cast<std::size_t>(row)]) {
      if (h.id == 0 || !IsSendableAddress(h.address) ||
          CharactersOf(cells, h.first, h.last) != h.characters) {
        continue;
      }
      writer_.NoteLinkAddress(h.id, h.address);
      for (int col = std::max(h.first, 0); col <= std::min(h.last, columns_ - 1); ++col)
        links[static_cast<std::size_t>(col)] = h.id;
    }
  }
  if (std::all_of(links.begin(), links.end(), [](uint32_t id) { return id == 0; })) links.clear();
  if (links == r.links) return false;
  r.links = std::move(links);
  return true;
}

void Painter::ClearFirst() {
  cleared_ = true;
  Shown blank = CommonestBlank();
  if (strings().clearScreen.empty() || !writer_.CanErase(blank.pen.background)) return;
  writer_.ClearScreen(blank);
  for (Row& r : rows_) std::fill(r.shown.begin(), r.shown.end(), blank);
  std::fill(marginBlank_.begin(), marginBlank_.end(), blank == ShownOf(Outside));
}

void Painter::PaintMargins() {
  // A terminal no larger than the cells kept has no margins.
  if (terminalColumns_ <= columns_ && terminalLines_ <= lines_) return;
  const Shown blank = ShownOf(Outside);
  const bool erase = !strings().clearToEndOfLine.empty() && writer_.CanErase(blank.pen.background);
  std::vector<Shown> blanks;
  for (int row = 0; row < terminalLines_; ++row) {
    int col = MarginStart(row);
    if (marginBlank_[row] || col >= terminalColumns_) continue;
    marginBlank_[row] = true;
    if (erase) {
      writer_.EraseToEndOfLine(row, col, blank);
      continue;
    }
    int end = writer_.CanWrite(row, terminalColumns_ - 1) ? terminalColumns_ : terminalColumns_ - 1;
    if (blanks.empty()) blanks.assign(256, blank);
    for (; col < end; col += static_cast<int>(blanks.size())) {
      std::size_t n = std::min(blanks.size(), static_cast<std::size_t>(end - col));
      writer_.WriteCells(row, col, std::span(blanks).first(n));
    }
  }
}

namespace {

std::vector<int> RowsWhere(const std::vector<bool>& marked) {
  std::vector<int> rows;
  for (std::size_t row = 0; row < marked.size(); ++row) {
    if (marked[row]) rows.push_back(static_cast<int>(row));
  }
  return rows;
}

}  // namespace

void Painter::PaintChangedRows(const ScreenContents& screen) {
  std::vector<bool> stale(static_cast<std::size_t>(lines_));
  for (int row = 0; row < lines_; ++row) stale[row] = TakeSources(row, screen);
  MoveShiftedRows(stale, screen);
  PaintRows(RowsWhere(stale));
}

// The rows that the reader's scrolls move are painted after the scrolls.
// The other rows go before the scrolls when the pen is already that of their
// first change (the status rows, after a frame that ended on one).
// Otherwise every row is painted after the scrolls, top to bottom.
void Painter::PaintAroundScrolls(const ScreenContents& screen) {
  std::vector<bool> moved(static_cast<std::size_t>(lines_), false);
  for (const PendingScroll& s : scrolls_) {
    std::fill(moved.begin() + s.top, moved.begin() + s.bottom + 1, true);
  }
  std::vector<bool> stale(static_cast<std::size_t>(lines_), false);
  for (int row = 0; row < lines_; ++row) {
    if (!moved[row]) stale[row] = TakeSources(row, screen);
  }
  bool staleFirst = FirstChangeIsInPen(stale);
  if (staleFirst) PaintRows(RowsWhere(stale));
  SendScrolls(screen);
  std::vector<int> rows;
  for (int row = 0; row < lines_; ++row) {
    if (moved[row] ? TakeSources(row, screen) : stale[row] && !staleFirst) rows.push_back(row);
  }
  PaintRows(rows);
}

// Whether the pen as it is shows the first cell of the stale rows that the
// terminal does not show yet.
bool Painter::FirstChangeIsInPen(const std::vector<bool>& stale) const {
  for (int row = 0; row < lines_; ++row) {
    if (!stale[row]) continue;
    const Row& r = rows_[row];
    for (int col = 0; col < columns_; ++col) {
      if (r.shown[col] != r.target[col]) return writer_.PenShows(r.target[col]);
    }
  }
  return false;
}

void Painter::SendScrolls(const ScreenContents& screen) {
  for (const PendingScroll& s : scrolls_) Shift(s.top, s.bottom, 1, s.insertAtTop, true, screen);
  scrolls_.clear();
}

void Painter::Shift(int top, int bottom, int count, bool insertAtTop, bool records,
                    const ScreenContents& screen) {
  int firstBlank = insertAtTop ? top : bottom - count + 1;
  if (std::optional<Shown> pen = ScrollingPen(firstBlank, screen)) writer_.SetPenFor(*pen);
  auto first = rows_.begin() + top;
  auto last = rows_.begin() + bottom + 1;
  if (!writer_.ScrollRows(top, bottom, count, insertAtTop)) {
    for (auto r = first; r != last; ++r) {
      std::fill(r->shown.begin(), r->shown.end(), UnknownCell);
      r->settled = false;
    }
    std::fill(marginBlank_.begin() + top, marginBlank_.begin() + bottom + 1, false);
    return;
  }
  int shift = insertAtTop ? bottom + 1 - top - count : count;
  std::rotate(marginBlank_.begin() + top, marginBlank_.begin() + top + shift,
              marginBlank_.begin() + bottom + 1);
  if (records) {
    std::rotate(first, first + shift, last);
  } else {
    // The same rotation of the cells shown alone, as three reversals.
    auto reverse = [](auto from, auto to) {
      while (from < to) std::swap((from++)->shown, (--to)->shown);
    };
    reverse(first, first + shift);
    reverse(first + shift, last);
    reverse(first, last);
  }
  Shown erased = writer_.Erased().value_or(UnknownCell);
  for (int row = firstBlank; row < firstBlank + count; ++row) {
    std::fill(rows_[row].shown.begin(), rows_[row].shown.end(), erased);
    marginBlank_[row] = erased == ShownOf(Outside);
    // Made from the rows that left the screen, with the records.
    if (records) rows_[row].settled = false;
  }
}

// Rows that the terminal shows elsewhere move there with one scroll when that
// sends less than painting them, as when a new page keeps a line of the last.
void Painter::MoveShiftedRows(std::vector<bool>& stale, const ScreenContents& screen) {
  // Nothing to look for, as when only the cursor or one cell changed.
  if (std::none_of(stale.begin(), stale.end(), [](bool s) { return s; })) return;
  // What painting the row as it is would cost, about: a byte a cell that differs.
  auto paintCost = [&](int row) {
    const Row& r = rows_[row];
    int cost = 0;
    for (int col = 0; col < columns_; ++col) cost += r.shown[col] != r.target[col];
    return cost;
  };
  // Rows compared by their glyphs first: every stale row is looked for in every row.
  std::vector<std::size_t> shownDigests(static_cast<std::size_t>(lines_));
  std::vector<std::size_t> targetDigests(static_cast<std::size_t>(lines_));
  for (int row = 0; row < lines_; ++row) {
    const Row& r = rows_[row];
    // Each glyph weighed by its column, with no chain of multiplications.
    std::size_t shownDigest = 0, targetDigest = 0;
    for (int col = 0; col < columns_; ++col) {
      std::size_t weight = 2 * static_cast<std::size_t>(col) + 1;
      shownDigest += r.shown[col].glyph * weight;
      targetDigest += r.target[col].glyph * weight;
    }
    shownDigests[row] = shownDigest;
    targetDigests[row] = targetDigest;
  }
  auto showsTarget = [&](int shownRow, int targetRow) {
    return shownDigests[shownRow] == targetDigests[targetRow] &&
           std::equal(rows_[shownRow].shown.begin(), rows_[shownRow].shown.end(),
                      rows_[targetRow].target.begin());
  };
  auto blankTarget = [&](int row) {
    return std::all_of(rows_[row].target.begin(), rows_[row].target.end(), IsBlank);
  };
  auto glyphs = [&](int row) {
    return static_cast<int>(std::count_if(rows_[row].target.begin(), rows_[row].target.end(),
                                          [](const Shown& cell) { return !IsBlank(cell); }));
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
          move.saving -= glyphs(row);
        }
      }
      if (move.saving > 0 && (!best || move.saving > best->saving)) best = move;
    }
  }
  if (!best) return;
  // Only what the terminal shows moves; every row it moved is weighed again.
  Shift(best->top, best->bottom, best->count, best->insertAtTop, false, screen);
  std::fill(stale.begin() + best->top, stale.begin() + best->bottom + 1, true);
}

// The rows top to bottom; or, where that sends less, the cells of one glyph
// pen left out and painted in a second pass, so that a highlighted word costs
// a move over it and one back to it rather than two changes of pen.
void Painter::PaintRows(const std::vector<int>& rows) {
  std::optional<Pen> deferred = PenToDefer(rows);
  if (!deferred) {
    for (int row : rows) PaintRow(row);
    return;
  }
  // The second pass visits only the rows the first left cells in.
  std::vector<int> left;
  for (int row : rows) {
    if (PaintRow(row, &*deferred, false)) left.push_back(row);
  }
  for (int row : left) PaintRow(row, &*deferred, true);
}

// The pen whose runs of glyphs, interleaved with another pen's, cost more in
// changes of pen than the moves of a second pass would, about.
std::optional<Pen> Painter::PenToDefer(const std::vector<int>& rows) const {
  // A move over a run in the first pass and one to it in the second.
  constexpr std::size_t MovesPerRun = 12;
  struct Use {
    Pen pen;
    std::size_t cells = 0;
    std::size_t runs = 0;
  };
  std::vector<Use> uses;
  std::size_t last = SIZE_MAX;  // the use of the glyph before
  for (int row : rows) {
    const Row& r = rows_[row];
    for (int col = 0; col < columns_; ++col) {
      const Shown& cell = r.target[col];
      if (IsBlank(cell) || r.shown[col] == cell) continue;
      if (last != SIZE_MAX && uses[last].pen == cell.pen) {
        ++uses[last].cells;
        continue;
      }
      auto use =
          std::find_if(uses.begin(), uses.end(), [&](const Use& u) { return u.pen == cell.pen; });
      if (use == uses.end()) use = uses.insert(uses.end(), Use{cell.pen});
      ++use->cells;
      ++use->runs;
      last = static_cast<std::size_t>(use - uses.begin());
    }
  }
  if (uses.size() < 2) return std::nullopt;
  // The commonest pen stays; of the others, the one of fewest cells in the
  // most runs is left for later.
  auto commonest = std::max_element(uses.begin(), uses.end(),
                                    [](const Use& a, const Use& b) { return a.cells < b.cells; });
  const Use* candidate = nullptr;
  for (const Use& u : uses) {
    if (&u == &*commonest || u.runs < 2) continue;
    if (candidate == nullptr || u.runs > candidate->runs ||
        (u.runs == candidate->runs && u.cells < candidate->cells)) {
      candidate = &u;
    }
  }
  if (candidate == nullptr) return std::nullopt;
  auto changeSize = [this](const Pen& from, const Pen& to) {
    return penChanges_.Get({from, to}, [&] { return PenChange(strings(), from, to).size(); });
  };
  std::size_t changes =
      changeSize(commonest->pen, candidate->pen) + changeSize(candidate->pen, commonest->pen);
  std::size_t saved = (candidate->runs - 1) * changes;
  if (saved <= candidate->runs * MovesPerRun) return std::nullopt;
  return candidate->pen;
}

bool Painter::PaintRow(int row, const Pen* deferred, bool deferredPass) {
  Row& r = rows_[row];
  r.settled = true;
  // The cells this pass writes, weighed once.
  std::vector<char>& writes = writes_;
  int first = columns_;
  int lastChanged = -1;
  bool leftOut = false;
  for (int col = 0; col < columns_; ++col) {
    const Shown& cell = r.target[col];
    bool differs = r.shown[col] != cell;
    bool write = differs && (deferred == nullptr ||
                             (!IsBlank(cell) && cell.pen == *deferred) == deferredPass);
    leftOut |= differs & !write;
    writes[col] = write;
    if (write) {
      first = std::min(first, col);
      lastChanged = col;
    }
  }
  if (lastChanged >= 0 && !writer_.CanWrite(row, lastChanged)) {
    writes[lastChanged] = false;
    while (lastChanged >= 0 && !writes[lastChanged]) --lastChanged;
  }
  if (lastChanged < 0) return leftOut;
  // The row's trailing blanks, which one erase to the end of the line can put.
  const Shown& last = r.target[columns_ - 1];
  // Erased cells lead nowhere, so blanks of a link are written.
  bool erasable = IsBlank(last) && last.link == 0 && !strings().clearToEndOfLine.empty() &&
                  writer_.CanErase(last.pen.background);
  int tail = columns_;
  if (erasable) {
    while (tail > 0 && r.target[tail - 1] == last) --tail;
  }
  int col = first;
  if (col > 0) RewriteUnchanged(row, 0, col);
  for (;;) {
    if (erasable && col >= tail &&
        strings().clearToEndOfLine.size() < static_cast<std::size_t>(lastChanged - col + 1)) {
      writer_.EraseToEndOfLine(row, col, last);
      std::fill(r.shown.begin() + col, r.shown.end(), last);
      return leftOut;
    }
    // A run of changed cells, which stops where the erasable tail starts.
    int limit = erasable && col < tail ? std::min(tail, lastChanged + 1) : lastChanged + 1;
    int end = col + 1;
    while (end < limit && writes[end]) ++end;
    writer_.WriteCells(row, col, std::span(r.target).subspan(col, end - col));
    std::copy(r.target.begin() + col, r.target.begin() + end, r.shown.begin() + col);
    if (end > lastChanged) return leftOut;
    int next = end;
    while (!writes[next]) ++next;
    if (next > end) RewriteUnchanged(row, end, next);
    col = next;
  }
}

// Going back to `from` and writing the unchanged cells from..to-1 again may be
// shorter than moving straight to the change at `to`.
// InPen: the pen as it is shows all of them.
// InPenOfChange: the pen that the change needs shows all of them.
// None: a cell cannot be written, no pen shows them all, or the move is shorter.
Painter::Rewrite Painter::ChooseRewrite(int row, int from, int to) const {
  const Row& r = rows_[row];
  // The cheap tests first: most gaps fail on the pen, and most that pass are short.
  std::size_t bytes = 0;
  bool inPen = true;
  for (int col = from; col < to; ++col) {
    if (!writer_.CanWrite(row, col)) return Rewrite::None;
    bytes += Utf8Length(r.target[col].glyph);
    inPen = inPen && writer_.PenShows(r.target[col]);
  }
  if (!inPen) {
    const Shown& change = r.target[to];
    // The change's pen shows a glyph of another pen only if the change is a blank.
    if (!IsBlank(change)) {
      for (int col = from; col < to; ++col) {
        if (!IsBlank(r.target[col]) && r.target[col].pen != change.pen) return Rewrite::None;
      }
    }
    Pen next = writer_.PenFor(change);
    for (int col = from; col < to; ++col) {
      if (!Shows(next, r.target[col])) return Rewrite::None;
    }
  }
  // The move to the change is the one made when nothing is rewritten, so it is
  // the one asked first; the move back to `from` only when the cells alone do
  // not lose.
  std::optional<std::size_t> toChange;
  if (bytes > writer_.ShortestMove()) {
    toChange = writer_.MoveCost(row, to);
    if (bytes > *toChange) return Rewrite::None;
  }
  bytes += writer_.MoveCost(row, from);
  if (bytes > writer_.ShortestMove() && bytes > (toChange ? *toChange : writer_.MoveCost(row, to)))
    return Rewrite::None;
  return inPen ? Rewrite::InPen : Rewrite::InPenOfChange;
}

void Painter::RewriteUnchanged(int row, int from, int to) {
  Rewrite rewrite = ChooseRewrite(row, from, to);
  if (rewrite == Rewrite::None) return;
  const Row& r = rows_[row];
  // The change's pen is set before the unchanged cells rather than after them.
  if (rewrite == Rewrite::InPenOfChange) writer_.SetPenToDraw(r.target[to]);
  writer_.WriteCells(row, from, std::span(r.target).subspan(from, to - from));
}

// The pen to scroll a row in with, on a terminal whose erase leaves the pen's
// background (bce); none elsewhere.
// The row's trailing blanks give the background, so that they need no painting.
// Where the row's first glyph has that background, its whole pen is taken, so
// that the glyph needs no change of pen either.
std::optional<Shown> Painter::ScrollingPen(int row, const ScreenContents& screen) const {
  const Cell* cells = CellsOf(screen, row);
  if (!strings().backColourErase || cells == nullptr) return std::nullopt;
  // The row comes in across the whole terminal, past the cells kept.
  if (terminalColumns_ > columns_) return ShownOf(Outside);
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
Shown Painter::CommonestBlank() const {
  // What is not kept cell by cell is never drawn again: it must be cleared to
  // the blank of what lies past the screen.
  if (terminalColumns_ > columns_ || terminalLines_ > lines_) return ShownOf(Outside);
  // Counted in runs of one background, as most of a screen is one.
  std::map<int16_t, int> counts;
  int16_t runColour = DefaultColour;
  int run = 0;
  for (const Row& r : rows_) {
    for (const Shown& cell : r.target) {
      if (!IsBlank(cell)) continue;
      if (run > 0 && cell.pen.background != runColour) {
        counts[runColour] += run;
        run = 0;
      }
      runColour = cell.pen.background;
      ++run;
    }
  }
  if (run > 0) counts[runColour] += run;
  int16_t background = DefaultColour;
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
