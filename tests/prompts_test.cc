/*
 * Drives the bottom-row prompts as a user would: the yes/no question, the key choice, the text
 * field and the press-any-key message, plus two text-writing helpers. Each prompt test brings up a
 * page view, queues keys and checks in one script, and then calls the prompt, which works through
 * the script while it waits. Checks inside the script see the prompt on display; those after the
 * call see what it left in shared state such as ChoiceKey, PromptKey, ConsoleAttr and the cursor.
 * The script has to be queued before the call, because the call does not return until a key ends
 * it.
 */
#include "input/prompts.h"

#include <gtest/gtest.h>

#include "input/keys.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/text_screen.h"
#include "platform/video_bios.h"
#include "screen/adapter.h"
#include "screen/attributes.h"
#include "screen/cursor.h"
#include "screen/direct_write.h"
#include "support/numbered_book.h"
#include "support/reader_run.h"

namespace tome {
namespace {

BookLayout Book() {
  return Titled(NumberedBook(60), "Prompts");
}

// The page view is up, as it is when a command asks something.
struct PageView {
  ReaderRun run{Book()};
  PageView() { run.Start(); }
  // A prompt that returned too early would leave later checks unrun, and the test would pass
  // without them; the empty script rules that out.
  ~PageView() { EXPECT_TRUE(run.backend.script.empty()) << "every key and check was reached"; }
  std::string Bottom() const { return run.RowText(ScreenRows); }
  // VideoBios counts columns and rows from 0, the tests count them from 1.
  int CursorColumn() const { return VideoBios.cursorCol + 1; }
  int CursorRow() const { return VideoBios.cursorRow + 1; }
};

constexpr std::string_view StatusStart = " L:   23  38%";

TEST(AskYesNo, AnswersAndDefaults) {
  struct Case {
    bool answer;
    std::vector<KeyEvent> keys;
    bool result;
  };
  // Enter keeps the value that answer came in with; Y and N in either case set it whatever it was.
  // Passed-over keys come before the deciding one, so a wrongly accepted key would also leave part
  // of the script unread.
  const std::vector<Case> cases = {
      {true, {Key(13)}, true},
      {false, {Key(13)}, false},
      {true, {Key('n')}, false},
      {false, {Key('y')}, true},
      {true, {Key('N')}, false},
      // Esc, extended keys reading Y or N, and other letters are passed over.
      {false, {Key(27), Ext('Y'), Ext('y'), Ext(scan::Down), Key('x'), Key('Y')}, true},
      {true, {Key(27), Ext('N'), Key('q'), Key(13)}, true},
  };
  for (const Case& c : cases) {
    PageView v;
    v.run.Keys(c.keys);
    bool answer = c.answer;
    AskYesNo("Pause after each page", answer);
    EXPECT_EQ(answer, c.result);
    // The last key is the one that ended the question. Enter has no upper case, so a default taken
    // with it leaves 13 in ChoiceKey, not Y or N.
    EXPECT_EQ(ChoiceKey, UpCase(c.keys.back().ch));
    EXPECT_TRUE(VideoBios.cursorHidden);
    EXPECT_EQ(ConsoleAttr, NormalAttr);
    EXPECT_EQ(v.Bottom().substr(0, 13), StatusStart) << "the status rows are back";
  }
}

TEST(AskYesNo, QuestionWithTheCursorOnTheDefault) {
  for (bool answer : {true, false}) {
    PageView v;
    v.run.Then([&] {
      std::string shown = std::string(" Pause after each page ? (Y/N) ") + (answer ? "Y " : "N ");
      EXPECT_EQ(v.Bottom().substr(0, shown.size()), shown);
      EXPECT_EQ(v.run.AttrAt(1, 25), PromptAttr);
      EXPECT_EQ(v.run.AttrAt(static_cast<int>(shown.size()), 25), PromptAttr);
      // The prompt is 33 columns wide here, so column 34 is the first one it must not touch.
      EXPECT_EQ(v.run.AttrAt(static_cast<int>(shown.size()) + 1, 25), StatusAttr)
          << "the rest of the row keeps what was there";
      // The shown text ends in the answer and one space, so the answer stands one column before
      // its end: 33 - 1 = 32.
      EXPECT_EQ(v.CursorColumn(), static_cast<int>(shown.size()) - 1);
      EXPECT_EQ(v.CursorRow(), 25);
      EXPECT_FALSE(VideoBios.cursorHidden);
    });
    v.run.Keys({Key(13)});
    AskYesNo("Pause after each page", answer);
  }
}

TEST(AskChoice, AcceptsOnlyItsOrdinaryKeysUpperCased) {
  PageView v;
  // An extended key is refused although its code reads as W, and the letter a and Enter because
  // they are not in the list. Only the w gets through, matched without regard to case.
  v.run.Keys({Ext('W'), Key('a'), Key(13), Key('w')});
  EXPECT_EQ(AskChoice(" <W>hole or <P>art? P ", "WP\x1b"), 'W');
  EXPECT_EQ(ChoiceKey, 'W');
  EXPECT_TRUE(VideoBios.cursorHidden);
  EXPECT_EQ(v.Bottom().substr(0, 22), " <W>hole or <P>art? P ") << "the caller redraws the row";
}

TEST(AskLine, ShowsThePromptAndAFieldOf37Columns) {
  PageView v;
  v.run.Then([&] {
    EXPECT_EQ(v.Bottom().substr(0, 18), " Text to find: old");
    // Only the background bits of PromptAttr are kept; the foreground becomes 0x0F, so the prompt
    // text differs from the other prompts but shares their background.
    EXPECT_EQ(v.run.AttrAt(1, 25), (PromptAttr & 0x70) | 0x0F);
    EXPECT_EQ(v.run.AttrAt(16, 25), 0x1F);
    EXPECT_EQ(v.run.AttrAt(52, 25), 0x1F);
    EXPECT_EQ(v.run.AttrAt(53, 25), StatusAttr) << "right of the field the row stays";
    // The field starts at column 16 and the cursor waits behind the three letters of the default:
    // 16 + 3 = 19.
    EXPECT_EQ(v.CursorColumn(), 19);
    EXPECT_EQ(ConsoleAttr, 0x1F);
  });
  v.run.Keys({Key(13)});
  EXPECT_EQ(AskLine("Text to find: ", "old").View(), "old");
  EXPECT_EQ(PromptKey, 13);
  EXPECT_TRUE(VideoBios.cursorHidden);
  EXPECT_EQ(v.CursorColumn(), 1);
  EXPECT_EQ(v.CursorRow(), 1);
  EXPECT_EQ(ConsoleAttr, NormalAttr);
  EXPECT_EQ(v.Bottom().substr(0, 13), StatusStart);
}

TEST(AskLine, Outcomes) {
  struct Case {
    std::string def;
    std::vector<KeyEvent> keys;
    std::string result;
    uint8_t promptKey;
    bool extended;
  };
  // Esc gives back the default whatever was edited, while Up and Down end the prompt like Enter
  // and keep the edit. A letter typed first replaces the whole default, so z gives "z", but
  // Backspace typed first edits it, so "abc" becomes "ab".
  const std::vector<Case> cases = {
      {"abc", {Key('x'), Key('y'), Key(27)}, "abc", 27, false},
      {"abc", {Ext(scan::Home), Ext(scan::Del), Key(27)}, "abc", 27, false},
      {"", {Key(13)}, "", 13, false},
      {"abc", {Key(8), Ext(scan::Up)}, "ab", scan::Up, true},
      {"abc", {Key('z'), Ext(scan::Down)}, "z", scan::Down, true},
  };
  for (const Case& c : cases) {
    PageView v;
    v.run.Keys(c.keys);
    EXPECT_EQ(AskLine("Text to find: ", c.def).View(), c.result);
    EXPECT_EQ(PromptKey, c.promptKey);
    EXPECT_EQ(ExtendedKey, c.extended);
  }
}

// " Text to find: " takes columns 1..15, the field 16..52.
TEST(AskLine, ALongerTextScrollsInTheFieldAndTheRowAroundItStays) {
  std::string def;
  for (int i = 0; i < 100; ++i) def.push_back(static_cast<char>('0' + i % 10));
  PageView v;
  auto field = [&] { return v.Bottom().substr(15, 37); };
  v.run.Then([&] {
    // The cursor stands behind character 100 and needs a column of its own. The left mark takes
    // another, which leaves 35 of the 37 columns for text, so the view starts at offset 100 - 35 =
    // 65.
    EXPECT_EQ(field(), "\xAE" + def.substr(65) + " ");
    EXPECT_EQ(v.CursorColumn(), 52);
    EXPECT_EQ(v.run.AttrAt(52, 25), 0x1F);
    EXPECT_EQ(v.run.AttrAt(53, 25), StatusAttr);
    EXPECT_EQ(v.Bottom().substr(0, 15), " Text to find: ");
  });
  v.run.Keys({Ext(scan::Home)});
  v.run.Then([&] {
    // At the start nothing is hidden on the left, so 36 characters fit before the mark that shows
    // more text on the right.
    EXPECT_EQ(field(), def.substr(0, 36) + "\xAF");
    EXPECT_EQ(v.CursorColumn(), 16);
    EXPECT_EQ(v.run.AttrAt(53, 25), StatusAttr);
  });
  v.run.Keys({Key(13)});
  EXPECT_EQ(AskLine("Text to find: ", def, 255).View(), def);
}

TEST(AskLine, AKeyNoFieldCanTakeRingsAndKeepsTheOldText) {
  PageView v;
  // End moves the cursor first, so the s is appended; as the first key on its own it would have
  // replaced the old text.
  v.run.Keys({UntypeableKey, Ext(scan::End), Key('s'), Key(13)});
  EXPECT_EQ(AskLine("Text to find: ", "old").View(), "olds");
  EXPECT_EQ(v.run.backend.bells, 1);
}

TEST(PressAnyKey, MessageUntilAnyKeyThenTheStatusRows) {
  for (KeyEvent key : {Key('x'), Ext(scan::Up), Key(27)}) {
    PageView v;
    v.run.Then([&] {
      // The two leading spaces, the message, the fixed ending and two trailing spaces make 38
      // columns, so column 39 still has the status colour.
      EXPECT_EQ(v.Bottom().substr(0, 38), "  Printer not ready.  Press any key.  ");
      EXPECT_EQ(v.run.AttrAt(38, 25), PromptAttr);
      EXPECT_EQ(v.run.AttrAt(39, 25), StatusAttr);
      EXPECT_TRUE(VideoBios.cursorHidden);
    });
    v.run.Keys({key});
    PressAnyKey("Printer not ready");
    EXPECT_EQ(v.Bottom().substr(0, 13), StatusStart);
  }
}

// Outside a field such a key never came: no wait ends on it, and a look for
// waiting keys does not see it.
TEST(PressAnyKey, AKeyNoFieldCanTakeIsNoKey) {
  PageView v;
  v.run.Keys({UntypeableKey});
  // This check is reached only if the wait is still on after the untypeable key, and it sees the
  // message still standing.
  v.run.Then([&] { EXPECT_TRUE(v.Bottom().starts_with("  File write error.  Press any key.  ")); });
  v.run.Keys({Key('x')});
  PressAnyKey("File write error");
  EXPECT_EQ(v.run.backend.bells, 0);
  // Looking for a waiting key also removes the untypeable one from the buffer, so it cannot turn
  // up in a later read.
  QueueKey(UntypeableKey);
  EXPECT_FALSE(KeyWaiting());
  EXPECT_TRUE(KeyBuffer.empty());
}

TEST(PressAnyKey, LongMessageStopsAtTheRowsEnd) {
  PageView v;
  // Row 26 follows the last visible row, so text running past column 80 would overwrite these
  // marks.
  PutString(1, 26, 0x07, std::string(80, '#'));
  v.run.Then([&] {
    EXPECT_EQ(v.Bottom(), "  " + std::string(78, 'm'));
    EXPECT_EQ(v.run.RowText(26), std::string(80, '#'));
  });
  v.run.Keys({Key(13)});
  PressAnyKey(std::string(90, 'm'));
}

TEST(FastWriteHere, WritesAtTheCursorAndMovesItAfter) {
  PageView v;
  ConsoleAttr = 0x4E;
  CursorTo(10, 5);
  // An empty text must leave the cursor where it is.
  FastWriteHere("");
  EXPECT_EQ(v.CursorColumn(), 10);
  FastWriteHere("abc");
  EXPECT_EQ(v.run.RowText(5).substr(9, 3), "abc");
  EXPECT_EQ(v.run.AttrAt(12, 5), 0x4E);
  EXPECT_EQ(v.CursorColumn(), 13);
  EXPECT_EQ(v.CursorRow(), 5);
}

TEST(WriteCentred, StartColumns) {
  struct Case {
    int length, start;
  };
  // The start is half of the free columns plus 1, rounded down: for 10 letters (80 - 10) / 2 + 1 =
  // 36, for 79 it is 1. A text wider than the range starts at column 1 as well.
  for (Case c : {Case{10, 36}, Case{80, 1}, Case{81, 1}, Case{79, 1}, Case{0, 41}}) {
    PageView v;
    PutString(1, 5, 0x07, std::string(80, '.'));
    PutString(1, 6, 0x07, std::string(80, '.'));
    WriteCentred(1, 80, 5, 0x5A, std::string(static_cast<std::size_t>(c.length), 'w'));
    std::string row = v.run.RowText(5);
    if (c.length > 0) {
      EXPECT_EQ(row.find('w'), static_cast<std::size_t>(c.start - 1)) << c.length;
      EXPECT_EQ(v.run.AttrAt(c.start, 5), 0x5A);
    } else {
      // An empty text has no letter to look for, so the row is checked to be untouched.
      EXPECT_EQ(row, std::string(80, '.'));
    }
    // The 81st letter lands in the first column of the next row.
    EXPECT_EQ(v.run.RowText(6).substr(0, 1), c.length == 81 ? "w" : ".") << "not cut";
  }
}

// A display that changes size while a prompt waits gets the prompt again on its new bottom row.
TEST(Prompts, AskedAgainOnTheNewBottomRowAfterAResize) {
  PageView v;
  v.run.Keys({Key('a'), Key('b')});
  // The resize and the check are separate steps, so that the prompt has a chance to notice the new
  // size and draw itself again in between.
  v.run.Then([&] { v.run.backend.size.rows = 30; });
  v.run.Then([&] {
    EXPECT_EQ(v.run.RowText(30).substr(0, 17), " Text to find: ab");
    EXPECT_EQ(v.run.AttrAt(16, 30), 0x1F);
    EXPECT_EQ(v.CursorRow(), 30);
    // Both typed letters survive the resize, and the cursor stays behind them: 16 + 2 = 18. The c
    // typed next is appended.
    EXPECT_EQ(v.CursorColumn(), 18);
  });
  v.run.Keys({Key('c'), Key(13)});
  EXPECT_EQ(AskLine("Text to find: ", "").View(), "abc");
  EXPECT_EQ(v.run.RowText(30).substr(0, 4), " L: ");

  // The same in the other direction, from 30 rows back to 25, with a question in place of a field.
  v.run.Then([&] { v.run.backend.size.rows = 25; });
  v.run.Then([&] {
    EXPECT_EQ(v.run.RowText(25).substr(0, 17), " Go on ? (Y/N) Y ");
    EXPECT_EQ(v.CursorColumn(), 16);
    EXPECT_EQ(v.CursorRow(), 25);
  });
  v.run.Keys({Key('n')});
  bool answer = true;
  AskYesNo("Go on", answer);
  EXPECT_FALSE(answer);
}

}  // namespace
}  // namespace tome
