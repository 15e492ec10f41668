/*
 * Runs the reader's send-to-file command with scripted keys and checks the bytes written, the
 * bottom row and what is left in the folder. Tests that create files first make a ScratchFolder,
 * because the names typed are relative to it, then build a ReaderRun and queue keys and checks in
 * the order the reader will ask for them. A question or message takes a key of its own, so each
 * script has to match exactly the prompts its case brings up. Rows that later output replaces are
 * copied by checks queued between the keys. Ranges, marks and the last name are read from globals
 * after the run.
 */
#include "output/send_to_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "book/view_state.h"
#include "input/keys.h"
#include "input/prompts.h"
#include "output/output_span.h"
#include "output_run.h"
#include "platform/text_screen.h"
#include "support/numbered_book.h"
#include "support/reader_run.h"
#include "support/sample_book.h"
#include "support/shared_folder.h"

namespace tome {
namespace {

constexpr char Enter = 13;
constexpr char Esc = 27;

// Sets no sections, packing or dictionary; a case that needs them adds them to the result.
BookLayout Lines(std::vector<std::string> lines, uint8_t margin = 0) {
  BookLayout b;
  b.title = "Output";
  b.leftMargin = margin;
  b.lines = std::move(lines);
  return b;
}

TEST(SendToFile, WritesTheLayoutOfEachCase) {
  struct Case {
    const char* what;
    BookLayout book;
    char span;
    std::vector<std::string> expected;
  };
  // The last cell line among these decodes to "-C--". It begins like a screen-only line, but the
  // prefix has that meaning only in text lines, so it must be written. In the margin case the
  // blanks are added after the -C- test; otherwise "-C-two" would no longer start with its prefix
  // and would be sent.
  const std::vector<Case> cases = {
      {"style codes become angle brackets, a form feed a blank, a tilde nothing",
       Lines({"a \x06"
              "bold\x05 \x10it\x11 \x03un\x04 end",
              "page\x0c"
              "break~here~"}),
       'w',
       {"a <bold> <it> <un> end", "page breakhere"}},
      {"box drawing and other characters as the screen shows them",
       Lines({"\xDA\xC4\xBF \xBA \xC2\xCD", "caf\x82 [Xprog]run", "\x01\x0b\x7f\x9e\xe0\xfe\xff"}),
       'w',
       {"┌─┐ ║ ┬═", "café [Xprog]run", "☺♂⌂₧α■\u00a0"}},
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
         // The dictionary has to be the one the line was packed with, or the code in the line
         // would unpack to something else.
         BookLayout b = Lines({PackText("the quick fox", {"quick"})});
         b.packed = true;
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
    // Each case needs a fresh folder: an out.txt left by the one before would bring up the
    // overwrite question, for which no key is queued.
    ScratchFolder dir;
    ReaderRun run(c.book);
    run.Keys(SendKeys(c.span, "out.txt"));
    EXPECT_EQ(run.Run(), -1) << c.what;
    EXPECT_EQ(ReadWholeFile("out.txt"), SentFile(c.expected)) << c.what;
    EXPECT_EQ(LastFileName, "out.txt");
    // The status row is back, so the command has ended and is not waiting at a prompt.
    EXPECT_TRUE(run.RowText(25).starts_with(" L: ")) << c.what << ": " << run.RowText(25);
  }
}

TEST(SendToFile, Utf8WithLfOrWithTomeTextDosTheClassicBytes) {
  // Several buffers' worth, with glyphs of one to three bytes.
  std::vector<std::string> cp437, utf8;
  for (int i = 0; i < 150; ++i) {
    // The 0 to 6 leading x vary the line length, so the glyphs fall at shifting offsets and some
    // can straddle the end of a buffer. The four characters after them take 4 bytes in the code
    // page and 3 + 3 + 2 + 3 = 11 in UTF-8.
    cp437.push_back(std::string(static_cast<std::size_t>(i % 7), 'x') + "\xC9\xCD\x82\x01" +
                    std::to_string(i));
    utf8.push_back(std::string(static_cast<std::size_t>(i % 7), 'x') + "╔═é☺" + std::to_string(i));
  }
  // A last line of codes that are converted in both forms: the style codes become <b> and its
  // neighbour, the form feed a blank, and the tilde nothing.
  cp437.push_back(
      "\x06"
      "b\x05\x0c~");
  utf8.push_back("<b> ");
  for (bool dos : {false, true}) {
    ScratchFolder dir;
    // Set before the reader is built, so that it finds the setting whenever it looks.
    ScopedEnv form("TOME_TEXT", dos ? std::optional<std::string>("dos") : std::nullopt);
    ReaderRun run(Lines(cp437));
    run.Keys(SendKeys('w', "out.txt"));
    EXPECT_EQ(run.Run(), -1);
    std::vector<std::string> written = utf8;
    if (dos) {
      written = cp437;
      // In the dos form the code page bytes go out as they are, except in this line, whose codes
      // are still turned into text.
      written.back() = "<b> ";
    }
    EXPECT_EQ(ReadWholeFile("out.txt"), SentFile(written, dos ? "\r\n" : "\n")) << dos;
  }
}

// The sections are given by their first lines. Each ends on the line before the next one starts,
// and the last runs to the end of the book.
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
    // The command is spelled out here because a case may press several keys at the range question.
    run.Keys({Key('t')});
    run.Keys(c.span);
    run.Keys(Typed("f") + std::vector{Key(Enter)});
    EXPECT_EQ(run.Run(), -1) << c.what;
    // The range is checked apart from the file, so a wrong span is reported as numbers and not
    // only as differing text.
    EXPECT_EQ(RangeFrom, c.from) << c.what;
    EXPECT_EQ(RangeTo, c.to) << c.what;
    EXPECT_EQ(ReadWholeFile("f"), SentFile(NumberedLines(c.from, c.to))) << c.what;
  }
}

