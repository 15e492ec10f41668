// The terminal backend on a pseudo-terminal, for tests: helpers that read what
// it sent, and a session on an 80 x 25 xterm with a model of what the terminal
// shows.
#pragma once

#include <gtest/gtest.h>
#include <termios.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "format/cp437.h"
#include "platform/terminal/palette.h"
#include "platform/text_screen.h"
#include "platform/video_bios.h"
#include "pty_terminal.h"
#include "seen_cell.h"
#include "vt_screen.h"

namespace tome {

using Keys = std::vector<KeyEvent>;

// Sequences that xterm-256color's terminfo gives, which these tests look for.
inline constexpr std::string_view EnterAlternateScreen = "\x1b[?1049h";
inline constexpr std::string_view LeaveAlternateScreen = "\x1b[?1049l";
inline constexpr std::string_view HideCursor = "\x1b[?25l";
inline constexpr std::string_view ShowCursor = "\x1b[?25h";
inline constexpr std::string_view BlinkingUnderlineCursor = "\x1b[3 q";
inline constexpr std::string_view BlinkingBlockCursor = "\x1b[1 q";
inline constexpr std::string_view DefaultCursorShape = "\x1b[0 q";

inline bool Contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

inline bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The attribute parameters (bold 1, underline 4, blink 5, reverse 7 ...) of every
// SGR sequence in the output, leaving out the colour numbers of 38;5;n and 48;5;n.
inline std::vector<int> SgrAttributes(std::string_view out) {
  std::vector<int> attributes;
  for (std::size_t at = out.find("\x1b["); at != std::string_view::npos;
       at = out.find("\x1b[", at + 2)) {
    std::size_t end = out.find_first_not_of("0123456789;", at + 2);
    if (end == std::string_view::npos || out[end] != 'm') continue;
    std::vector<int> params;
    std::string_view body = out.substr(at + 2, end - at - 2);
    while (!body.empty()) {
      std::size_t semicolon = body.find(';');
      params.push_back(std::atoi(std::string(body.substr(0, semicolon)).c_str()));
      body = semicolon == std::string_view::npos ? "" : body.substr(semicolon + 1);
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (params[i] == 38 || params[i] == 48) {
        i += 2;
      } else {
        attributes.push_back(params[i]);
      }
    }
  }
  return attributes;
}

inline bool HasSgr(std::string_view out, int attribute) {
  std::vector<int> attributes = SgrAttributes(out);
  return std::find(attributes.begin(), attributes.end(), attribute) != attributes.end();
}

inline void PutText(int row, int col, std::string_view text, uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    StoreCell((row - 1) * ScreenColumns + col - 1 + static_cast<int>(i),
              Cell{static_cast<uint8_t>(text[i]), attr});
  }
}

inline std::string RowText(int row) {
  return "Row " + std::to_string(row) + " of the page";
}

inline void FillScreen(int rows) {
  for (int i = 0; i < rows * ScreenColumns; ++i) StoreCell(i, Cell{' ', 0x1E});
  for (int row = 1; row <= rows; ++row) PutText(row, 3, RowText(row), 0x1E);
}

inline std::string Utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

// The text screen's cells as the terminal should show them, in the BIOS's blink setting.
inline Seen ExpectedSeen(Cell cell, Palette palette) {
  return ExpectedSeen(cell, palette, VideoBios.blinking);
}

// The row of the text screen as the terminal should show it.
inline std::string ExpectedRow(int row, Palette palette) {
  std::u32string glyphs;
  for (int col = 0; col < ScreenColumns; ++col) {
    glyphs += ExpectedGlyph(TextScreen[row * ScreenColumns + col], palette, VideoBios.blinking);
  }
  return Utf8(glyphs);
}

// A session on an 80 x 25 terminal, with a model of what the terminal shows.
class Session : public testing::Test {
 protected:
  explicit Session(const char* term = "xterm-256color", bool backColourErase = true,
                   Palette palette = Palette::Vga256)
      : session_(term), shown_(80, 25, backColourErase), palette_(palette) {}
  void SetUp() override {
    VideoBios.blinking = false;
    FillScreen(25);
    first_ = Present();
  }
  std::string Present() {
    PresentScreen();
    return Sync();
  }
  // What the backend has sent since, also fed to the model.
  std::string Sync() {
    std::string out = pty().ReadOutput();
    shown_.Feed(out);
    return out;
  }
  void Resize(int columns, int rows) {
    Sync();
    pty().Resize(columns, rows);
    shown_.Resize(columns, rows);
  }
  // The terminal shows every row of the text screen that fits, as glyphs at its
  // left, each cell in the look of its attribute.
  void ExpectShowsTheTextScreen(int terminalRows = 25) {
    int rows = std::min(VideoBios.rowsMinusOne + 1, terminalRows);
    for (int row = 0; row < rows; ++row) {
      ASSERT_EQ(Utf8(shown_.Row(row).substr(0, ScreenColumns)), ExpectedRow(row, palette_))
          << "row " << row;
      for (int col = 0; col < ScreenColumns; ++col) {
        Seen expected = ExpectedSeen(TextScreen[row * ScreenColumns + col], palette_);
        Seen seen = SeenOf(shown_.Cell(row, col));
        ASSERT_EQ(seen, expected) << "row " << row << " column " << col << ": " << Describe(seen)
                                  << " instead of " << Describe(expected);
      }
    }
  }
  // A key typed now reaches nobody: the wait runs out with nothing queued.
  void ExpectKeysDoNothing() {
    pty().Type("k");
    backend().WaitForKeys(KeyBuffer, 150);
    EXPECT_TRUE(KeyBuffer.empty());
  }
  Backend& backend() { return session_.backend(); }
  PtyTerminal& pty() { return session_.pty(); }

  PtyBackend session_;
  VtScreen shown_;
  Palette palette_;
  std::string first_;
};

}  // namespace tome
