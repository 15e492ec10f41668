#include "app/command_loop.h"

#include <gtest/gtest.h>

#include "book/book_image.h"
#include "input/keys.h"
#include "platform/video_bios.h"
#include "screen/attributes.h"
#include "support/reader_run.h"

namespace tome {
namespace {

BookLayout Book(int menuEntries = 0) {
  BookLayout b;
  b.title = "Loop";
  for (int i = 1; i <= 40; ++i) b.lines.push_back("line " + std::to_string(i));
  for (int i = 1; i <= menuEntries; ++i) {
    b.menuEntries.push_back("Entry " + std::to_string(i));
    b.sectionStarts.push_back(i * 10);
  }
  return b;
}

TEST(CommandLoop, QuitsOnQEitherCase) {
  for (char q : {'q', 'Q'}) {
    ReaderRun run(Book());
    run.Keys({Key('x'), Key(q)});
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.backend.left);
    // The closing step: the screen cleared in the start attribute, the cursor shown.
    EXPECT_EQ(run.RowText(2), std::string(80, ' '));
    EXPECT_EQ(run.AttrAt(1, 2), StartAttr);
    EXPECT_FALSE(VideoBios.cursorHidden);
  }
}

TEST(CommandLoop, ExtendedKeysReadingQDoNotQuit) {
  ReaderRun run(Book());
  run.Keys({Ext(113) /* Alt+F10 */, Ext(16) /* Alt+Q */});
  EXPECT_EQ(run.Run(), -1);
}

TEST(CommandLoop, AltCCyclesTheSchemesAndRedraws) {
  BookLayout b = Book();
  b.colourScheme = 17;
  ReaderRun run(b);
  run.Keys({Ext(scan::AltC)});
  EXPECT_EQ(run.Run(), -1);
  EXPECT_EQ(ColourScheme(), 18);
  EXPECT_EQ(NormalAttr, 0xF0);
  EXPECT_EQ(run.AttrAt(1, 2), 0xF0);
  EXPECT_EQ(run.AttrAt(1, 1), 0x70);
  run.Keys({Ext(scan::AltC)});
  EXPECT_EQ(run.Run(), -1);
}

TEST(CommandLoop, AltCWrapsFrom18ToZero) {
  BookLayout b = Book();
  b.colourScheme = 18;
  ReaderRun run(b);
  run.Keys({Ext(scan::AltC)});
  EXPECT_EQ(run.Run(), -1);
  EXPECT_EQ(ColourScheme(), 0);
  EXPECT_EQ(NormalAttr, 0x07);
}

TEST(CommandLoop, AltCDoesNothingOnMonochrome) {
  BookLayout b = Book();
  b.colourScheme = 5;
  ReaderRun run(b, MdaAnswers());
  run.Keys({Ext(scan::AltC)});
  EXPECT_EQ(run.Run(), -1);
  EXPECT_EQ(ColourScheme(), 5);
  EXPECT_EQ(NormalAttr, 0x07);
}

TEST(QuitQuestion, AsksOnTheBottomRowWithTheCursorOnY) {
  ReaderRun run(Book());
  run.Keys({Key(27)});
  EXPECT_EQ(run.Run(), -1);
  EXPECT_EQ(run.RowText(25).substr(0, 17), "  Quit? (Y/N) Y  ");
  EXPECT_EQ(run.AttrAt(1, 25), 0x07);
  // The rest of the bottom row is left as it was.
  EXPECT_EQ(run.AttrAt(18, 25), StatusAttr);
  EXPECT_FALSE(VideoBios.cursorHidden);
  EXPECT_EQ(VideoBios.cursorCol + 1, 15);
  EXPECT_EQ(VideoBios.cursorRow + 1, 25);
}

TEST(QuitQuestion, AnswersEndOrReturn) {
  struct Case {
    std::vector<KeyEvent> keys;
    int exitCode;
  };
  const std::vector<Case> cases = {
      {{Key(27), Key('y')}, 0},  {{Key(27), Key('Y')}, 0},
      {{Key(27), Key(13)}, 0},   {{Key(27), Key('a'), Ext(21) /* Alt+Y */, Key('y')}, 0},
      {{Key(27), Key('n')}, -1}, {{Key(27), Key(27)}, -1},
  };
  for (const Case& c : cases) {
    ReaderRun run(Book());
    run.Keys(c.keys);
    EXPECT_EQ(run.Run(), c.exitCode);
    if (c.exitCode == -1) {
      EXPECT_TRUE(VideoBios.cursorHidden);
      EXPECT_EQ(run.RowText(25).substr(0, 4), " L: ") << "the status row is back";
    }
  }
}

TEST(QuitQuestion, EscOpensTheMenuInABookWithOne) {
  ReaderRun run(Book(2));
  run.Keys({Key(13), Key(27)});
  EXPECT_EQ(run.Run(), -1);
  EXPECT_EQ(run.RowText(25).substr(3, 12), " Select with");
}

TEST(CtrlBreak, EndsWithCaretCAnd255) {
  ReaderRun run(Book());
  run.Keys({Key('x'), BreakEvent, Key('q')});
  EXPECT_EQ(run.Run(), 255);
  EXPECT_EQ(run.backend.consoleText, "^C\r\n");
  EXPECT_TRUE(run.backend.left);
}

}  // namespace
}  // namespace tome