TEST(SendToFile, TheMarkedBlockIsFrozenAfterTheCommand) {
  ScratchFolder dir;
  ReaderRun run(Numbered(100));
  run.Keys({Key('b'), Ext(scan::PgDn)});
  run.Keys(SendKeys('m', "f"));
  // Were the block still following the page, this PgDn would move it on from 23 to 45.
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
  // Filled while the reader waits at each prompt, because the next prompt overwrites the row.
  std::string span, name;
  run.Keys({Key('t')});
  run.Then([&] { span = run.RowText(25); });
  run.Keys({Key('w')});
  run.Then([&] { name = run.RowText(25); });
  run.Keys(Typed("f") + std::vector{Key(Enter)});
  EXPECT_EQ(run.Run(), -1);
  // The S at the end is the answer offered, the one that Enter takes.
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
    // The command ends as if Esc had been pressed, although the key that closed the message was x.
    EXPECT_EQ(PromptKey, Esc);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
    EXPECT_TRUE(run.RowText(25).starts_with(" L: "));
  }
}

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
    run.Keys({Key(c.answer)});
    EXPECT_EQ(run.Run(), -1);
    EXPECT_TRUE(question.starts_with(" File already exists, Overwrite? (Y/N) Y ")) << question;
    // After yes the file holds the new text alone; nothing of "old" is kept and nothing is
    // appended.
    EXPECT_EQ(ReadWholeFile("f"), c.overwritten ? SentFile(NumberedLines(1, 3)) : "old");
  }
}

