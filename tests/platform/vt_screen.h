// Enough of xterm to follow what the backend sends for the terminal types it is
// tested on: which character each cell of the screen ends up showing, in which
// colours and attributes. A sequence it does not know fails the test rather
// than being guessed at. Cells that a terminal may fill as it likes (erased
// without bce, or in reverse video) get a colour that matches nothing. Where
// the emulators that claim to be xterm part ways, the model follows the one
// it is told to.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tome {

// A cell's character and the SGR state it was written in.
struct VtCell {
  // The terminal's own colour; and one that the terminal may have chosen.
  static constexpr int Default = -1;
  static constexpr int Unknown = -100;

  char32_t ch = U' ';
  int foreground = Default;
  int background = Default;
  bool bold = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
  std::string link;  // the hyperlink (OSC 8) it was written in
};

// The emulators whose ways the model knows.
enum class Emulator {
  Xterm,
  // xterm.js (VS Code's terminal): the lines that SD brings in are blank in its
  // default colours, whatever the pen, although its other scrolls and its
  // erases leave the pen's background as xterm's do.
  XtermJs,
};

class VtScreen {
 public:
  // backColourErase: erasing leaves the current background, as xterm does.
  VtScreen(int columns, int rows, bool backColourErase = true, Emulator emulator = Emulator::Xterm)
      : bce_(backColourErase), emulator_(emulator) {
    Resize(columns, rows);
  }

  // A new size keeps what fits, as xterm does; the program repaints anyway.
  void Resize(int columns, int rows) {
    // Both sizes must be at least 1, or the cursor would end up at -1. Added rows and columns get
    // default cells whatever the pen holds, and the scroll region becomes the full screen, since
    // the old margins may lie outside the new size.
    columns_ = columns;
    rows_ = rows;
    cells_.resize(static_cast<std::size_t>(rows));
    for (std::vector<VtCell>& row : cells_) row.resize(static_cast<std::size_t>(columns));
    top_ = 0;
    bottom_ = rows - 1;
    row_ = std::min(row_, rows - 1);
    col_ = std::min(col_, columns - 1);
    wrapPending_ = false;
  }

  void Feed(std::string_view bytes) {
    // The parser's state lives in the object, so a sequence or a UTF-8 character may be split
    // between two calls.
    for (char c : bytes) Take(static_cast<unsigned char>(c));
  }

