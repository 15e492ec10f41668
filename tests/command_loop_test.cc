#include "app/command_loop.h"

#include <gtest/gtest.h>

#include "book/book_image.h"
#include "input/keys.h"
#include "platform/machine.h"
#include "platform/video_bios.h"
#include "screen/attributes.h"
#include "support/numbered_book.h"
#include "support/reader_run.h"

namespace tome {
namespace {

BookLayout Book(int menuEntries = 0) {
  return Titled(WithEntries(NumberedBook(40), menuEntries, 10), "Loop");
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

// An extended key carries a scan code where a plain key has its character, and 113 is also the
// character code of q, so the value alone must not decide.
TEST(CommandLoop, ExtendedKeysReadingQDoNotQuit) {
  ReaderRun run(Book());
  run.Keys({Ext(113) /* Alt+F10 */, Ext(16) /* Alt+Q */});
  EXPECT_EQ(run.Run(), -1);
}

TEST(CommandLoop, AltCStepsToTheNextSchemeAndRedraws) {
  struct Case {
    const char* what;
    uint8_t scheme;
    AdapterAnswers adapter;
    uint8_t expectedScheme;
    uint8_t expectedNormal;
    uint8_t expectedStatus;
  };
  const Case cases[] = {
      {"next scheme", 17, VgaColourAnswers(), 18, 0xF0, 0x70},
      {"wraps from 18 to 0", 18, VgaColourAnswers(), 0, 0x07, 0x70},
      {"no schemes on monochrome", 5, MdaAnswers(), 5, 0x07, 0x70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BookLayout b = Book();
    // Set before the run is built, so the reader starts in this scheme and one Alt+C makes the
    // step, 17 to 18 or 18 to 0.
    b.colourScheme = c.scheme;
    ReaderRun run(b, c.adapter);
    run.Keys({Ext(scan::AltC)});
    EXPECT_EQ(run.Run(), -1);
    EXPECT_EQ(ColourScheme(), c.expectedScheme);
    EXPECT_EQ(NormalAttr, c.expectedNormal);
    EXPECT_EQ(run.AttrAt(1, 2), c.expectedNormal) << "the page in the scheme's colours";
    EXPECT_EQ(run.AttrAt(1, 1), c.expectedStatus) << "the status rows in the scheme's colours";
  }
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
  // VideoBios counts from 0. The question fills columns 3 to 13, and the Y offered as the answer
  // is in column 15.
  EXPECT_EQ(VideoBios.cursorCol + 1, 15);
  EXPECT_EQ(VideoBios.cursorRow + 1, 25);
}

TEST(QuitQuestion, AnswersEndOrReturn) {
  struct Case {
    std::vector<KeyEvent> keys;
    int exitCode;
  };
  // A key that is no answer leaves the question waiting: in the fourth case neither a nor Alt+Y
  // counts, and the y after them does.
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
  // The q behind the break would end the run with 0, so a result of 255 shows it was not acted on.
  run.Keys({Key('x'), BreakEvent, Key('q')});
  EXPECT_EQ(run.Run(), 255);
  EXPECT_EQ(run.backend.consoleText, "^C\r\n");
  EXPECT_TRUE(run.backend.left);
}

}  // namespace
}  // namespace tome