TEST(SendToFile, TheLastNameIsOfferedAgainAlsoAfterNoToOverwriting) {
  ScratchFolder dir;
  WriteWholeFile("kept.txt", "old");
  ReaderRun run(Numbered(3));
  run.Keys(SendKeys('w', "kept.txt"));
  // The n refuses to overwrite and ends the command, so T and W start it anew and lead to the name
  // prompt again.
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

TEST(SendToFile, EscWhileSendingRemovesOnlyAFileTheCommandMade) {
  struct Case {
    const char* what;
    std::function<void()> before;
    // Whether the overwrite question comes up. It depends on what a link names and not on the
    // link, so a link to nothing counts as a new file.
    bool existed;
    const char* kept;  // the file that holds what was sent, or none
  };
  const std::vector<Case> cases = {
      {"a new file goes", [] {}, false, nullptr},
      {"a file that was there stays, cut short", [] { WriteWholeFile("f", "old"); }, true, "f"},
      {"a link stays, and what it names is cut short",
       [] {
         WriteWholeFile("target", "old");
         // The link's target is relative and is therefore looked up in the scratch folder, beside
         // the link.
         std::filesystem::create_symlink("target", "f");
       },
       true, "target"},
      {"a link to nothing stays, and what it names was made",
       [] { std::filesystem::create_symlink("target", "f"); }, false, "target"},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    c.before();
    ReaderRun run(Numbered(300));
    run.Keys(SendKeys('w', "f"));
    if (c.existed) run.Keys({Key('y')});
    // Waits in the script until the reader looks for a key during sending, which it does after
    // each line.
    run.Keys({Key(Esc)});
    std::string row;
    run.Then([&] { row = run.RowText(25); });
    // The message that the file was cut short waits for a key. When the new file is removed there
    // is no message, and a further key would go to the page.
    if (c.kept) run.Keys({Key('z')});
    EXPECT_EQ(run.Run(), -1);
    if (c.kept) {
      EXPECT_TRUE(row.starts_with("  f was cut short.  Press any key.  ")) << c.what << ": " << row;
      // Esc is seen after the first line.
      EXPECT_EQ(ReadWholeFile(c.kept), SentFile({"line 1"})) << c.what;
      // symlink_status looks at the entry itself. A plain exists would follow the link and could
      // not tell whether the link is still there.
      EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status("f"))) << c.what;
    } else {
      EXPECT_TRUE(row.starts_with(" L: ")) << c.what << ": " << row;
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("f"))) << c.what;
    }
    EXPECT_TRUE(run.RowText(25).starts_with(" L: ")) << c.what;
  }
}