  std::u32string Row(int row) const {
    std::u32string text;
    for (const VtCell& cell : cells_[static_cast<std::size_t>(row)]) text += cell.ch;
    return text;
  }
  const VtCell& Cell(int row, int col) const {
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
  }
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_; }
  // Whether the wheel sends cursor keys on the alternate screen (DECSET 1007).
  bool AlternateScroll() const { return alternateScroll_; }
  // A hyperlink was open when the last bytes ended.
  bool LinkOpen() const { return !pen_.link.empty(); }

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
        if (c == 7) return Osc();
        if (c == 27) {
          state_ = State::OscEscape;
          return;
        }
        sequence_ += static_cast<char>(c);
        return;
      case State::OscEscape:
        return Osc();
    }
  }

  void Text(unsigned char c) {
    // Each continuation byte adds six bits: E2 94 80 starts with 2, becomes 0x94 and then 0x2500,
    // which is printed. A byte that does not continue the character abandons it and is taken by
    // itself.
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
        // The column stays as it is. Without clearing the pending wrap, the next character would
        // move down a second row.
        wrapPending_ = false;
        return LineFeed();
      case '\b':
        MoveTo(row_, col_ - 1);
        return;
      case '\t':
        // Stops are eight columns apart: from column 5 to 8, from 8 to 16. On an 80-column screen,
        // column 75 goes to 79, the last one.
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
        sequence_.clear();
        state_ = State::Osc;
        return;
      case '(':
      case ')':
        state_ = State::Charset;
        return;
      case 'M':  // reverse index
        wrapPending_ = false;
        if (row_ == top_) return ScrollDown(top_, 1, Erased());
        return MoveTo(row_ - 1, col_);
      case '=':
      case '>':
        return;
    }
    Fail(std::string("ESC ") + static_cast<char>(c));
  }

  int Param(const std::vector<int>& params, std::size_t i, int fallback) const {
    // A zero counts as missing, so CSI 0 A moves up one row just as CSI A does. J and K pass 0 as
    // the fallback because 0 is a choice of its own there.
    return i < params.size() && params[i] > 0 ? params[i] : fallback;
  }

  // OSC 8 ; params ; URI starts a hyperlink, an empty URI ends it; the
  // others (titles) change no cell.
  void Osc() {
    state_ = State::Text;
    if (!sequence_.starts_with("8;")) return;
    std::size_t uri = sequence_.find(';', 2);
    if (uri == std::string::npos) Fail("OSC " + sequence_);
    pen_.link = sequence_.substr(uri + 1);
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
      if ((final == 'h' || final == 'l') && Param(params, 0, 0) == 1049) {
        for (std::vector<VtCell>& row : cells_) std::fill(row.begin(), row.end(), VtCell{});
      }
      if ((final == 'h' || final == 'l') && Param(params, 0, 0) == 1007) {
        alternateScroll_ = final == 'h';
      }
      if (final == 'h' || final == 'l') return;
      if (final == 'c') return;  // the Linux console's cursor shape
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
        Line().erase(Line().begin() + col_, Line().begin() + std::min(col_ + n, columns_));
        Line().resize(static_cast<std::size_t>(columns_), Erased());
        return;
      case 'L':
      case 'M':
        if (row_ < top_ || row_ > bottom_) return;
        if (final == 'L') {
          ScrollDown(row_, n, Erased());
        } else {
          ScrollUp(row_, n);
        }
        return MoveTo(row_, 0);
      case 'S':
        return ScrollUp(top_, n);
      case 'T':
        return ScrollDown(top_, n, emulator_ == Emulator::XtermJs ? VtCell{} : Erased());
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
      case 'm':
        return Sgr(params);
      case 't':  // window title stack
        return;
    }
    Fail("CSI " + sequence_ + final);
  }

  void Sgr(const std::vector<int>& params) {
    for (std::size_t i = 0; i < params.size(); ++i) {
      int p = params[i];
      if (p == 38 || p == 48) {
        if (i + 2 >= params.size() || params[i + 1] != 5) Fail("SGR " + std::to_string(p));
        (p == 38 ? pen_.foreground : pen_.background) = params[i + 2];
        i += 2;
      } else if (p == 0) {
        std::string link = std::move(pen_.link);  // SGR leaves the hyperlink alone
        pen_ = VtCell{};
        pen_.link = std::move(link);
      } else if (p == 1 || p == 22) {
        pen_.bold = p == 1;
      } else if (p == 4 || p == 24) {
        pen_.underline = p == 4;
      } else if (p == 5 || p == 25) {
        pen_.blink = p == 5;
      } else if (p == 7 || p == 27) {
        pen_.reverse = p == 7;
      } else if (p >= 30 && p <= 37) {
        pen_.foreground = p - 30;
      } else if (p >= 90 && p <= 97) {
        pen_.foreground = p - 90 + 8;
      } else if (p >= 40 && p <= 47) {
        pen_.background = p - 40;
      } else if (p >= 100 && p <= 107) {
        pen_.background = p - 100 + 8;
      } else if (p == 39) {
        pen_.foreground = VtCell::Default;
      } else if (p == 49) {
        pen_.background = VtCell::Default;
      } else {
        Fail("SGR " + std::to_string(p));
      }
    }
  }

  // What erasing leaves: the current background with bce, otherwise the
  // default; a terminal may do as it likes in reverse video or underlined.
  VtCell Erased() const {
    VtCell blank;
    // Only the background carries over from the pen. With background 4, erasing leaves 4 with bce
    // and Unknown without it.
    if (pen_.reverse || pen_.underline || (!bce_ && pen_.background != VtCell::Default)) {
      blank.background = VtCell::Unknown;
    } else if (bce_) {
      blank.background = pen_.background;
    }
    return blank;
  }

  std::vector<VtCell>& Line() { return cells_[static_cast<std::size_t>(row_)]; }

  void Print(char32_t c) {
    // Writing the last column leaves the cursor on it; the wrap waits for the next character, so
    // filling the bottom right cell does not scroll.
    if (wrapPending_) {
      wrapPending_ = false;
      col_ = 0;
      LineFeed();
    }
    if (insert_) InsertBlanks(1);
    VtCell cell = pen_;
    cell.ch = c;
    Line()[static_cast<std::size_t>(col_)] = cell;
    last_ = c;
    if (col_ == columns_ - 1) {
      wrapPending_ = true;
    } else {
      ++col_;
    }
  }

  void InsertBlanks(int n) {
    Line().insert(Line().begin() + col_, static_cast<std::size_t>(n), Erased());
    Line().resize(static_cast<std::size_t>(columns_));
  }

  void MoveTo(int row, int col) {
    wrapPending_ = false;
    row_ = std::clamp(row, 0, rows_ - 1);
    col_ = std::clamp(col, 0, columns_ - 1);
  }

  void LineFeed() {
    // Only the bottom margin scrolls. Below the region the cursor moves down and then stays on the
    // last row.
    if (row_ == bottom_) return ScrollUp(top_, 1);
    if (row_ < rows_ - 1) ++row_;
  }

  // Rows from..bottom_ move up by n; blank rows come in at the bottom.
  void ScrollUp(int from, int n) {
    for (int i = 0; i < n; ++i) {
      // The erase shortens the grid by one, so inserting at bottom_ puts the rows below the region
      // back in place: with rows 0 to 4 and region 1 to 3, the result is 0, 2, 3, blank, 4.
      cells_.erase(cells_.begin() + from);
      cells_.insert(cells_.begin() + bottom_,
                    std::vector<VtCell>(static_cast<std::size_t>(columns_), Erased()));
    }
  }

  // Rows from..bottom_ move down by n; rows of `blank` come in at `from`.
  void ScrollDown(int from, int n, const VtCell& blank) {
    for (int i = 0; i < n; ++i) {
      cells_.erase(cells_.begin() + bottom_);
      cells_.insert(cells_.begin() + from,
                    std::vector<VtCell>(static_cast<std::size_t>(columns_), blank));
    }
  }

  // Blanks from (row, col) up to, not including, (endRow, endCol); endCol 0 ends at a row's start.
  void Erase(int row, int col, int endRow, int endCol) {
    for (int r = row; r <= std::min(endRow, rows_ - 1); ++r) {
      int from = r == row ? col : 0;
      int to = r == endRow ? endCol : columns_;
      for (int c = from; c < to; ++c)
        cells_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = Erased();
    }
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("the terminal model does not know " + what);
  }

  bool bce_;
  Emulator emulator_;
  int columns_ = 0;
  int rows_ = 0;
  std::vector<std::vector<VtCell>> cells_;
  VtCell pen_;
  int row_ = 0;
  int col_ = 0;
  int top_ = 0;
  int bottom_ = 0;
  bool wrapPending_ = false;
  bool insert_ = false;
  bool alternateScroll_ = false;
  char32_t last_ = U' ';
  State state_ = State::Text;
  // The bytes between CSI and its final byte, kept as text so that Fail can show them.
  std::string sequence_;
  char32_t utf8_ = 0;
  int utf8Left_ = 0;
};

}  // namespace tome
