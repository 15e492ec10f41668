// Drives the painter as the terminal backend does: the reader writes cells, moves
// rows with the console's insert and delete of a row (which the backend passes
// on), the terminal changes size, another program borrows it, and a present
// paints. After every paint, models of the terminal fed with the bytes sent
// (as xterm and as xterm.js, where they part ways) must each show exactly the
// text screen and put the cursor where the BIOS has it.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/seen_cell.h"
#include "platform/terminal/painter.h"
#include "platform/terminal/palette.h"
#include "platform/terminal/terminfo_strings.h"
#include "platform/text_screen.h"
#include "platform/vt_screen.h"

namespace tome {

namespace {

struct TerminalType {
  const char* term;
  Palette palette;
};

// The types and palettes the painter's tests use; bce, line operations, regions
// only, eight colours and none.
constexpr TerminalType TerminalTypes[] = {
    {"xterm-256color", Palette::Vga256},  {"tmux-256color", Palette::Vga256},
    {"screen-256color", Palette::Vga256}, {"screen-256color", Palette::Monochrome},
    {"screen", Palette::Ansi8},           {"vt100", Palette::Monochrome},
};
constexpr std::size_t TypeCount = std::size(TerminalTypes);

constexpr int MaxColumns = 120;
constexpr int MaxLines = 60;
constexpr int MaxOperations = 64;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "frame_fuzz: %s\n", what.c_str());
  std::abort();
}

// One painter per terminal type for the whole run: the cache of expanded
// capabilities is keyed by where the painter keeps its strings.
Painter& PainterFor(std::size_t type) {
  static std::array<std::optional<Painter>, TypeCount> frames;
  std::optional<Painter>& frame = frames[type];
  if (!frame) {
    std::optional<TerminfoStrings> strings = TerminfoStringsFor(TerminalTypes[type].term);
    if (!strings) Fail(std::string("no terminfo entry for ") + TerminalTypes[type].term);
    frame.emplace(std::move(*strings));
  }
  return *frame;
}

// The reader's side: the text screen, the BIOS cursor and the blink switch.
struct Reader {
  std::vector<Cell> screen = std::vector<Cell>(ScreenColumns * MaxLines, Cell{});
  int rows = 25;
  bool blinking = true;
  bool cursorHidden = false;
  int cursorRow = 0, cursorCol = 0;
  bool blockCursor = false;

  Cell* Row(int row) { return &screen[static_cast<std::size_t>(row) * ScreenColumns]; }
};

// The terminal's side: its size, whether the backend shows the size notice,
// and a model of what it shows for each emulator.
struct Terminal {
  static constexpr Emulator Emulators[] = {Emulator::Xterm, Emulator::XtermJs};
  static constexpr const char* Names[] = {"xterm", "xterm.js"};

  int columns = 80, lines = 25;
  bool noticeShown = false;
  std::vector<VtScreen> shown;

  explicit Terminal(bool backColourErase) {
    for (Emulator e : Emulators) shown.emplace_back(columns, lines, backColourErase, e);
  }
  void Feed(const std::string& bytes) {
    for (VtScreen& s : shown) s.Feed(bytes);
  }
  void Resize() {
    for (VtScreen& s : shown) s.Resize(columns, lines);
  }
};

void CheckShowsTheScreen(const Reader& r, const Terminal& t, Palette palette) {
  for (std::size_t e = 0; e < t.shown.size(); ++e) {
    const VtScreen& shown = t.shown[e];
    std::string on = std::string(" on ") + Terminal::Names[e];
    for (int row = 0; row < t.lines; ++row) {
      for (int col = 0; col < t.columns; ++col) {
        bool onScreen = row < r.rows && col < ScreenColumns;
        Cell cell = onScreen ? r.screen[static_cast<std::size_t>(row) * ScreenColumns + col]
                             : Cell{' ', 0x00};
        Seen seen = SeenOf(shown.Cell(row, col));
        Seen expected = ExpectedSeen(cell, palette, r.blinking);
        if (!(seen == expected)) {
          Fail("row " + std::to_string(row) + " column " + std::to_string(col) + " shows " +
               Describe(seen) + " instead of " + Describe(expected) + on);
        }
      }
    }
    bool cursorShown = !r.cursorHidden && r.cursorRow < r.rows && r.cursorRow < t.lines &&
                       r.cursorCol < ScreenColumns;
    if (cursorShown && (shown.CursorRow() != r.cursorRow || shown.CursorCol() != r.cursorCol)) {
      Fail("the cursor is not where the BIOS has it" + on);
    }
  }
}

// The console's insert or delete of a row in a window as wide as the screen:
// the rows below move, a blank row of the console's attribute comes in.
void ConsoleScroll(Reader& r, int row, int bottom, bool insert, uint8_t attr) {
  if (insert) {
    for (int at = bottom; at > row; --at) std::copy_n(r.Row(at - 1), ScreenColumns, r.Row(at));
    std::fill_n(r.Row(row), ScreenColumns, Cell{' ', attr});
  } else {
    for (int at = row; at < bottom; ++at) std::copy_n(r.Row(at + 1), ScreenColumns, r.Row(at));
    std::fill_n(r.Row(bottom), ScreenColumns, Cell{' ', attr});
  }
}