// A FIFO that the test holds open for reading and never reads: it takes
// capacity bytes, and then a write has to wait.
struct UnreadFifo {
  int fd = -1;
  // Stays 0 when the FIFO could not be made, and is -1 when it could not be opened or resized, so
  // a test must require a value above 0 before relying on it.
  int capacity = 0;
  UnreadFifo() {
    if (::mkfifo("fifo", 0600) != 0) return;
    // O_NONBLOCK lets the open return although nobody writes yet. Without it the test would hang
    // here, since the writer runs later in the same thread.
    fd = ::open("fifo", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The call returns the size really set, which may be larger than the one asked for, so tests
    // compare with this value and not with 4096.
    capacity = ::fcntl(fd, F_SETPIPE_SZ, 4096);
  }
  ~UnreadFifo() {
    // A test may have closed the descriptor itself and set it to -1.
    if (fd >= 0) ::close(fd);
  }
  // Empties the FIFO. The loop ends when read gives 0, with no writer left, or -1, with nothing to
  // read on a non-blocking descriptor. Call it after the run, or text still to come is missed.
  std::string Taken() const {
    std::string bytes;
    char block[4096];
    ssize_t n;
    while ((n = ::read(fd, block, sizeof block)) > 0)
      bytes.append(block, static_cast<std::size_t>(n));
    return bytes;
  }
};

// Opening a FIFO to write normally waits until somebody reads it; here the reader must say that it
// cannot create the file instead of hanging. The FIFO does exist, so the overwrite question comes
// first and needs its y.
TEST(SendToFile, AFifoWithoutAReaderCannotBeCreated) {
  ScratchFolder dir;
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  ReaderRun run(Numbered(3));
  std::string row;
  run.Keys(SendKeys('w', "fifo"));
  run.Keys({Key('y')});
  run.Then([&] { row = run.RowText(25); });
  run.Keys({Key('z')});
  EXPECT_EQ(run.Run(), -1);
  EXPECT_TRUE(row.starts_with("  Cannot create fifo.  Press any key.  ")) << row;
  EXPECT_TRUE(std::filesystem::is_fifo("fifo"));
}

TEST(SendToFile, AFifoThatTakesNoMoreIsWaitedForUntilEscOrABreak) {
  const std::string sent = SentFile(NumberedLines(1, 1000));
  struct Case {
    const char* what;
    KeyEvent key;
    bool makeRoom;  // the FIFO's reader takes all there is while the reader waits
    int exitCode;
    bool allSent;
  };
  for (const Case& c : {Case{"Esc gives the file up", Key(Esc), false, -1, false},
                        Case{"a break ends the reader", BreakEvent, false, 255, false},
                        Case{"another key is dropped", Key('x'), true, -1, true}}) {
    ScratchFolder dir;
    UnreadFifo fifo;
    ASSERT_GT(fifo.capacity, 0);
    // The text has to be larger than the FIFO, or the reader would never have to wait and the keys
    // would arrive elsewhere.
    ASSERT_LT(static_cast<std::size_t>(fifo.capacity), sent.size());
    ReaderRun run(Numbered(1000));
    std::string waiting;
    run.Keys(SendKeys('w', "fifo"));
    run.Keys({Key('y')});
    // Where the reader waits next, the FIFO is full.
    run.Then([&] {
      waiting = run.RowText(25);
      // Makes room by enlarging the FIFO to 1 << 20 = 1048576 bytes, not by reading from it. What
      // was already sent stays inside, so Taken can later compare the whole text.
      if (c.makeRoom) ::fcntl(fifo.fd, F_SETPIPE_SZ, 1 << 20);
    });
    run.Keys({c.key});
    EXPECT_EQ(run.Run(), c.exitCode) << c.what;
    EXPECT_TRUE(waiting.starts_with(" . . . sending text to FIFO ")) << c.what << ": " << waiting;
    // When sending is broken off, the FIFO holds exactly the bytes that fitted, from the start of
    // the text and without a gap.
    EXPECT_EQ(fifo.Taken(),
              c.allSent ? sent : sent.substr(0, static_cast<std::size_t>(fifo.capacity)))
        << c.what;
    // After a break the reader has ended, so no status row is expected.
    if (c.exitCode == -1) {
      EXPECT_TRUE(run.RowText(25).starts_with(" L: ")) << c.what;
    }
    EXPECT_TRUE(std::filesystem::is_fifo("fifo")) << c.what;
  }
}

TEST(SendToFile, AFifoWhoseReaderGoesAwayIsAWriteError) {
  ScratchFolder dir;
  UnreadFifo fifo;
  ASSERT_GT(fifo.capacity, 0);
  ReaderRun run(Numbered(1000));
  std::string row;
  run.Keys(SendKeys('w', "fifo"));
  run.Keys({Key('y')});
  // Without a reader, a write raises SIGPIPE, which would end the process.
  run.Then([&] {
    ::close(fifo.fd);
    // Keeps the destructor from closing the same number again, which by then may belong to another
    // file.
    fifo.fd = -1;
  });
  // No key is queued between the two checks, so the loss of the FIFO's reader must end the wait by
  // itself.
  run.Then([&] { row = run.RowText(25); });
  run.Keys({Key('z')});
  EXPECT_EQ(run.Run(), -1);
  EXPECT_TRUE(row.starts_with("  File write error.  Press any key.  ")) << row;
  EXPECT_TRUE(run.RowText(25).starts_with(" L: "));
}

TEST(SendToFile, LinksAndFilesPlantedInASharedFolder) {
  if (!RunningAsRoot()) GTEST_SKIP() << "entries of another user need root";
  const std::string refused = "  Cannot create shared/notes.txt.  Press any key.  ";
  const std::string question = " File already exists, Overwrite? (Y/N) Y ";
  struct Case {
    const char* what;
    bool folderByOther;
    bool link;  // else a file
    bool byOther;
    bool asked;
    bool written;
  };
  // A link is followed when it belongs to the user or to the owner of the folder. Another user's
  // link is refused at once, before any question. Another user's plain file does bring up the
  // question, and the refusal comes only after yes.
  const Case cases[] = {
      {"the user's own link is followed", false, true, false, true, true},
      {"the folder owner's link is followed", true, true, true, true, true},
      {"another user's link is not", false, true, true, false, false},
      {"another user's file is not written in place", false, false, true, true, false},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    WriteWholeFile("target", "old");
    // Mode 01777 is that of a shared folder such as /tmp: everybody may write, and the sticky bit
    // limits who may remove entries.
    MakeFolder("shared", 01777, c.folderByOther);
    // The file whose bytes are compared at the end: what the link names, or the planted file
    // itself.
    const std::string at = c.link ? "target" : "shared/notes.txt";
    if (c.link) {
      // The target is given as a full path, since a relative one would be looked up inside shared.
      PlantLink("shared/notes.txt", dir.path + "/target", c.byOther);
    } else {
      WriteWholeFile(at, "old");
      // A group of -1 tells chown to leave the group alone.
      ASSERT_EQ(::chown(at.c_str(), OtherUser(), static_cast<gid_t>(-1)), 0);
    }
    ReaderRun run(Numbered(3));
    std::vector<std::string> rows;
    auto see = [&] { rows.push_back(run.RowText(25)); };
    run.Keys(SendKeys('w', "shared/notes.txt"));
    run.Then(see);
    // Answers the question, or closes the refusal where no question was asked. Both paths thus use
    // up the same script and yield two rows.
    run.Keys({Key('y')});
    run.Then(see);
    run.Keys({Key('z')});
    EXPECT_EQ(run.Run(), -1);
    ASSERT_EQ(rows.size(), 2u) << c.what;
    EXPECT_EQ(rows[0].starts_with(question), c.asked) << c.what << ": " << rows[0];
    // The refusal is in the second row if the question came first, and otherwise in the first.
    EXPECT_EQ((c.asked ? rows[1] : rows[0]).starts_with(refused), !c.written)
        << c.what << ": " << rows[0] << " / " << rows[1];
    EXPECT_EQ(ReadWholeFile(at), c.written ? SentFile(NumberedLines(1, 3)) : "old") << c.what;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status("shared/notes.txt")));
  }
}

