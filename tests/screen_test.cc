/*
 * Checks the routines that write straight into screen memory, the saved windows built on them, the
 * cursor, and the questions put to the display adapter. The fixture first fills the visible screen
 * with a known pattern, so that a test sees both what was written and what should have been left
 * alone. Window tests copy the whole screen before opening and compare it after closing.
 */
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/text_screen.h"
#include "platform/video_bios.h"
#include "screen/adapter.h"
#include "screen/cursor.h"
#include "screen/direct_write.h"
#include "screen/fills.h"
#include "screen/frames.h"
#include "screen/windows.h"
#include "support/reader_run.h"

namespace tome {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() : run_(BookLayout{}) {
    // A screen with something distinct in every cell.
    for (int i = 0; i < ScreenColumns * 25; ++i) {
      // Letters repeat after 26 cells and attributes after 251. The two together repeat only after
      // 26 * 251 = 6526 cells, far more than the 2000 filled here.
      TextScreen[i] = Cell{static_cast<uint8_t>('A' + i % 26), static_cast<uint8_t>(i % 251)};
    }
  }
  // Takes columns and rows counted from 1, as the routines under test do.
  Cell At(int col, int row) const { return TextScreen[(row - 1) * ScreenColumns + col - 1]; }

  ReaderRun run_;
};

TEST_F(ScreenTest, DirectWritersWrapAndKeepWhatTheyShould) {
  // A hundred characters fill row 1 and run on through column 20 of row 2.
  PutString(1, 1, 0x1F, std::string(100, 'x'));
  EXPECT_EQ(At(80, 1).ch, 'x');
  EXPECT_EQ(At(20, 2), (Cell{'x', 0x1F}));
  EXPECT_NE(At(21, 2).ch, 'x');
  PutChars(1, 1, "abc");
  // PutChars changes characters alone, so the attribute from the string before it stays.
  EXPECT_EQ(At(3, 1), (Cell{'c', 0x1F}));
  PutAttr(1, 3, 0x4E, 80);
  EXPECT_EQ(At(80, 3).attr, 0x4E);
  EXPECT_NE(At(1, 4).attr, 0x4E);
  PutString(80, 256, 0x07, "past the end");  // dropped, never written outside the screen
  EXPECT_EQ(RepeatChar('x', 0).Length(), 0u);
  EXPECT_EQ(RepeatChar('x', 255).Length(), 255u);
}

TEST_F(ScreenTest, FillsAndFrames) {
  EXPECT_EQ(FillString('-', 0).Length(), 0u);
  EXPECT_EQ(FillString('-', 80).Length(), 80u);
  // Lengths up to 80 are filled; one more gives a single character instead.
  EXPECT_EQ(FillString('-', 81).View(), "-");
  // The area asks for column 90 but must be cut at 80, where text from PutString would run on.
  ClearArea(70, 5, 90, 5, 7, 1);
  EXPECT_EQ(At(80, 5), (Cell{' ', 0x17}));
  EXPECT_NE(At(1, 6).ch, ' ') << "no wrap past column 80";

  Cell inside = At(30, 12);
  DrawFrame(21, 10, 61, 16, 15, 1, 2);
  EXPECT_EQ(At(21, 10), (Cell{0xC9, 0x1F}));
  EXPECT_EQ(At(61, 10).ch, 0xBB);
  EXPECT_EQ(At(21, 16).ch, 0xC8);
  EXPECT_EQ(At(61, 16).ch, 0xBC);
  EXPECT_EQ(At(22, 10).ch, 0xCD);
  EXPECT_EQ(At(60, 16).ch, 0xCD);
  EXPECT_EQ(At(21, 11).ch, 0xBA);
  EXPECT_EQ(At(61, 15).ch, 0xBA);
  EXPECT_EQ(At(30, 12), inside);
  // A style number such as 42 is taken as the character to draw with, and 42 is '*', for corners
  // and sides alike.
  DrawFrame(1, 1, 5, 3, 7, 0, 42);
  EXPECT_EQ(At(1, 1).ch, '*');
  EXPECT_EQ(At(3, 3).ch, '*');
  EXPECT_EQ(At(5, 2).ch, '*');
}

TEST_F(ScreenTest, CentredText) {
  Cell before = At(40, 7);
  CentreString(1, 80, 7, 7, 0, "");
  EXPECT_EQ(At(40, 7), before);
  CentreString(1, 80, 7, 7, 0, "x");
  EXPECT_EQ(At(40, 7), (Cell{'x', 0x07}));
  // 74 characters leave 6 columns, so the text starts in column 4.
  CentreString(1, 80, 8, 7, 0, std::string(74, 'y'));
  EXPECT_EQ(At(4, 8).ch, 'y');
  EXPECT_NE(At(3, 8).ch, 'y');
  // Text wider than the span starts at its left edge and is not cut: 20 characters from column 10
  // reach column 29.
  CentreString(10, 20, 9, 7, 0, "longer than the span");
  EXPECT_EQ(At(10, 9).ch, 'l');
  EXPECT_EQ(At(29, 9).ch, 'n');
}

