#include "platform/terminal/frame.h"

#include <ncurses.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/video_bios.h"

namespace tome {

namespace {

// The cell beyond the BIOS's rows, on a terminal taller than the screen.
constexpr Cell Outside{' ', 0x00};

// DECSCUSR parameters for the terminfo capability Ss.
constexpr int BlinkingBlock = 1;
constexpr int BlinkingUnderline = 3;
constexpr int TerminalDefaultShape = 0;

// Sets the cursor shape where terminfo knows how (tmux and xterm do, screen
// does not). Curses has no call for this and would not buffer it with the frame.
void PutCursorShape(std::FILE* output, int style) {
  const char* setStyle = tigetstr("Ss");
  if (setStyle == nullptr || setStyle == reinterpret_cast<char*>(-1)) return;
  std::fputs(tiparm(setStyle, style), output);
  std::fflush(output);
}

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

void PutCell(int row, int col, Cell cell, Palette palette) {
  CellLook look = LookOf(cell.attr, palette, VideoBios.blinking);
  wchar_t glyph[2] = {look.invisible ? L' ' : static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), 0};
  attr_t attrs = A_NORMAL;
  if (look.bold) attrs |= A_BOLD;
  if (look.blink) attrs |= A_BLINK;
  if (look.underline) attrs |= A_UNDERLINE;
  if (look.reverse) attrs |= A_REVERSE;
  cchar_t c;
  setcchar(&c, glyph, attrs, static_cast<short>(look.pair), nullptr);
  // At the bottom right curses stores the cell and reports that the cursor
  // could not advance; the cell is still sent.
  mvwadd_wch(stdscr, row, col, &c);
}

}  // namespace

void Frame::Forget(int lines) {
  lines_ = lines;
  shown_.assign(static_cast<std::size_t>(lines) * ScreenColumns, std::nullopt);
  cursorVisible_.reset();
  cursorStyle_.reset();
}

void Frame::Paint(Palette palette) {
  if (blinking_ != VideoBios.blinking) {
    blinking_ = VideoBios.blinking;
    std::fill(shown_.begin(), shown_.end(), std::nullopt);
  }
  int rowsShown = std::min(lines_, VideoBios.rowsMinusOne + 1);
  for (int row = 0; row < lines_; ++row) {
    for (int col = 0; col < ScreenColumns; ++col) {
      int index = row * ScreenColumns + col;
      Cell cell = row < rowsShown ? TextScreen[index] : Outside;
      if (shown_[index] == cell) continue;
      PutCell(row, col, cell, palette);
      shown_[index] = cell;
    }
  }
  PlaceCursor(rowsShown);
  wnoutrefresh(stdscr);
}

void Frame::Scroll(int firstRow, int lastRow, bool insertAtTop) {
  int top = firstRow - 1;
  int bottom = std::min(lastRow, lines_) - 1;
  if (top < 0 || top > bottom) return;
  auto rowStart = [this](int row) { return shown_.begin() + row * ScreenColumns; };
  int blankRow = insertAtTop ? top : bottom;
  if (top < bottom) {
    // Curses turns this into a scrolling region and one index or reverse index.
    wsetscrreg(stdscr, top, bottom);
    scrollok(stdscr, TRUE);
    wscrl(stdscr, insertAtTop ? -1 : 1);
    scrollok(stdscr, FALSE);
    wsetscrreg(stdscr, 0, lines_ - 1);
    if (insertAtTop) {
      std::move_backward(rowStart(top), rowStart(bottom), rowStart(bottom + 1));
    } else {
      std::move(rowStart(top + 1), rowStart(bottom + 1), rowStart(top));
    }
  }
  std::fill(rowStart(blankRow), rowStart(blankRow + 1), std::nullopt);
}

void Frame::ShowNotice(std::string_view text, Palette palette) {
  Forget(lines_);
  werase(stdscr);
  wattr_set(stdscr, A_NORMAL, static_cast<short>(LookOf(0x07, palette, false).pair), nullptr);
  int row = 0;
  for (std::string_view line : WrapWords(text, COLS)) {
    if (row == LINES) break;
    mvwaddnstr(stdscr, row++, 0, line.data(), static_cast<int>(line.size()));
  }
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
  ShowCursor(false);
  leaveok(stdscr, TRUE);
  wnoutrefresh(stdscr);
}

void Frame::RestoreCursor() {
  ShowCursor(true);
  // The shape the user configured; terminfo's Se would force a steady block.
  PutCursorShape(output_, TerminalDefaultShape);
  cursorVisible_.reset();
  cursorStyle_.reset();
}

void Frame::PlaceCursor(int rowsShown) {
  const VideoBiosState& bios = VideoBios;
  bool visible = !bios.cursorHidden && bios.cursorRow < rowsShown && bios.cursorCol < ScreenColumns;
  ShowCursor(visible);
  leaveok(stdscr, !visible);
  if (!visible) return;
  int style = CursorStyle(bios);
  if (cursorStyle_ != style) {
    PutCursorShape(output_, style);
    cursorStyle_ = style;
  }
  wmove(stdscr, bios.cursorRow, bios.cursorCol);
}

// curs_set writes at once, ahead of the frame; it happens only when the
// visibility changes.
void Frame::ShowCursor(bool visible) {
  if (cursorVisible_ == visible) return;
  curs_set(visible ? 1 : 0);
  cursorVisible_ = visible;
  // cnorm may reset the shape (xterm's stops the blinking).
  if (visible) cursorStyle_.reset();
}

}  // namespace tome