TEST(SendToFile, EscWhileSendingToADeviceLeavesTheDevice) {
  ScratchFolder dir;
  // A device of its own, like /dev/null, so that nothing outside the folder is at stake.
  if (::mknod("null", S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "mknod needs root";
  ReaderRun run(Numbered(300));
  run.Keys(SendKeys('w', "null"));
  run.Keys({Key('y'), Key(Esc)});
  EXPECT_EQ(run.Run(), -1);
  // Esc removes a file that the command made, and this entry was there before.
  EXPECT_TRUE(std::filesystem::is_character_file("null"));
}

TEST(SendToFile, OtherKeysWhileSendingAreDropped) {
  // Extended key 27 (Alt+[) is not Esc.
  for (KeyEvent k : {Ext(27), Key('x'), Key('q')}) {
    ScratchFolder dir;
    ReaderRun run(Numbered(300));
    run.Keys(SendKeys('w', "f"));
    run.Keys({k});
    EXPECT_EQ(run.Run(), -1);
    // The whole text arrives, so the key neither stopped the sending nor cost a line.
    EXPECT_EQ(ReadWholeFile("f"), SentFile(NumberedLines(1, 300)));
  }
}

TEST(SendToFile, NamesThatCannotBeCreated) {
  // A folder, a file in a folder that does not exist, and a folder's name with a slash at the end.
  // For none of them does the overwrite question come up: the message follows the name directly.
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
    // Folders missing from the path are not made on the way.
    EXPECT_FALSE(std::filesystem::exists("nowhere"));
    EXPECT_TRUE(run.RowText(25).starts_with(" L: "));
  }
}

TEST(SendToFile, AnEmptyNameEndsTheCommandQuietly) {
  ScratchFolder dir;
  ReaderRun run(Numbered(3));
  std::string row;
  run.Keys({Key('t'), Key('w'), Key(Enter)});
  // With an empty name neither a question nor a message may appear, so the page is already back at
  // the next key.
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
  // A failed write must not remove the entry either.
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

TEST(SendToFile, TheSendingLineNamesTheFileInCapitals) {
  ScratchFolder dir;
  // The sending line is on the screen only while no key is awaited, so a queued check would come
  // too late. This backend reads the bottom row each time the screen is presented and keeps the
  // last one that starts with the dots.
  struct SeeingBackend : FakeBackend {
    std::string shown;
    void Present(const ScreenContents& screen, const TextCursor& cursor) override {
      FakeBackend::Present(screen, cursor);
      std::string row;
      // Row 25 begins at cell 24 * 80 = 1920.
      for (int c = 1; c <= 80; ++c) row.push_back(static_cast<char>(LoadCell(24 * 80 + c - 1).ch));
      if (row.starts_with(" . . .")) shown = row;
    }
  } seeing;
  ReaderRun run(Numbered(3));
  // Done after the ReaderRun is built, which has a backend of its own. The keys go into the script
  // of seeing, because that is now the backend the reader asks.
  ActiveBackend = &seeing;
  for (KeyEvent k : SendKeys('w', "out.txt")) seeing.script.push_back({k, {}});
  EXPECT_EQ(run.Run(), -1);
  // Puts the run's own backend back before the run is destroyed.
  ActiveBackend = &run.backend;
  EXPECT_TRUE(seeing.shown.starts_with(" . . . sending text to OUT.TXT ")) << seeing.shown;
}

std::vector<std::string> Entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  // The iterator promises no order, so callers should compare lists of at most one name, or sort
  // them first.
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  return names;
}

TEST(SendToFile, TypedNamesReachTheFileSystemAsMeant) {
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred.push_back(static_cast<char>('a' + i % 26));
  struct Case {
    const char* what;
    std::string typed;
    // The entries expected in the home folder and in the current one. Checking both also shows
    // that no second file was made in the wrong place.
    std::vector<std::string> inHome, here;
  };
  const std::vector<Case> cases = {
      {"~/ is the home folder", "~/x", {"x"}, {}},
      {"a name of 100 characters, whole", hundred, {}, {hundred}},
      {"under the home folder too", "~/" + hundred, {hundred}, {}},
      {"letters of the code page in UTF-8", "caf\x82 \xA5", {}, {"café Ñ"}},
      {"~ elsewhere is a character of the name", "a~", {}, {"a~"}},
  };
  for (const Case& c : cases) {
    TempFolder home;
    ScopedEnv homeSetting("HOME", home.root.string());
    ScratchFolder dir;
    ReaderRun run(Numbered(3));
    run.Keys(SendKeys('w', c.typed));
    EXPECT_EQ(run.Run(), -1) << c.what;
    // The name is remembered in the code page and with its ~, as typed; the full path and the
    // UTF-8 form are used only for the file system.
    EXPECT_EQ(LastFileName, c.typed) << c.what;
    EXPECT_EQ(Entries(home.root), c.inHome) << c.what;
    EXPECT_EQ(Entries(dir.path), c.here) << c.what;
  }
}

TEST(SendToFile, AHomeNameIsTestedForAndNamedAsTyped) {
  TempFolder home;
  ScopedEnv homeSetting("HOME", home.root.string());
  ScratchFolder dir;
  TempFolder::Write(home.Path("old"), "old");
  ReaderRun run(Numbered(3));
  std::string question, message;
  run.Keys(SendKeys('w', "~/old"));
  run.Then([&] { question = run.RowText(25); });
  run.Keys({Key('n')});
  // The prompt now offers ~/old. Typing has to replace that name and not add to it, as the message
  // for ~/none/x confirms.
  run.Keys(SendKeys('w', "~/none/x"));
  run.Then([&] { message = run.RowText(25); });
  run.Keys({Key('x')});
  EXPECT_EQ(run.Run(), -1);
  // The question shows that the test for an existing file is made in the home folder, since the
  // current folder has no such file.
  EXPECT_TRUE(question.starts_with(" File already exists, Overwrite? (Y/N) Y ")) << question;
  EXPECT_EQ(ReadWholeFile(home.Path("old")), "old");
  EXPECT_TRUE(message.starts_with("  Cannot create ~/none/x.  Press any key.  ")) << message;
  // Neither name may leave anything here, such as a folder called ~.
  EXPECT_TRUE(Entries(dir.path).empty());
}

}  // namespace
}  // namespace tome
