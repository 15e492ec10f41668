// What the terminal backend sends while the session runs: frames of changed
// cells, glyphs and colours, scrolls, the cursor, and the terminal's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "backend_session.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace tome {
namespace {

TEST_F(Session, FirstPresentShowsTheScreenOnTheAlternateScreen) {
  EXPECT_TRUE(Contains(first_, EnterAlternateScreen));
  ExpectShowsTheTextScreen();
  EXPECT_EQ(shown_.CursorRow(), 0);
  EXPECT_EQ(shown_.CursorCol(), 0);
}

TEST_F(Session, PresentSendsOnlyWhatChanged) {
  EXPECT_EQ(Present(), "");
  // Row 5, column 40, counted from zero, is row 6, column 41 in the terminal's own count, as the
  // expected move shows.
  StoreCell(5 * ScreenColumns + 40, Cell{'Q', 0x1E});
  // The move, the cell in the pen the terminal already has, the cursor back
  // where the BIOS has it; no attribute reset after.
  EXPECT_EQ(Present(), "\x1b[6;41HQ\x1b[H");
  ExpectShowsTheTextScreen();
  EXPECT_EQ(Present(), "");
}

// Reading keys must never write: anything sent between frames would paint over
// what the frame believes the terminal shows.
TEST_F(Session, ReadingKeysWritesNothing) {
  EXPECT_EQ(session_.KeysBeforeMarker("\x1b[Bx"), (Keys{{0, 80}, {'x', 0}}));
  EXPECT_EQ(pty().ReadOutput(), "");
  backend().Leave();
  pty().ReadOutput();
  Present();
  EXPECT_EQ(session_.KeysBeforeMarker("y"), (Keys{{'y', 0}}));
  EXPECT_EQ(pty().ReadOutput(), "");
}

TEST_F(Session, CharactersAreSentAsTheirUtf8Glyphs) {
  const struct {
    uint8_t byte;
    std::string_view glyph;
  } cases[] = {{1, "\u263a"},   {21, "\u00a7"},  {24, "\u2191"},  {127, "\u2302"},
               {174, "\u00ab"}, {196, "\u2500"}, {219, "\u2588"}, {0, " "}};
  for (const auto& c : cases) {
    StoreCell(10 * ScreenColumns + 50, Cell{'x', 0x1E});
    Present();
    StoreCell(10 * ScreenColumns + 50, Cell{c.byte, 0x1E});
    EXPECT_TRUE(Contains(Present(), c.glyph)) << int(c.byte);
    ExpectShowsTheTextScreen();
  }
}

TEST_F(Session, AttributesBecomeTheVgaColoursOfTheColourCube) {
  // The screen is yellow on blue; yellow on brown changes the background only.
  PutText(3, 60, "B", 0x6E);
  std::string out = Present();
  // 130 is 16 + 36*3 + 6*1 + 0, the brown of the 6 by 6 by 6 cube. The foreground is yellow
  // already, so no 38;5 may appear.
  EXPECT_TRUE(Contains(out, "\x1b[48;5;130mB")) << out;
  EXPECT_FALSE(Contains(out, "38;5;")) << out;
  ExpectShowsTheTextScreen();

  // Both colours change in one sequence; bit 7 brightens the background while
  // blinking is off, and blinks once it is on.
  PutText(3, 60, "W", 0xF0);
  out = Present();
  EXPECT_TRUE(Contains(out, "\x1b[38;5;16;48;5;231mW")) << out;
  EXPECT_FALSE(HasSgr(out, 5));
  ExpectShowsTheTextScreen();
  // No cell byte changes here, yet F0h now means grey 145 with blink instead of white 231, so
  // Present has to compare looks and not only bytes.
  VideoBios.blinking = true;
  out = Present();
  EXPECT_TRUE(Contains(out, "48;5;145")) << out;
  EXPECT_TRUE(HasSgr(out, 5)) << out;
  ExpectShowsTheTextScreen();
}

TEST_F(Session, ConsoleScrollSendsAboutOneRow) {
  // Deleting row 3 moves rows 4 to 25 up by one. The terminal must do that by scrolling: the text
  // of those rows may not be sent again, only the new bottom row.
  ConsoleGotoXY(1, 3);
  ConsoleDeleteLine();
  PutText(25, 3, "A new bottom row", 0x1E);
  std::string out = Present();
  EXPECT_TRUE(Contains(out, "A new bottom row"));
  EXPECT_LT(out.size(), 200u) << out;
  for (int row = 4; row <= 25; ++row) EXPECT_FALSE(Contains(out, RowText(row))) << out;
  ExpectShowsTheTextScreen();

  ConsoleGotoXY(1, 3);
  ConsoleInsertLine();
  PutText(3, 3, "An inserted row", 0x1E);
  out = Present();
  EXPECT_TRUE(Contains(out, "An inserted row"));
  EXPECT_LT(out.size(), 200u) << out;
  for (int row = 4; row <= 25; ++row) EXPECT_FALSE(Contains(out, RowText(row))) << out;
  ExpectShowsTheTextScreen();
}

// The three fields go to Session unchanged. The palette goes with the colours terminfo gives the
// type: 256 for Vga256, 8 for Ansi8 and none for Monochrome.
struct TerminalType {
  const char* term;
  bool backColourErase;
  Palette palette;
};

class AnyTerminal : public Session, public testing::WithParamInterface<TerminalType> {
 protected:
  // GetParam is static, so it can be called here although the parameter base is constructed after
  // Session.
  AnyTerminal() : Session(GetParam().term, GetParam().backColourErase, GetParam().palette) {}
};

// Scrolls of every region, in both directions, mixed with writes of any cell
// and attribute and with the blink switch: after each present the terminal
// shows exactly the text screen.
TEST_P(AnyTerminal, ScrollsAndWritesInAnyMixShowTheTextScreen) {
  // The fixed seed repeats the same steps on each run, so that a failure can be reproduced;
  // another standard library may spread the numbers differently and take other steps.
  std::mt19937 random(437);
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int step = 0; step < 300; ++step) {
    int top = pick(1, 25);
    // bottom is picked from top upwards, so a window can be a single row but never empty. About
    // one window in four covers only columns 5 to 60, where moving whole terminal rows would
    // disturb the cells beside it.
    int bottom = pick(top, 25);
    bool fullWidth = pick(0, 3) != 0;
    ConsoleWindow(fullWidth ? 1 : 5, static_cast<uint8_t>(top), fullWidth ? 80 : 60,
                  static_cast<uint8_t>(bottom));
    ConsoleGotoXY(1, static_cast<uint8_t>(pick(1, bottom - top + 1)));
    ConsoleAttr = static_cast<uint8_t>(pick(0, 255));
    switch (pick(0, 4)) {
      case 0:
        ConsoleInsertLine();
        break;
      case 1:
        ConsoleDeleteLine();
        break;
      case 2:
        ConsoleWrite("step " + std::to_string(step) + "\r\n");
        break;
      case 3:
        for (int i = pick(1, 40); i > 0; --i) {
          StoreCell(pick(0, 25 * ScreenColumns - 1),
                    Cell{static_cast<uint8_t>(pick(0, 255)), static_cast<uint8_t>(pick(0, 255))});
        }
        break;
      case 4:
        if (pick(0, 3) == 0) VideoBios.blinking = !VideoBios.blinking;
        break;
    }
    // Presents after about one step in three, so a frame often has to carry several scrolls,
    // writes and blink switches together.
    if (pick(0, 2) == 0) {
      Present();
      ExpectShowsTheTextScreen();
      // A fatal failure in the helper returns only from the helper, so the loop has to stop
      // itself.
      if (HasFatalFailure()) return;
    }
  }
  Present();
  ExpectShowsTheTextScreen();
  EXPECT_EQ(Present(), "");
}