TEST_F(ScreenTest, WindowRestoresTheScreenAndCursorByteForByte) {
  // The position and shape must be set before the window opens, since closing has to bring back
  // exactly these.
  PlaceCursor(33, 4);
  SetCursorShape(6, 7);
  auto before = TextScreen;
  OpenWindow(8, 6, 72, 20, 15, 1, 1);
  ASSERT_EQ(WindowStack.size(), 1u);
  const SavedWindow& w = WindowStack.back();
  EXPECT_EQ((w.x2 - w.x1 + 1) * (w.y2 - w.y1 + 1), 65 * 15);
  // The outer columns 8 and 72 stay blank and the frame stands one column further in, at 9 and 71.
  EXPECT_EQ(At(8, 6), (Cell{' ', 0x1F}));
  EXPECT_EQ(At(9, 6).ch, 0xDA);
  EXPECT_EQ(At(71, 20).ch, 0xD9);
  EXPECT_EQ(At(72, 13), (Cell{' ', 0x1F}));
  // The text, the hidden cursor and its new place are all changes that CloseWindow has to undo.
  PutString(30, 10, 0x4F, "drawn inside");
  CursorOff();
  PlaceCursor(1, 1);
  CloseWindow();
  EXPECT_TRUE(TextScreen == before);
  EXPECT_EQ(VideoBios.cursorCol + 1, 33);
  EXPECT_EQ(VideoBios.cursorRow + 1, 4);
  EXPECT_FALSE(VideoBios.cursorHidden);
  EXPECT_EQ(VideoBios.cursorTop, 6);
  EXPECT_EQ(VideoBios.cursorBottom, 7);
  CloseWindow();
  EXPECT_TRUE(TextScreen == before) << "a second close does nothing";
}

TEST_F(ScreenTest, ShadowedWindow) {
  auto before = TextScreen;
  Cell under = At(9, 12);
  OpenWindow(10, 5, 30, 12, 15, 1, 7);
  // The reference may be used only while the window is on the stack.
  const SavedWindow& w = WindowStack.back();
  // The shadow falls one column to the left and one row below, so the saved area grows from
  // columns 10 to 30 and rows 5 to 12 to include column 9 and row 13. Otherwise closing would
  // leave the shadow behind.
  EXPECT_EQ(w.x1, 9);
  EXPECT_EQ(w.y2, 13);
  EXPECT_EQ(At(11, 5).ch, 0xC9) << "double frame";
  EXPECT_EQ(At(9, 12), (Cell{under.ch, 0x03})) << "shadow keeps the character";
  EXPECT_EQ(At(9, 13).attr, 0x03);
  EXPECT_EQ(At(29, 13).attr, 0x03);
  // The shadow is shifted down and left, so it misses the window's top row on the left and its
  // last column below.
  EXPECT_NE(At(9, 5).attr, 0x03);
  EXPECT_NE(At(30, 13).attr, 0x03);
  CloseWindow();
  EXPECT_TRUE(TextScreen == before);

  // There is no column to the left for a shadow here, and the saved area must stay the size of the
  // window.
  OpenWindow(1, 5, 30, 12, 15, 1, 7);
  EXPECT_EQ(WindowStack.back().x1, 1);
  EXPECT_EQ(WindowStack.back().y2, 12) << "no shadow at column 1";
  CloseWindow();
  EXPECT_TRUE(TextScreen == before);
}

TEST_F(ScreenTest, CursorShapes) {
  CursorOff();
  uint8_t col, row, top, bottom;
  GetCursor(col, row, top, bottom);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(bottom, 0);
  CursorOn();
  GetCursor(col, row, top, bottom);
  EXPECT_EQ(top, 6);
  EXPECT_EQ(bottom, 7);
  ScreenSegment = MonoSegment;
  CursorOn();
  EXPECT_EQ(VideoBios.cursorTop, 12);
  EXPECT_EQ(VideoBios.cursorBottom, 13);
  ScreenSegment = ColourSegment;
}

TEST(Adapter, DisplayQueries) {
  struct Case {
    const char* what;
    AdapterAnswers adapter;
    bool colour, egaOrVga;
    uint8_t code;
  };
  AdapterAnswers vgaMode2 = VgaColourAnswers();
  vgaMode2.videoMode = 2;
  AdapterAnswers noDisplay = VgaColourAnswers();
  // With a combination of 0 the adapter code is 0, yet the display must still count as a colour
  // EGA or VGA, so those answers cannot rest on the code.
  noDisplay.displayCombination = 0;
  AdapterAnswers egaMono = EgaColourAnswers();
  egaMono.egaMonochrome = true;
  const std::vector<Case> cases = {
      {"VGA colour", VgaColourAnswers(), true, true, 8},
      {"EGA colour", EgaColourAnswers(), true, true, 6},
      {"EGA mono", egaMono, false, true, 5},
      {"CGA", CgaAnswers(), true, false, 2},
      {"MDA", MdaAnswers(), false, false, 1},
      {"mode 2 on a VGA", vgaMode2, false, true, 8},
      {"no display reported", noDisplay, true, true, 0},
  };
  for (const Case& c : cases) {
    VideoBios.adapter = c.adapter;
    EXPECT_EQ(IsColourDisplay(), c.colour) << c.what;
    EXPECT_EQ(HasEgaOrVga(), c.egaOrVga) << c.what;
    EXPECT_EQ(DisplayAdapter(), c.code) << c.what;
    // The queries above read the adapter directly, but SnowCheck and ScreenSegment are set by this
    // call and would otherwise still belong to the case before.
    ScreenInit();
    EXPECT_EQ(SnowCheck, !c.egaOrVga && c.adapter.videoMode != 7) << c.what;
    EXPECT_EQ(ScreenSegment, c.adapter.videoMode == 7 ? MonoSegment : ColourSegment) << c.what;
  }
  EXPECT_EQ(MakeAttr(15, 1), 0x1F);
  EXPECT_EQ(MakeAttr(0, 7), 0x70);
  // The background goes into the upper four bits without being cut to three: 9 * 16 + 15 = 159,
  // which is 0x9F.
  EXPECT_EQ(MakeAttr(15, 9), 0x9F);
  EXPECT_EQ(MakeAttr(0, 14), 0xE0);
}

}  // namespace
}  // namespace tome