enum class Operation {
  WriteText,
  FillRun,
  Scroll,
  Present,
  Resize,
  ScreenRows,
  BlinkSwitch,
  AnotherProgram,
  UntoldMove,
  kMaxValue = UntoldMove,
};

void Run(FuzzedDataProvider& in) {
  std::size_t type = in.ConsumeIntegralInRange<std::size_t>(0, TypeCount - 1);
  Palette palette = TerminalTypes[type].palette;
  Painter& frame = PainterFor(type);
  Reader r;
  Terminal t(frame.strings().backColourErase);
  // Whatever the previous input left, this one starts on an unknown terminal.
  frame.Forget(t.columns, t.lines);
  frame.Resume();
  t.Feed(frame.TakeOutput());

  auto present = [&] {
    t.noticeShown = t.columns < ScreenColumns || t.lines < MinScreenRows;
    if (t.noticeShown) {
      frame.ShowNotice("too small", palette);
    } else {
      frame.Paint({r.screen, r.rows, r.blinking},
                  {r.cursorRow, r.cursorCol, r.cursorHidden, r.blockCursor}, palette);
    }
    t.Feed(frame.TakeOutput());
    if (!t.noticeShown) CheckShowsTheScreen(r, t, palette);
  };

  for (int op = 0; op < MaxOperations && in.remaining_bytes() > 0; ++op) {
    switch (in.ConsumeEnum<Operation>()) {
      case Operation::WriteText: {
        int row = in.ConsumeIntegralInRange(0, r.rows - 1);
        int col = in.ConsumeIntegralInRange(0, ScreenColumns - 1);
        uint8_t attr = in.ConsumeIntegral<uint8_t>();
        std::string text = in.ConsumeRandomLengthString(ScreenColumns - col);
        for (std::size_t i = 0; i < text.size(); ++i) {
          r.Row(row)[col + i] = Cell{static_cast<uint8_t>(text[i]), attr};
        }
        break;
      }
      case Operation::FillRun: {
        int row = in.ConsumeIntegralInRange(0, r.rows - 1);
        int col = in.ConsumeIntegralInRange(0, ScreenColumns - 1);
        int rows = in.ConsumeIntegralInRange(1, r.rows - row);
        int length = in.ConsumeIntegralInRange(1, ScreenColumns - col);
        Cell cell{in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>()};
        for (int at = row; at < row + rows; ++at) std::fill_n(r.Row(at) + col, length, cell);
        break;
      }
      case Operation::Scroll: {
        int row = in.ConsumeIntegralInRange(0, r.rows - 1);
        int bottom = in.ConsumeIntegralInRange(row, r.rows - 1);
        bool insert = in.ConsumeBool();
        uint8_t attr = in.ConsumeIntegral<uint8_t>();
        ConsoleScroll(r, row, bottom, insert, attr);
        if (!t.noticeShown) frame.Scroll(row + 1, bottom + 1, insert);
        break;
      }
      case Operation::UntoldMove: {
        // A new page that keeps rows of the last one in other places, drawn
        // without the console's scrolling.
        int row = in.ConsumeIntegralInRange(0, r.rows - 1);
        int bottom = in.ConsumeIntegralInRange(row, r.rows - 1);
        int count = in.ConsumeIntegralInRange(1, std::max(bottom - row, 1));
        bool down = in.ConsumeBool();
        uint8_t attr = in.ConsumeIntegral<uint8_t>();
        for (int i = 0; i < count; ++i) ConsoleScroll(r, row, bottom, down, attr);
        break;
      }
      case Operation::Present:
        r.cursorHidden = in.ConsumeBool();
        r.cursorRow = in.ConsumeIntegralInRange(0, r.rows);
        r.cursorCol = in.ConsumeIntegralInRange(0, ScreenColumns);
        r.blockCursor = in.ConsumeBool();
        present();
        break;
      case Operation::Resize:
        t.columns = in.ConsumeIntegralInRange(ScreenColumns - 2, MaxColumns);
        t.lines = in.ConsumeIntegralInRange(MinScreenRows - 2, MaxLines);
        t.Resize();
        r.rows = RowsMinusOneFor(t.lines) + 1;
        frame.Forget(t.columns, t.lines);
        t.noticeShown = false;
        break;
      case Operation::ScreenRows:
        // A mode of fewer or more rows than the terminal has.
        r.rows = in.ConsumeIntegralInRange(MinScreenRows, std::min(t.lines + 2, MaxLines));
        break;
      case Operation::BlinkSwitch:
        r.blinking = !r.blinking;
        break;
      case Operation::AnotherProgram:
        frame.RestoreDefaults();
        t.Feed(frame.TakeOutput());
        // It leaves a scrolling region, a pen and text of its own.
        t.Feed("\x1b[3;7r\x1b[1;4;7;31;45mother program\r\n");
        frame.Resume();
        t.Feed(frame.TakeOutput());
        break;
    }
  }
  present();
}

}  // namespace

}  // namespace tome

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  try {
    tome::Run(in);
  } catch (const std::exception& e) {
    // The model meets a sequence it does not know.
    tome::Fail(e.what());
  }
  return 0;
}