INSTANTIATE_TEST_SUITE_P(Terminals, AnyTerminal,
                         testing::Values(TerminalType{"xterm-256color", true, Palette::Vga256},
                                         TerminalType{"tmux-256color", false, Palette::Vga256},
                                         TerminalType{"screen-256color", false, Palette::Vga256},
                                         TerminalType{"screen", false, Palette::Ansi8},
                                         TerminalType{"xterm", true, Palette::Ansi8},
                                         TerminalType{"linux", true, Palette::Ansi8},
                                         TerminalType{"vt100", false, Palette::Monochrome}),
                         [](const testing::TestParamInfo<TerminalType>& info) {
                           std::string name = info.param.term;
                           // Test names may hold only letters, digits and underscores, so
                           // xterm-256color becomes xterm_256color.
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST_F(Session, CursorFollowsTheBios) {
  BiosSetCursorShape(0x20, 0, true);
  std::string out = Present();
  EXPECT_TRUE(Contains(out, HideCursor)) << out;

  BiosSetCursorShape(6, 7, false);
  BiosSetCursorPosition(10, 4);
  out = Present();
  EXPECT_TRUE(Contains(out, ShowCursor)) << out;
  EXPECT_TRUE(Contains(out, BlinkingUnderlineCursor)) << out;
  EXPECT_EQ(shown_.CursorRow(), 4);
  EXPECT_EQ(shown_.CursorCol(), 10);

  BiosSetCursorShape(0, 7, false);
  EXPECT_TRUE(Contains(Present(), BlinkingBlockCursor));
  EXPECT_EQ(Present(), "");
}

// The rows of the new size are shown before the reader has been told of it.
TEST_F(Session, ResizeIsToldAndRepaints) {
  Resize(100, 40);
  std::string out = Present();
  EXPECT_EQ(backend().Size().columns, 100);
  EXPECT_EQ(backend().Size().rows, 40);
  EXPECT_TRUE(Contains(out, RowText(1)));
  ExpectShowsTheTextScreen(40);
}

TEST_F(Session, AKeyTypedAroundAResizeIsNotLost) {
  pty().Type("k");
  Resize(90, 30);
  EXPECT_EQ(session_.KeysFor("", 1), (Keys{{'k', 0}}));
  EXPECT_EQ(backend().Size().rows, 30);
}

// Whether the size changed while the reader was busy or while it waited, the
// wait ends, so that the reader can lay its screen out again.
TEST_F(Session, AResizeEndsTheNextWait) {
  using Clock = std::chrono::steady_clock;
  Resize(90, 30);
  Present();
  Clock::time_point start = Clock::now();
  backend().WaitForKeys(KeyBuffer, 60000);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(backend().Size().rows, 30);

  std::thread resizer([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pty().Resize(100, 35);
  });
  start = Clock::now();
  backend().WaitForKeys(KeyBuffer, 60000);
  resizer.join();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(backend().Size().rows, 35);
  EXPECT_TRUE(KeyBuffer.empty());
}

TEST_F(Session, TooSmallATerminalShowsANoticeUntilItGrows) {
  Resize(60, 20);
  std::string out = Present();
  // The notice is 52 characters long, and 8 blanks fill the row to the terminal's 60 columns.
  EXPECT_EQ(Utf8(shown_.Row(0)),
            "tome needs at least 80 x 5; this terminal is 60 x 20" + std::string(8, ' '));
  EXPECT_FALSE(Contains(out, RowText(1)));
  ExpectKeysDoNothing();

  Resize(80, 25);
  Present();
  ExpectShowsTheTextScreen();
  EXPECT_EQ(session_.KeysBeforeMarker("k"), (Keys{{'k', 0}}));
}

TEST_F(Session, NoSizeBreaksIt) {
  const struct {
    int columns, rows;
  } sizes[] = {{1, 1}, {1, 30}, {79, 25}, {80, 4}, {80, 5}, {81, 6}, {120, 60}, {80, 25}};
  for (auto size : sizes) {
    Resize(size.columns, size.rows);
    Present();
    bool tooSmall = size.columns < 80 || size.rows < 5;
    EXPECT_EQ(backend().Size().rows, size.rows);
    // As the reader does after every wait.
    TakeDisplaySize();
    if (tooSmall) {
      EXPECT_EQ(Utf8(shown_.Row(0)).substr(0, 4), std::string("tome").substr(0, size.columns));
    }
    backend().ScrollRows(1, 25, false);
    backend().ScrollRows(2, 256, true);
    ConsoleFullWindow();
    ConsoleWrite("text\r\n");
    Present();
    if (tooSmall) {
      ExpectKeysDoNothing();
    } else {
      ExpectShowsTheTextScreen(size.rows);
      EXPECT_EQ(session_.KeysBeforeMarker("z"), (Keys{{'z', 0}}));
    }
  }
}

TEST(MonochromeSession, ShowsAttributesWithoutColours) {
  PtyBackend session("xterm-256color");
  // The palette is chosen when the session starts.
  VideoBios.adapter = MdaAnswers();
  FillScreen(25);
  PutText(2, 1, "R", 0x70);
  PutText(3, 1, "U", 0x01);
  PutText(4, 1, "I", 0x0F);
  PutText(5, 1, "\x0f", 0x00);
  PresentScreen();
  std::string out = session.pty().ReadOutput();
  EXPECT_TRUE(HasSgr(out, 7)) << out;
  EXPECT_TRUE(HasSgr(out, 4)) << out;
  EXPECT_TRUE(HasSgr(out, 1)) << out;
  EXPECT_FALSE(Contains(out, "38;5;")) << out;
  EXPECT_FALSE(Contains(out, "\u263c")) << out;  // 00h is invisible
}

class EightColourSession : public Session {
 protected:
  EightColourSession() : Session("screen", false, Palette::Ansi8) {}
};

TEST_F(EightColourSession, BrightForegroundIsBoldAndBrightBackgroundDark) {
  // Leaves the pen plain grey on black, so the next frame has to send everything: in 9Eh the
  // foreground 14 is brown 6 plus the bright bit, sent as bold and 33, and the background 9 is
  // blue 1 plus that bit, sent as plain 44.
  PutText(3, 60, "Y", 0x07);
  Present();
  PutText(3, 60, "Y", 0x9E);  // yellow on light blue: bold brown on blue
  std::string out = Present();
  EXPECT_TRUE(Contains(out, "\x1b[1;33;44mY")) << out;
  ExpectShowsTheTextScreen();
}

}  // namespace
}  // namespace tome
