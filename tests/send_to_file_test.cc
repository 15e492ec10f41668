/*
 * Tests the command that writes part of a book to a file, by typing its keys into the whole reader
 * and then looking at the file, the bottom row and the range variables. The command asks in turn
 * for the span, the file name and, when the target exists, whether to overwrite it. All questions
 * take their keys from one queue, so a script has to answer each one that comes up. Checks queued
 * between the keys catch rows that are gone when the reader ends.
 */
#include "output/send_to_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>

#include "book/view_state.h"
#include "input/keys.h"
#include "input/prompts.h"
#include "output/output_span.h"
#include "output_run.h"
#include "platform/text_screen.h"
#include "support/numbered_book.h"
#include "support/reader_run.h"
#include "support/sample_book.h"

namespace tome {
namespace {

// Plain characters and not key events, because the cases store them next to letters as answers and
// wrap them in Key later.
constexpr char Enter = 13;
constexpr char Esc = 27;

BookLayout Lines(std::vector<std::string> lines, uint8_t margin = 0) {
  BookLayout b;
  b.title = "Output";
  b.leftMargin = margin;
  b.lines = std::move(lines);
  return b;
}

// The expected lists hold just the lines of the span. SentFile adds what the command puts around
// them, so an empty list still stands for a file, the one with two empty lines.
TEST(SendToFile, WritesTheLayoutOfEachCase) {
  struct Case {
    const char* what;
    BookLayout book;
    char span;
    std::vector<std::string> expected;
  };
  const std::string box = "\xDA\xC4\xBF \xBA \xC2\xCD";  // ┌─┐ ║ ┬═
  // The last line of the screen-only case decodes to "-C--", which looks like the hidden prefix.
  // It is written all the same, because it is a cell line.
  const std::vector<Case> cases = {
      {"style codes become angle brackets, a form feed a blank, a tilde nothing",
       Lines({"a \x06"
              "bold\x05 \x10it\x11 \x03un\x04 end",
              "page\x0c"
              "break~here~"}),
       'w',
       {"a <bold> <it> <un> end", "page breakhere"}},
      {"box drawing and other characters as they are",
       Lines({box, "caf\x82 [Xprog]run"}),
       'w',
       {box, "caf\x82 [Xprog]run"}},
      {"a tab is eight blanks", Lines({"\tx"}), 'w', {"        x"}},
      {"screen-only lines are left out, a cell line starting with -C- is not",
       Lines({"-C-hidden", "shown",
              EncodeCellLine({{0x07, '-', 1}, {0x07, 'C', 1}, {0x07, '-', 2}}, true)}),
       'w',
       {"shown", "-C--"}},
      {"a span of screen-only lines gives the two empty lines alone",
       Lines({"-C-a", "-C-b"}),
       'w',
       {}},
      {"margin blanks before every line; the -C- test is made without them",
       Lines({"one", "-C-two", "three"}, 5),
       'w',
       {"     one", "     three"}},
      {"a dictionary code is written out",
       [] {
         BookLayout b = Lines({PackText("the quick fox", {"quick"})});
         b.packed = true;
         // Must hold the same entry the line was packed with, or the code in the line would not
         // unpack to "quick".
         b.dictionary = {"quick"};
         return b;
       }(),
       'w',
       {"the quick fox"}},
      {"Enter in a book without sections takes the whole book",
       Lines({"a", "b"}),
       Enter,
       {"a", "b"}},
  };
  for (const Case& c : cases) {
    // Each case gets its own folder: an out.txt left by the case before would bring up the
    // overwrite question, for which no key is queued.
    ScratchFolder dir;
    ReaderRun run(c.book);
    run.Keys(SendKeys(c.span, "out.txt"));
    EXPECT_EQ(run.Run(), -1) << c.what;
    EXPECT_EQ(ReadWholeFile("out.txt"), SentFile(c.expected)) << c.what;
    EXPECT_EQ(LastFileName, "out.txt");
    EXPECT_TRUE(run.RowText(25).starts_with(" L: ")) << c.what << ": " << run.RowText(25);
  }
}

BookLayout Numbered(int lines, std::vector<int> sections = {}) {
  BookLayout b = Titled(NumberedBook(lines), "Numbered");
  b.sectionStarts = std::move(sections);
  return b;
}

TEST(SendToFile, SpansOfTheRangeQuestion) {
  struct Case {
    const char* what;
    BookLayout book;
    std::vector<KeyEvent> before;
    std::vector<KeyEvent> span;
    int from, to;
  };
  const std::vector<Case> cases = {
      {"W: the whole book", Numbered(30), {}, {Key('w')}, 1, 30},
      {"c: the lines on the screen", Numbered(60), {Ext(scan::Down)}, {Key('c')}, 2, 24},
      {"C on the last screen ends at the last line",
       Numbered(30),
       {Ext(scan::End)},
       {Key('C')},
       8,
       30},
      {"S: the current section", Numbered(60, {10, 20, 40}), {Key('+')}, {Key('s')}, 20, 39},
      {"Enter: the current section",
       Numbered(60, {10, 20, 40}),
       {Key('+'), Key('+')},
       {Key(Enter)},
       40,
       60},
      {"S before the first section's start: the first section",
       Numbered(60, {10, 20}),
       {},
       {Key('s')},
       10,
       19},
      {"M: the marked block", Numbered(60), {Key('b'), Ext(scan::PgDn)}, {Key('m')}, 23, 45},
      {"extended keys reading a letter are ignored",
       Numbered(30),
       {},
       {Ext('W'), Ext('C'), Key('w')},
       1,
       30},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    ReaderRun run(c.book);
    run.Keys(c.before);
    run.Keys({Key('t')});
    run.Keys(c.span);
    run.Keys(Typed("f") + std::vector{Key(Enter)});
    EXPECT_EQ(run.Run(), -1) << c.what;
    // The range variables keep their values after the command, so the choice of lines is checked
    // apart from what was written.
    EXPECT_EQ(RangeFrom, c.from) << c.what;
    EXPECT_EQ(RangeTo, c.to) << c.what;
    EXPECT_EQ(ReadWholeFile("f"), SentFile(NumberedLines(c.from, c.to))) << c.what;
  }
}

// Until the command runs, the block's end moves with the page, from 23 to 45. After it the second
// PgDn must leave the end at 45, where a block that still followed would reach 67.
TEST(SendToFile, TheMarkedBlockIsFrozenAfterTheCommand) {
  ScratchFolder dir;
  ReaderRun run(Numbered(100));
  run.Keys({Key('b'), Ext(scan::PgDn)});
  run.Keys(SendKeys('m', "f"));
  run.Keys({Ext(scan::PgDn)});
  EXPECT_EQ(run.Run(), -1);
  EXPECT_TRUE(MarkOn);
  EXPECT_FALSE(MarkFollows);
  EXPECT_EQ(MarkFirst, 23);
  EXPECT_EQ(MarkLast, 45);
  // Also after Esc at the question.
  ReaderRun again(Numbered(100));
  again.Keys({Key('b'), Key('t'), Key(Esc), Ext(scan::PgDn)});
  EXPECT_EQ(again.Run(), -1);
  EXPECT_EQ(MarkLast, 23);
  EXPECT_FALSE(MarkFollows);
}

TEST(SendToFile, QuestionsAndPromptsOnTheBottomRow) {
  ScratchFolder dir;
  ReaderRun run(Numbered(30));
  std::string span, name;
  run.Keys({Key('t')});
  // Each check is queued right behind the key that opens its prompt, because the next prompt is
  // drawn on the same row.
  run.Then([&] { span = run.RowText(25); });
  run.Keys({Key('w')});
  run.Then([&] { name = run.RowText(25); });
  run.Keys(Typed("f") + std::vector{Key(Enter)});
  EXPECT_EQ(run.Run(), -1);
  const std::string question =
      " <W>hole manuscript, <S>ection, s<C>reen, or <M>arked text? (or Esc) S ";
  // The row is cleared first.
  EXPECT_EQ(span, question + std::string(80 - question.size(), ' '));
  EXPECT_TRUE(name.starts_with(" Filename to send to: ")) << name;
}

TEST(SendToFile, MarkedTextWithoutABlockSaysSoAndSendsNothing) {
  // Never marked, and marked then removed with B again.
  for (const std::vector<KeyEvent>& before : {std::vector<KeyEvent>{}, {Key('b'), Key('b')}}) {
    ScratchFolder dir;
    ReaderRun run(Numbered(30));
    std::string row;
    run.Keys(before);
    run.Keys({Key('t'), Key('m')});
    run.Then([&] { row = run.RowText(25); });
    run.Keys({Key('x')});
    EXPECT_EQ(run.Run(), -1);
    EXPECT_TRUE(
        row.starts_with("  No text has been marked.  Press \"B\" to mark a block.  Press any "
                        "key.  "))
        << row;
    // The x that closes the message is the last key pressed, yet PromptKey holds Esc, the same
    // value a cancelled question leaves.
    EXPECT_EQ(PromptKey, Esc);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
    EXPECT_TRUE(run.RowText(25).starts_with(" L: "));
  }
}

// Enter accepts the Y that the question offers, so it overwrites just as y and Y do; n and Esc
// keep the old file.
TEST(SendToFile, OverwritingAnExistingFile) {
  struct Case {
    char answer;
    bool overwritten;
  };
  for (Case c :
       {Case{'n', false}, Case{Esc, false}, Case{'y', true}, Case{Enter, true}, Case{'Y', true}}) {
    ScratchFolder dir;
    WriteWholeFile("f", "old");
    ReaderRun run(Numbered(3));
    std::string question;
    run.Keys(SendKeys('w', "f"));
    run.Then([&] { question = run.RowText(25); });
    // Keys the question does not take.
    run.Keys({Ext('Y'), Key('x')});
    // The two keys before this one must leave the question open. If Ext('Y') counted as Y, the
    // file would be overwritten in the cases that answer n or Esc.
    run.Keys({Key(c.answer)});
    EXPECT_EQ(run.Run(), -1);
    EXPECT_TRUE(question.starts_with(" File already exists, Overwrite? (Y/N) Y ")) << question;
    EXPECT_EQ(ReadWholeFile("f"), c.overwritten ? SentFile(NumberedLines(1, 3)) : "old");
  }
}

TEST(SendToFile, TheLastNameIsOfferedAgainAlsoAfterNoToOverwriting) {
  ScratchFolder dir;
  WriteWholeFile("kept.txt", "old");
  ReaderRun run(Numbered(3));
  run.Keys(SendKeys('w', "kept.txt"));
  // The n ends the command, so T and W start it afresh and bring up the name prompt a second time.
  run.Keys({Key('n'), Key('t'), Key('w')});
  std::string row;
  run.Then([&] { row = run.RowText(25); });
  run.Keys({Key(Esc)});
  EXPECT_EQ(run.Run(), -1);
  EXPECT_TRUE(row.starts_with(" Filename to send to: kept.txt ")) << row;
  EXPECT_EQ(ReadWholeFile("kept.txt"), "old");
  // Esc at the prompt keeps the name.
  EXPECT_EQ(LastFileName, "kept.txt");
}

// The 300 lines keep the sending going long enough for the waiting Esc to be noticed. Once
// overwriting has been agreed to, the old content is not brought back: stopping removes the file
// in both cases.
TEST(SendToFile, EscWhileSendingDeletesTheFile) {
  for (bool existed : {false, true}) {
    ScratchFolder dir;
    if (existed) WriteWholeFile("f", "old");
    ReaderRun run(Numbered(300));
    run.Keys(SendKeys('w', "f"));
    if (existed) run.Keys({Key('y')});
    run.Keys({Key(Esc)});
    std::string row;
    run.Then([&] { row = run.RowText(25); });
    EXPECT_EQ(run.Run(), -1);
    EXPECT_FALSE(std::filesystem::exists("f")) << existed;
    EXPECT_TRUE(row.starts_with(" L: ")) << row;
  }
}

TEST(SendToFile, EscWhileSendingToADeviceLeavesTheDevice) {
  ScratchFolder dir;
  // A device of its own, like /dev/null, so that nothing outside the folder is at stake.
  if (::mknod("null", S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "mknod needs root";
  ReaderRun run(Numbered(300));
  run.Keys(SendKeys('w', "null"));
  // The node already exists, so the overwrite question comes first and takes the y; only then can
  // the Esc reach the sending.
  run.Keys({Key('y'), Key(Esc)});
  EXPECT_EQ(run.Run(), -1);
  EXPECT_TRUE(std::filesystem::is_character_file("null"));
}

// The sending reads these keys while it looks for Esc and drops them. The file is complete, and a
// q does not reach the command loop afterwards to quit the reader.
TEST(SendToFile, OtherKeysWhileSendingAreDropped) {
  // Extended key 27 (Alt+[) is not Esc.
  for (KeyEvent k : {Ext(27), Key('x'), Key('q')}) {
    ScratchFolder dir;
    ReaderRun run(Numbered(300));
    run.Keys(SendKeys('w', "f"));
    run.Keys({k});
    EXPECT_EQ(run.Run(), -1);
    EXPECT_EQ(ReadWholeFile("f"), SentFile(NumberedLines(1, 300)));
  }
}

// Tries a name that is itself a folder, a file in a folder that does not exist, and a name ending
// in a slash. The first one exists but must not bring up the overwrite question: the script has no
// answer for it, and the row checked next is already the message.
TEST(SendToFile, NamesThatCannotBeCreated) {
  for (const char* name : {"folder", "nowhere/f", "folder/"}) {
    ScratchFolder dir;
    std::filesystem::create_directory("folder");
    ReaderRun run(Numbered(3));
    std::string row;
    run.Keys(SendKeys('w', name));
    run.Then([&] { row = run.RowText(25); });
    run.Keys({Key('x')});
    EXPECT_EQ(run.Run(), -1);
    EXPECT_TRUE(row.starts_with("  Cannot create " + std::string(name) + ".  Press any key.  "))
        << row;
    EXPECT_TRUE(std::filesystem::is_empty("folder")) << name;
    EXPECT_FALSE(std::filesystem::exists("nowhere"));
    EXPECT_TRUE(run.RowText(25).starts_with(" L: "));
  }
}

// Enter on the empty name must lead straight back to the status row, with no question and no
// message between.
TEST(SendToFile, AnEmptyNameEndsTheCommandQuietly) {
  ScratchFolder dir;
  ReaderRun run(Numbered(3));
  std::string row;
  run.Keys({Key('t'), Key('w'), Key(Enter)});
  run.Then([&] { row = run.RowText(25); });
  EXPECT_EQ(run.Run(), -1);
  EXPECT_TRUE(row.starts_with(" L: ")) << row;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

TEST(SendToFile, WriteErrorsAreReported) {
  // /dev/full takes the file's bytes and fails each write: with a short book the
  // first failure comes when the last buffer goes out at the close.
  for (int lines : {3, 300}) {
    ReaderRun run(Numbered(lines));
    std::string row;
    run.Keys(SendKeys('w', "/dev/full"));
    // The device exists, so the overwrite question has to be answered before anything is written.
    run.Keys({Key('y')});
    run.Then([&] { row = run.RowText(25); });
    run.Keys({Key('x')});
    EXPECT_EQ(run.Run(), -1);
    EXPECT_TRUE(row.starts_with("  File write error.  Press any key.  ")) << lines << ": " << row;
    EXPECT_TRUE(run.RowText(25).starts_with(" L: "));
  }
  // The target of a failed write must still be there when it is a device.
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

// The sending line is gone again before Run returns, so a backend looks at the bottom row each
// time the screen is presented and keeps the last one that starts with the dots.
TEST(SendToFile, TheSendingLineNamesTheFileInCapitals) {
  ScratchFolder dir;
  struct SeeingBackend : FakeBackend {
    std::string shown;
    void Present() override {
      FakeBackend::Present();
      std::string row;
      // Cells are counted from 0 row by row, so row 25 begins at 24 * 80 = 1920.
      for (int c = 1; c <= 80; ++c) row.push_back(static_cast<char>(LoadCell(24 * 80 + c - 1).ch));
      if (row.starts_with(" . . .")) shown = row;
    }
  } seeing;
  ReaderRun run(Numbered(3));
  // Done after the ReaderRun is built, so that the reader talks to this backend. The keys then
  // have to go into its own script and not through run.Keys, which would queue them on the other
  // backend.
  ActiveBackend = &seeing;
  for (KeyEvent k : SendKeys('w', "out.txt")) seeing.script.push_back({k, {}});
  EXPECT_EQ(run.Run(), -1);
  // Puts the run's own backend back, so that the global does not go on pointing at a local object
  // that is about to be destroyed.
  ActiveBackend = &run.backend;
  EXPECT_TRUE(seeing.shown.starts_with(" . . . sending text to OUT.TXT ")) << seeing.shown;
}

}  // namespace
}  // namespace tome
