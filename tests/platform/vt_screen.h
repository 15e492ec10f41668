// Enough of xterm to follow what curses sends for TERM=xterm-256color: which
// character each cell of the screen ends up showing (colours are left out).
// A sequence it does not know fails the test rather than being guessed at.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tome {

class VtScreen {
 public:
  VtScreen(int columns, int rows) { Resize(columns, rows); }

  // A new size keeps what fits, as xterm does; the program repaints anyway.
  void Resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    cells_.resize(static_cast<std::size_t>(rows));
    for (std::u32string& row : cells_) row.resize(static_cast<std::size_t>(columns), U' ');
    top_ = 0;
    bottom_ = rows - 1;
    row_ = std::min(row_, rows - 1);
    col_ = std::min(col_, columns - 1);
    wrapPending_ = false;
  }

  void Feed(std::string_view bytes) {
    for (char c : bytes) Take(static_cast<unsigned char>(c));
  }

  std::u32string Row(int row) const { return cells_[static_cast<std::size_t>(row)]; }
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_; }

 private:
  enum class State { Text, Escape, Charset, Csi, Osc, OscEscape };

  void Take(unsigned char c) {
    switch (state_) {
      case State::Text:
        return Text(c);
      case State::Escape:
        return Escape(c);
      case State::Charset:
        state_ = State::Text;
        return;
      case State::Csi:
        if (c >= 0x40 && c <= 0x7E) {
          state_ = State::Text;
          return Csi(static_cast<char>(c));
        }
        sequence_ += static_cast<char>(c);
        return;
      case State::Osc:
        if (c == 7) state_ = State::Text;
        if (c == 27) state_ = State::OscEscape;
        return;
      case State::OscEscape:
        state_ = State::Text;
        return;
    }
  }

  void Text(unsigned char c) {
    if (utf8Left_ > 0 && (c & 0xC0) == 0x80) {
      utf8_ = (utf8_ << 6) | (c & 0x3F);
      if (--utf8Left_ == 0) Print(utf8_);
      return;
    }
    utf8Left_ = 0;
    if (c >= 0xF0) return Begin(c & 0x07, 3);
    if (c >= 0xE0) return Begin(c & 0x0F, 2);
    if (c >= 0xC0) return Begin(c & 0x1F, 1);
    if (c >= 0x20 && c != 0x7F) return Print(c);
    switch (c) {
      case 27:
        state_ = State::Escape;
        return;
      case '\r':
        MoveTo(row_, 0);
        return;
      case '\n':
        wrapPending_ = false;
        return LineFeed();
      case '\b':
        MoveTo(row_, col_ - 1);
        return;
      case '\t':
        MoveTo(row_, std::min((col_ / 8 + 1) * 8, columns_ - 1));
        return;
      case '\a':
      case 0x0E:  // SO
      case 0x0F:  // SI
        return;
    }
    Fail(std::string("control character ") + std::to_string(c));
  }

  void Begin(char32_t bits, int continuation) {
    utf8_ = bits;
    utf8Left_ = continuation;
  }

  void Escape(unsigned char c) {
    state_ = State::Text;
    switch (c) {
      case '[':
        sequence_.clear();
        state_ = State::Csi;
        return;
      case ']':
        state_ = State::Osc;
        return;
      case '(':
      case ')':
        state_ = State::Charset;
        return;
      case 'M':  // reverse index
        wrapPending_ = false;
        if (row_ == top_) return ScrollDown(top_, 1);
        return MoveTo(row_ - 1, col_);
      case '=':
      case '>':
        return;
    }
    Fail(std::string("ESC ") + static_cast<char>(c));
  }

  int Param(const std::vector<int>& params, std::size_t i, int fallback) const {
    return i < params.size() && params[i] > 0 ? params[i] : fallback;
  }

  void Csi(char final) {
    bool isPrivate = !sequence_.empty() && sequence_[0] == '?';
    bool spaced = !sequence_.empty() && sequence_.back() == ' ';
    std::vector<int> params;
    std::string number;
    for (char ch : sequence_ + ";") {
      if (ch >= '0' && ch <= '9') {
        number += ch;
      } else if (ch == ';') {
        params.push_back(number.empty() ? 0 : std::stoi(number));
        number.clear();
      }
    }
    int n = Param(params, 0, 1);
    if (spaced && final == 'q') return;  // cursor shape
    if (isPrivate) {
      if ((final == 'h' || final == 'l') && Param(params, 0, 0) == 1049) Erase(0, 0, rows_, 0);
      if (final == 'h' || final == 'l') return;
      Fail("CSI ?" + sequence_ + final);
    }
    switch (final) {
      case 'H':
        return MoveTo(Param(params, 0, 1) - 1, Param(params, 1, 1) - 1);
      case 'A':
        return MoveTo(std::max(row_ - n, row_ >= top_ ? top_ : 0), col_);
      case 'B':
        return MoveTo(std::min(row_ + n, row_ <= bottom_ ? bottom_ : rows_ - 1), col_);
      case 'C':
        return MoveTo(row_, col_ + n);
      case 'D':
        return MoveTo(row_, col_ - n);
      case 'G':
        return MoveTo(row_, n - 1);
      case 'd':
        return MoveTo(n - 1, col_);
      case 'J':
        if (Param(params, 0, 0) == 0) return Erase(row_, col_, rows_, 0);
        if (Param(params, 0, 0) == 1) return Erase(0, 0, row_, col_ + 1);
        return Erase(0, 0, rows_, 0);
      case 'K':
        if (Param(params, 0, 0) == 0) return Erase(row_, col_, row_ + 1, 0);
        if (Param(params, 0, 0) == 1) return Erase(row_, 0, row_, col_ + 1);
        return Erase(row_, 0, row_ + 1, 0);
      case 'X':
        return Erase(row_, col_, row_, std::min(col_ + n, columns_));
      case '@':
        return InsertBlanks(n);
      case 'P':
        Line().erase(static_cast<std::size_t>(col_), static_cast<std::size_t>(n));
        Line().resize(static_cast<std::size_t>(columns_), U' ');
        return;
      case 'L':
      case 'M':
        if (row_ < top_ || row_ > bottom_) return;
        if (final == 'L') {
          ScrollDown(row_, n);
        } else {
          ScrollUp(row_, n);
        }
        return MoveTo(row_, 0);
      case 'S':
        return ScrollUp(top_, n);
      case 'T':
        return ScrollDown(top_, n);
      case 'r':
        top_ = Param(params, 0, 1) - 1;
        bottom_ = Param(params, 1, rows_) - 1;
        return MoveTo(0, 0);
      case 'b':
        for (int i = 0; i < n; ++i) Print(last_);
        return;
      case 'h':
      case 'l':
        if (Param(params, 0, 0) == 4) insert_ = final == 'h';
        return;
      case 'm':  // colours and attributes
      case 't':  // window title stack
        return;
    }
    Fail("CSI " + sequence_ + final);
  }

  std::u32string& Line() { return cells_[static_cast<std::size_t>(row_)]; }

  void Print(char32_t c) {
    if (wrapPending_) {
      wrapPending_ = false;
      col_ = 0;
      LineFeed();
    }
    if (insert_) InsertBlanks(1);
    Line()[static_cast<std::size_t>(col_)] = c;
    last_ = c;
    if (col_ == columns_ - 1) {
      wrapPending_ = true;
    } else {
      ++col_;
    }
  }

  void InsertBlanks(int n) {
    Line().insert(static_cast<std::size_t>(col_), static_cast<std::size_t>(n), U' ');
    Line().resize(static_cast<std::size_t>(columns_));
  }

  void MoveTo(int row, int col) {
    wrapPending_ = false;
    row_ = std::clamp(row, 0, rows_ - 1);
    col_ = std::clamp(col, 0, columns_ - 1);
  }

  void LineFeed() {
    if (row_ == bottom_) return ScrollUp(top_, 1);
    if (row_ < rows_ - 1) ++row_;
  }

  // Rows from..bottom_ move up by n; blank rows come in at the bottom.
  void ScrollUp(int from, int n) {
    for (int i = 0; i < n; ++i) {
      cells_.erase(cells_.begin() + from);
      cells_.insert(cells_.begin() + bottom_,
                    std::u32string(static_cast<std::size_t>(columns_), U' '));
    }
  }

  // Rows from..bottom_ move down by n; blank rows come in at `from`.
  void ScrollDown(int from, int n) {
    for (int i = 0; i < n; ++i) {
      cells_.erase(cells_.begin() + bottom_);
      cells_.insert(cells_.begin() + from,
                    std::u32string(static_cast<std::size_t>(columns_), U' '));
    }
  }

  // Blanks from (row, col) up to, not including, (endRow, endCol); endCol 0 ends at a row's start.
  void Erase(int row, int col, int endRow, int endCol) {
    for (int r = row; r <= std::min(endRow, rows_ - 1); ++r) {
      int from = r == row ? col : 0;
      int to = r == endRow ? endCol : columns_;
      for (int c = from; c < to; ++c)
        cells_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = U' ';
    }
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("the terminal model does not know " + what);
  }

  int columns_ = 0;
  int rows_ = 0;
  std::vector<std::u32string> cells_;
  int row_ = 0;
  int col_ = 0;
  int top_ = 0;
  int bottom_ = 0;
  bool wrapPending_ = false;
  bool insert_ = false;
  char32_t last_ = U' ';
  State state_ = State::Text;
  std::string sequence_;
  char32_t utf8_ = 0;
  int utf8Left_ = 0;
};

}  // namespace tome
