/*
 * Tests printing from the reader, from the keys typed to the bytes of the job, and then the choice
 * of a destination by itself. A printing test queues keys and looks at the screen, Run plays them
 * in order, and the bottom row and the job are checked. The job goes to the file or command that
 * TOME_PRINTER names (ToDestination) or into the fake backend's printerJobs (plain ReaderRun),
 * where stalls and failures can be set. Expected jobs are put together from small builders for
 * start code, page header, lines and line ends.
 */
#include "output/printing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "input/keys.h"
#include "output_run.h"
#include "platform/dos_services.h"
#include "platform/printer.h"
#include "platform/text_screen.h"
#include "support/numbered_book.h"
#include "support/reader_run.h"
#include "support/sample_book.h"

namespace tome {
namespace {

constexpr char Enter = 13;
// The character code. Ext(27) in the tests below is an extended key that has the same number, and
// it must not count as Esc.
constexpr char Esc = 27;
const std::string FF = "\x0c";

BookLayout Lines(std::vector<std::string> lines, std::vector<int> sections = {},
                 uint8_t margin = 0) {
  BookLayout b;
  b.title = "Printing";
  b.lines = std::move(lines);
  b.sectionStarts = std::move(sections);
  b.leftMargin = margin;
  return b;
}

// The text comes from the same helper family as PrintedLines, so line n of the book is what
// PrintedLines(n, n) expects.
BookLayout Numbered(int lines) {
  return Titled(NumberedBook(lines), "Printing");
}

std::string Ends(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}

// The page number ending in column 73, the full stop, five empty lines.
std::string Header(int page) {
  // Page 1 gets 72 blanks and page 12 gets 71, so the full stop stands in column 74 for both. The
  // first of the six line ends closes this row; the header thus uses up six lines of the page.
  std::string digits = std::to_string(page);
  return std::string(73 - digits.size(), ' ') + digits + "." + Ends(6);
}

// The length goes out as decimal digits, 66 as the two characters "66", unlike the single byte
// that EpsonStart sends.
std::string HPStart(int length) {
  return "\x1b&l" + std::to_string(length) + "P";
}
std::string EpsonStart(int length) {
  // The escape and the C are separate literals because C is a hexadecimal digit and "\x1bC" would
  // be read as one escape. The length is one byte, which has room for the longest accepted page,
  // 199.
  return "\x1b"
         "C" +
         std::string(1, static_cast<char>(length));
}

// Lines from..to as the printer gets them.
std::string PrintedLines(int from, int to) {
  std::string s;
  for (const std::string& l : NumberedLines(from, to)) s += l + "\r\n";
  return s;
}

// P, the printer type, the span, the page length typed (empty: Enter keeps
// it), and the two yes/no answers.
std::vector<KeyEvent> PrintKeys(char type, char span, std::string_view length = "",
                                char pause = Enter, char altLines = Enter) {
  // Keys for every question in the order they are asked. The Enter after the length is there even
  // when nothing is typed, so leaving it out would shift the later answers by one question. The
  // span 'w' prints all lines of the book.
  return std::vector{Key('p'), Key(type), Key(span)} + Typed(length) +
         std::vector{Key(Enter), Key(pause), Key(altLines)};
}

// The reader printing to the destination TOME_PRINTER names.
struct ToDestination : ReaderRun {
  // With recording on, the backend would keep the job in printerJobs and the destination would get
  // nothing.
  explicit ToDestination(const BookLayout& book) : ReaderRun(book) {
    backend.recordPrinter = false;
  }
};

// The folder is declared before the setting because members are built in that order and the
// setting uses the folder's path.
class Printing : public ::testing::Test {
 protected:
  ScratchFolder dir;
  PrinterSetting printer{dir.path + "/job.prn"};

  std::string Job() { return ReadWholeFile(dir.path + "/job.prn"); }
  bool Printed() { return std::filesystem::exists(dir.path + "/job.prn"); }
};

// A page loses six lines to the header and six at the foot, so 66 leaves 54 for the book and 13
// leaves one. When the count breaks a page, Epson gets a form feed and HP six line ends. The last
// page is filled up with line ends for both: 6 + 10 + 50 = 66 in the first case, 6 + 1 + 6 = 13 on
// the last page of the thirteen-line ones.
TEST_F(Printing, TheBytesOfEachCase) {
  struct Case {
    const char* what;
    BookLayout book;
    std::vector<KeyEvent> keys;
    std::string expected;
  };
  // Eighteen codes that have a replacement: the two horizontals become -, the two verticals | and
  // the fourteen corners and junctions +, in this order.
  const std::string boxes =
      "\xC4\xCD\xB3\xBA\xDA\xBF\xC0\xD9\xC3\xB4\xC5\xC9\xBB\xC8\xBC\xCC\xB9\xCE";
  // These have no replacement and are expected unchanged even when the alternative characters are
  // asked for.
  const std::string others = "\xC2\xC1\xCB\xCA\xD1\xB5";  // ┬┴╦╩╤╡
  // Literals are split where the next letter is a hexadecimal digit, as after \x06 before b, or
  // the escape would swallow it. The Epson style codes end in a zero byte, so that string is built
  // with its length, 7; without it the zero would be lost.
  const std::vector<Case> cases = {
      {"HP, page 66, a span of 10 lines: one page of 66 lines", Numbered(10), PrintKeys('h', 'w'),
       HPStart(66) + Header(1) + PrintedLines(1, 10) + Ends(50)},
      {"Epson, page 66", Numbered(10), PrintKeys('e', 'w'),
       EpsonStart(66) + Header(1) + PrintedLines(1, 10) + Ends(50)},
      {"Enter chooses Epson", Numbered(2), PrintKeys(Enter, 'w'),
       EpsonStart(66) + Header(1) + PrintedLines(1, 2) + Ends(58)},
      {"Epson breaks the page by count with a form feed", Numbered(3), PrintKeys('e', 'w', "13"),
       EpsonStart(13) + Header(1) + PrintedLines(1, 1) + FF + Header(2) + PrintedLines(2, 2) + FF +
           Header(3) + PrintedLines(3, 3) + Ends(6)},
      {"HP breaks the page by count with six empty lines", Numbered(3), PrintKeys('h', 'w', "14"),
       HPStart(14) + Header(1) + PrintedLines(1, 2) + Ends(6) + Header(2) + PrintedLines(3, 3) +
           Ends(7)},
      {"54 book lines on a page of 66", Numbered(55), PrintKeys('H', 'w'),
       HPStart(66) + Header(1) + PrintedLines(1, 54) + Ends(6) + Header(2) + PrintedLines(55, 55) +
           Ends(59)},
      {"HP style codes",
       Lines({"\x06"
              "b\x05\x10i\x11\x03u\x04"}),
       PrintKeys('h', 'w'),
       HPStart(66) + Header(1) + "\x1b(s5Bb\x1b(s0B\x1b(s1Si\x1b(s0S\x1b&dDu\x1b&d@\r\n" +
           Ends(59)},
      {"Epson style codes",
       Lines({"\x06"
              "b\x05\x10i\x11\x03u\x04"}),
       PrintKeys('e', 'w'),
       EpsonStart(66) + Header(1) +
           "\x1b"
           "Eb\x1b"
           "F\x1b"
           "4i\x1b"
           "5" +
           std::string("\x1b-\x01u\x1b-\x00", 7) + "\r\n" + Ends(59)},
      {"line drawing characters as they are", Lines({boxes + others}), PrintKeys('e', 'w'),
       EpsonStart(66) + Header(1) + boxes + others + "\r\n" + Ends(59)},
      {"alternative line drawing characters", Lines({boxes + others}),
       PrintKeys('e', 'w', "", Enter, 'y'),
       EpsonStart(66) + Header(1) + "--||++++++++++++++" + others + "\r\n" + Ends(59)},
      {"a tab is eight blanks, a dictionary code its text",
       [] {
         // The word is stored as a dictionary code, so the book also has to be marked as packed
         // and carry the same dictionary that PackText was given.
         BookLayout b = Lines({PackText("\tthe quick", {"quick"})});
         b.packed = true;
         b.dictionary = {"quick"};
         return b;
       }(),
       PrintKeys('e', 'w'), EpsonStart(66) + Header(1) + "        the quick\r\n" + Ends(59)},
      {"a tilde breaks the page, but not in the first line of a page",
       Lines({"~first", "two~three"}), PrintKeys('e', 'w'),
       EpsonStart(66) + Header(1) + "first\r\ntwo" + FF + Header(2) + "three\r\n" + Ends(59)},
      {"a form feed breaks the page also in the first line", Lines({"\x0cx", "y"}),
       PrintKeys('e', 'w'), EpsonStart(66) + Header(1) + FF + Header(2) + "x\r\ny\r\n" + Ends(58)},
      {"no tilde break in the line before the first section", Lines({"a", "b~c", "d~e"}, {3}),
       PrintKeys('e', 'w'),
       EpsonStart(66) + Header(1) + "a\r\nbc\r\nd" + FF + Header(2) + "e\r\n" + Ends(59)},
      {"screen-only lines are not printed and do not count", Lines({"-C-x", "a", "-C-y", "b"}),
       PrintKeys('e', 'w', "13"),
       EpsonStart(13) + Header(1) + "a\r\n" + FF + Header(2) + "b\r\n" + Ends(6)},
      {"margin blanks before each line", Lines({"a", "-C-b"}, {}, 3), PrintKeys('e', 'w'),
       EpsonStart(66) + Header(1) + "   a\r\n" + Ends(59)},
      {"page length 199", Numbered(1), PrintKeys('h', 'w', "199"),
       HPStart(199) + Header(1) + PrintedLines(1, 1) + Ends(192)},
      {"pages numbered past 9 end in column 73", Numbered(12), PrintKeys('e', 'w', "13"),
       [] {
         std::string s = EpsonStart(13);
         // Each page holds one line, and the form feed comes before every page but the first. From
         // page 10 on the header has one blank less, which is what this case is for.
         for (int p = 1; p <= 12; ++p) s += (p > 1 ? FF : "") + Header(p) + PrintedLines(p, p);
         return s + Ends(6);
       }()},
  };
  for (const Case& c : cases) {
    // A file destination is appended to, so the job of the case before would otherwise stand in
    // front of this one.
    std::filesystem::remove(dir.path + "/job.prn");
    ToDestination run(c.book);
    run.Keys(c.keys);
    // Run gives -1 for every script in these tests except the one with a break, which gives 255.
    EXPECT_EQ(run.Run(), -1) << c.what;
    EXPECT_EQ(Job(), c.expected) << c.what;
    // The reader's own bottom row is back, so the printing notice and the questions are gone.
    EXPECT_TRUE(run.RowText(25).starts_with(" L: ")) << c.what;
  }
}

// Lengths from 13 to 199 are accepted; 12 would leave no line between header and foot. A refused
// answer leads back to the span question, hence one 'w' for each typed length. A refused number
// becomes the next default, while text that is no number brings back 66: after "12" and "abc" the
// defaults shown are 66, 12, 66.
TEST_F(Printing, PageLengthAnswers) {
  struct Case {
    const char* what;
    std::vector<std::string> typed;  // one per round of span and page length
    int accepted;
    std::vector<std::string> defaults;  // the page length prompt's default each round
  };
  const std::vector<Case> cases = {
      {"66 kept", {""}, 66, {"66"}},
      {"12 refused, 13 accepted", {"12", "13"}, 13, {"66", "12"}},
      {"200 refused, 199 accepted", {"200", "199"}, 199, {"66", "200"}},
      {"0 and a negative number refused", {"0", "-5", "20"}, 20, {"66", "0", "-5"}},
      {"not a number: 66 again", {"12", "abc", ""}, 66, {"66", "12", "66"}},
      {"a blank after the digits is not a number", {"20 ", ""}, 66, {"66", "66"}},
      {"leading blanks and a sign", {"  +20"}, 20, {"66"}},
      {"hexadecimal", {"$0d"}, 13, {"66"}},
      {"only the first 8 characters count", {"00000013999"}, 13, {"66"}},
      {"a number too large for 16 bits is not a number",
       {"99999", "12", "13"},
       13,
       {"66", "66", "12"}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir.path + "/job.prn");
    ToDestination run(Numbered(1));
    std::vector<std::string> shown;
    run.Keys({Key('p'), Key('e')});
    for (const std::string& t : c.typed) {
      run.Keys({Key('w')});
      // The look comes after the span key and before the typed length, while the row still shows
      // the default.
      run.Then([&] { shown.push_back(run.RowText(25)); });
      run.Keys(Typed(t) + std::vector{Key(Enter)});
    }
    run.Keys({Key(Enter), Key(Enter)});
    EXPECT_EQ(run.Run(), -1) << c.what;
    // Header and one book line take seven lines, and the rest of the accepted length is line ends:
    // six for 13, 192 for 199.
    EXPECT_EQ(Job(), EpsonStart(c.accepted) + Header(1) + PrintedLines(1, 1) + Ends(c.accepted - 7))
        << c.what;
    ASSERT_EQ(shown.size(), c.defaults.size()) << c.what;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      // The blank after the number keeps a longer one, such as 660 for 66, from matching.
      EXPECT_TRUE(shown[i].starts_with(" Printing page length: " + c.defaults[i] + " "))
          << c.what << ": " << shown[i];
    }
  }
}

TEST_F(Printing, QuestionsOnTheBottomRow) {
  ToDestination run(Numbered(1));
  std::vector<std::string> rows;
  // This only queues a look; rows is filled while Run plays the script. The size is therefore
  // asserted before the rows are indexed.
  auto see = [&] { run.Then([&] { rows.push_back(run.RowText(25)); }); };
  run.Keys({Key('p')});
  see();
  run.Keys({Key('h'), Key('w'), Key(Enter)});
  see();
  run.Keys({Key(Enter)});
  see();
  run.Keys({Key(Enter)});
  EXPECT_EQ(run.Run(), -1);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].starts_with(
      " <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? E "))
      << rows[0];
  EXPECT_TRUE(rows[1].starts_with(" Pause after each page ? (Y/N) N ")) << rows[1];
  EXPECT_TRUE(rows[2].starts_with(" Use alternative line drawing characters ? (Y/N) N "))
      << rows[2];
}

// Two lines at a length of 13 make two pages, so each job that pauses asks once about the next
// page. The second command must offer N again for the pause, but Y for the alternative characters
// and N for the next page, as last answered.
TEST_F(Printing, TheAnswersThatCarryOverAndTheOneThatDoesNot) {
  ToDestination run(Numbered(2));
  std::vector<std::string> rows;
  auto see = [&] { run.Then([&] { rows.push_back(run.RowText(25)); }); };
  // Pause yes, alternative lines yes, and no to the next page.
  run.Keys(PrintKeys('e', 'w', "13", 'y', 'y'));
  see();
  run.Keys({Key('n')});
  // An empty step keeps the next keys back until the first job is over. Keys already waiting would
  // be read by the check for Esc during printing and dropped.
  run.Then([] {});
  run.Keys(std::vector{Key('p'), Key('e'), Key('w')} + Typed("13") + std::vector{Key(Enter)});
  see();
  run.Keys({Key('y')});
  see();
  run.Keys({Key(Enter)});
  see();
  run.Keys({Key(Enter)});
  EXPECT_EQ(run.Run(), -1);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_TRUE(rows[0].starts_with(" Continue with next page ? (Y/N) Y ")) << rows[0];
  EXPECT_TRUE(rows[1].starts_with(" Pause after each page ? (Y/N) N ")) << rows[1];
  EXPECT_TRUE(rows[2].starts_with(" Use alternative line drawing characters ? (Y/N) Y "))
      << rows[2];
  EXPECT_TRUE(rows[3].starts_with(" Continue with next page ? (Y/N) N ")) << rows[3];
  // Enter keeps the no of the first command: both jobs stop before the second page's header.
  std::string stopped = EpsonStart(13) + Header(1) + PrintedLines(1, 1) + FF;
  // Both jobs are in the one file because the second is appended. Each ends with the form feed
  // after page 1, without the line ends that would fill a page.
  EXPECT_EQ(Job(), stopped + stopped);
}

TEST_F(Printing, ThePrintingNoticeInYellowOnBlue) {
  struct SeeingBackend : FakeBackend {
    std::string shown;
    uint8_t attr = 0;
    // The notice is gone again when Run returns, so it has to be caught while it is presented.
    // Cell 24 * 80 is the first of row 25.
    void Present(const ScreenContents& screen, const TextCursor& cursor) override {
      FakeBackend::Present(screen, cursor);
      std::string row;
      for (int c = 1; c <= 80; ++c) row.push_back(static_cast<char>(LoadCell(24 * 80 + c - 1).ch));
      if (row.starts_with("  PRINTING")) {
        shown = row;
        attr = LoadCell(24 * 80).attr;
      }
    }
  } seeing;
  ToDestination run(Numbered(3));
  // The reader now draws on `seeing` and takes its keys from there, which is why they go into its
  // script and not through run.Keys. The pointer is set back after the run so that it does not
  // outlive `seeing`.
  ActiveBackend = &seeing;
  for (KeyEvent k : PrintKeys('e', 'w')) seeing.script.push_back({k, {}});
  EXPECT_EQ(run.Run(), -1);
  ActiveBackend = &run.backend;
  EXPECT_TRUE(seeing.shown.starts_with("  PRINTING (press Esc to cancel)  ")) << seeing.shown;
  // The high digit of a text attribute is the background, 1 for blue, and the low one the
  // foreground, E for yellow.
  EXPECT_EQ(seeing.attr, 0x1E);
}

// The key is already waiting when printing starts, and the check finds it after the header, before
// the first book line. The extended key with number 27 and the letter leave the job whole: 6 + 5 +
// 55 = 66 lines.
TEST_F(Printing, EscStopsAfterTheCurrentLineAndOtherKeysAreDropped) {
  for (KeyEvent k : {Key(Esc), Ext(27), Key('x')}) {
    std::filesystem::remove(dir.path + "/job.prn");
    ToDestination run(Numbered(5));
    run.Keys(PrintKeys('e', 'w'));
    run.Keys({k});
    EXPECT_EQ(run.Run(), -1);
    if (k == Key(Esc)) {
      // Nothing after the stop: no padding, no form feed, no reset.
      EXPECT_EQ(Job(), EpsonStart(66) + Header(1));
    } else {
      EXPECT_EQ(Job(), EpsonStart(66) + Header(1) + PrintedLines(1, 5) + Ends(55));
    }
    EXPECT_TRUE(run.RowText(25).starts_with(" L: "));
  }
}

TEST_F(Printing, EscAtAQuestionPrintsNothing) {
  const std::vector<std::vector<KeyEvent>> scripts = {
      {Key('p'), Key(Esc)},
      {Key('p'), Key('e'), Key(Esc)},
      {Key('p'), Key('e'), Key('w'), Key(Esc)},
      {Key('p'), Key('e'), Key('m'), Key('x')},  // no block marked
  };
  for (const auto& keys : scripts) {
    ToDestination run(Numbered(5));
    run.Keys(keys);
    EXPECT_EQ(run.Run(), -1);
    // The file must not even exist, so the destination may not be created before all questions are
    // answered. The scripts share the folder, and a job left by one would also fail those after
    // it.
    EXPECT_FALSE(Printed());
  }
}

TEST_F(Printing, OneJobPerCommand) {
  ReaderRun run(Numbered(2));
  // Each command runs to its end before the next key is typed.
  run.Keys(PrintKeys('e', 'w'));
  run.Then([] {});
  run.Keys({Key('p'), Key(Esc)});
  run.Keys(PrintKeys('h', 'w'));
  EXPECT_EQ(run.Run(), -1);
  // The command given up at its first question leaves no job behind, not even an empty one.
  ASSERT_EQ(run.backend.printerJobs.size(), 2u);
  EXPECT_EQ(run.backend.printerJobs[0], EpsonStart(66) + Header(1) + PrintedLines(1, 2) + Ends(58));
  EXPECT_EQ(run.backend.printerJobs[1], HPStart(66) + Header(1) + PrintedLines(1, 2) + Ends(58));
}

TEST_F(Printing, OutputGoesInBlocks) {
  ReaderRun run(Numbered(2000));
  run.Keys(PrintKeys('e', 'w'));
  EXPECT_EQ(run.Run(), -1);
  ASSERT_EQ(run.backend.printerJobs.size(), 1u);
  std::size_t size = run.backend.printerJobs[0].size();
  EXPECT_GT(size, 20000u);
  // The division rounds up: full blocks of 4096 bytes and one write for the rest. 20480 bytes
  // would take five writes and 20481 six.
  EXPECT_EQ(run.backend.printerWrites, static_cast<int>((size + 4095) / 4096));
}

// Readiness is tested as soon as P is pressed, before any question. One bell sounds, and any key,
// here an extended one, takes the message away.
TEST_F(Printing, NotReady) {
  struct Case {
    const char* what;
    std::string setting;  // TOME_PRINTER; empty: unset, with no lp along PATH
  };
  for (const Case& c : {Case{"a folder that does not exist", "/nonexistent/folder/lp0"},
                        Case{"a folder", "/tmp"}, Case{"a command that is nowhere", "|no-such-lp"},
                        Case{"a pipe without a command", "|"}, Case{"no setting and no lp", ""}}) {
    ScopedEnv setting("TOME_PRINTER",
                      c.setting.empty() ? std::nullopt : std::optional<std::string>(c.setting));
    // The scratch folder is the whole PATH, so an lp installed on the machine cannot be found and
    // make the last case ready.
    ScopedEnv path("PATH", dir.path);
    ToDestination run(Numbered(2));
    std::string row;
    run.Keys({Key('p')});
    run.Then([&] { row = run.RowText(25); });
    run.Keys({Ext(scan::Up)});
    EXPECT_EQ(run.Run(), -1) << c.what;
    EXPECT_EQ(run.backend.bells, 1) << c.what;
    EXPECT_TRUE(row.starts_with("  Printer not ready.  Press any key.  ")) << c.what << ": " << row;
    EXPECT_TRUE(run.RowText(25).starts_with(" L: ")) << c.what;
    EXPECT_FALSE(std::filesystem::exists("/nonexistent"));
  }
}

// A print command in the scratch folder: a shell script with this body.
std::string Command(const ScratchFolder& dir, const std::string& name, const std::string& body) {
  std::string path = dir.path + "/" + name;
  WriteWholeFile(path, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
  // The bar marks the setting as a command. The rest is split at blanks, so neither the folder's
  // path nor the name may contain one.
  return "|" + path;
}

TEST_F(Printing, FailuresAreReported) {
  struct Case {
    const char* what;
    std::string setting;
    std::string message;
    // How many bytes the fake printer takes before a write fails; -1 sets no limit. This and
    // endsWell count only in the cases with an empty setting.
    long takes = -1;
    bool endsWell = true;
    int lines = 3;
    uint8_t margin = 0;
  };
  const std::string error = "Printer error";
  const std::string notReady = "Printer not ready";
  // A command that ends with a failure gives "not ready", with the first line it wrote to its
  // error output if there is one. That line loses its own full stop, since the message adds one.
  // In code page 437 é becomes \x82, and the curly apostrophe, which it lacks, a question mark.
  const std::vector<Case> cases = {
      {"a full disk", "/dev/full", error},
      {"a command that fails", "|false", notReady},
      {"a command that fails and says why",
       Command(dir, "nodest",
               "echo 'lp: Error - No default destination.' >&2\necho more >&2\nexit 1\n"),
       notReady + ": lp: Error - No default destination"},
      {"what it says is cut to the row, in code page 437",
       Command(dir, "long",
               "printf 'lp : erreur, aucune destination par d\\303\\251faut n\\342\\200\\231est "
               "d\\303\\251finie pour cette file\\r\\n' >&2\nexit 2\n"),
       (notReady + ": lp : erreur, aucune destination par d\x82"
                   "faut n?est d\x82"
                   "finie")
           .substr(0, 59)},
      // More than the room it has, before it reads its input: it never waits for us.
      {"a command that says much",
       Command(dir, "chatty",
               "echo first >&2\nyes chatter | head -c 300000 >&2\ncat >/dev/null\nexit 1\n"),
       notReady + ": first", -1, true, 3000, 100},
      {"a command that stops reading", "|head -c 10", error, -1, true, 3000, 100},
      {"the first failed write stops printing", "", error, 100, true, 3000},
      {"the job's end fails", "", error, -1, false},
  };
  for (const Case& c : cases) {
    PrinterSetting setting(c.setting);
    BookLayout book = Numbered(c.lines);
    // More than a pipe holds, so that a command that stops reading is noticed.
    book.leftMargin = c.margin;
    // 3000 lines with a margin of 100 give more than 300000 bytes, while a short job could fit
    // into the pipe and never meet the closed end.
    ToDestination run(book);
    if (c.setting.empty()) {
      // An empty setting stands for the fake printer, which can be told to fail at a certain byte
      // or at the end of the job.
      run.backend.recordPrinter = true;
      run.backend.printerTakes = c.takes;
      run.backend.printerJobEndsWell = c.endsWell;
    }
    std::string row;
    run.Keys(PrintKeys('e', 'w'));
    run.Then([&] { row = run.RowText(25); });
    run.Keys({Key('x')});
    EXPECT_EQ(run.Run(), -1) << c.what;
    // The 21 are the two blanks in front and the 19 characters from the full stop on. A message
    // cut to 59 characters therefore fills the 80 columns exactly.
    EXPECT_EQ(row.substr(0, c.message.size() + 21), "  " + c.message + ".  Press any key.  ")
        << c.what;
    EXPECT_TRUE(run.RowText(25).starts_with(" L: ")) << c.what;
    if (c.takes >= 0) {
      // Nothing may be written after the first failure, although 3000 lines would need many more
      // blocks; the job keeps just the 100 bytes that were taken.
      EXPECT_EQ(run.backend.printerWrites, 1) << c.what;
      EXPECT_EQ(run.backend.printerJobs.at(0).size(), static_cast<std::size_t>(c.takes));
    }
  }
}

TEST_F(Printing, APipeGetsTheSameJobAsAFile) {
  ToDestination run(
      Lines({"\x06"
             "bold\x05 \xC9\xCD\xBB",
             "~x", "\x0cy"}));
  run.Keys(PrintKeys('h', 'w', "20"));
  EXPECT_EQ(run.Run(), -1);
  std::string fileJob = Job();
  {
    // This setting holds only inside the block. The file's job has been read before it, and the
    // command writes to a file of its own.
    PrinterSetting piped("|tee -a piped.prn");
    ToDestination again(
        Lines({"\x06"
               "bold\x05 \xC9\xCD\xBB",
               "~x", "\x0cy"}));
    again.Keys(PrintKeys('h', 'w', "20"));
    EXPECT_EQ(again.Run(), -1);
  }
  EXPECT_EQ(ReadWholeFile("piped.prn"), fileJob);
  // Guards against two empty jobs comparing equal.
  EXPECT_GT(fileJob.size(), 100u);
}

TEST_F(Printing, AFileDestinationGetsEachJobAppended) {
  WriteWholeFile(dir.path + "/job.prn", "before");
  ToDestination run(Numbered(1));
  run.Keys(PrintKeys('e', 'w'));
  run.Then([] {});
  run.Keys(PrintKeys('e', 'w'));
  EXPECT_EQ(run.Run(), -1);
  std::string job = EpsonStart(66) + Header(1) + PrintedLines(1, 1) + Ends(59);
  EXPECT_EQ(Job(), "before" + job + job);
}

TEST_F(Printing, APrinterThatTakesNothingIsWaitedForUntilEsc) {
  const std::string whole = EpsonStart(66) + Header(1) + PrintedLines(1, 3) + Ends(57);
  struct Case {
    const char* what;
    // How many waits pass before the printer takes data; -1 means that it never does.
    int stalls;
    std::vector<KeyEvent> typed;  // one key per wait, the first with the check
    std::string job;
    int exitCode = -1;
  };
  const std::vector<Case> cases = {
      {"Esc gives up, other keys do not", -1, {Key('x'), Ext(27), Key(Esc)}, ""},
      {"the printer takes the job after two waits", 2, {Key('x'), Key('y')}, whole},
      {"a break ends the reader", -1, {BreakEvent}, "", 255},
  };
  for (const Case& c : cases) {
    ReaderRun run(Numbered(3));
    run.backend.printerStalls = c.stalls;
    std::string row;
    run.Keys(PrintKeys('e', 'w'));
    run.Then([&] { row = run.RowText(25); });
    run.Keys(c.typed);
    EXPECT_EQ(run.Run(), c.exitCode) << c.what;
    EXPECT_TRUE(row.starts_with("  PRINTING (press Esc to cancel)  ")) << c.what << ": " << row;
    // Each wait uses up one key, so the count shows that the reader went on waiting after the keys
    // it ignores and stopped at once on Esc or a break.
    EXPECT_EQ(run.backend.printerWaits, static_cast<int>(c.typed.size())) << c.what;
    ASSERT_EQ(run.backend.printerJobs.size(), 1u) << c.what;
    // A job that is given up is still recorded as one job, but an empty one, because nothing was
    // ever taken.
    EXPECT_EQ(run.backend.printerJobs[0], c.job) << c.what;
    if (c.exitCode == -1) {
      // Giving up is no printer error.
      EXPECT_TRUE(run.RowText(25).starts_with(" L: ")) << c.what;
    } else {
      EXPECT_TRUE(run.backend.left) << c.what;
    }
  }
}

TEST_F(Printing, APrintCommandThatRunsOnIsWaitedForOnTheBottomRow) {
  const std::string waiting = " Waiting for the print command to end; Esc stops it ";
  struct Case {
    const char* what;
    // The number of waits after which the command ends by itself; -1 means that it runs until it
    // is stopped.
    int runsOn;
    bool endsWell;
    std::vector<KeyEvent> typed;  // one key per wait after the first two
    bool stopped;
    bool error;
  };
  const std::vector<Case> cases = {
      {"Esc stops it, which is no error", -1, true, {Key('x'), Key(Esc)}, true, false},
      {"it ends by itself", 2, true, {}, false, false},
      {"it ends by itself and fails", 2, false, {}, false, true},
  };
  for (const Case& c : cases) {
    ReaderRun run(Numbered(2));
    run.backend.commandRunsOn = c.runsOn;
    run.backend.printerJobEndsWell = c.endsWell;
    std::vector<std::string> rows;
    std::string after;
    // The two looks use up the first two waits, so a command that runs on for two ends with no key
    // typed. In the first case x is ignored at the third wait and Esc stops the command at the
    // fourth.
    run.Keys(PrintKeys('e', 'w'));
    run.Then([&] { rows.push_back(run.RowText(25)); });
    run.Then([&] { rows.push_back(run.RowText(25)); });
    run.Keys(c.typed);
    run.Then([&] { after = run.RowText(25); });
    EXPECT_EQ(run.Run(), -1) << c.what;
    ASSERT_EQ(rows.size(), 2u) << c.what;
    // The first look says nothing: most commands end at once.
    EXPECT_TRUE(rows[0].starts_with("  PRINTING ")) << c.what << ": " << rows[0];
    EXPECT_TRUE(rows[1].starts_with(waiting)) << c.what << ": " << rows[1];
    EXPECT_EQ(run.backend.commandStopped, c.stopped) << c.what;
    EXPECT_EQ(after.starts_with("  Printer error.  Press any key.  "), c.error) << c.what << after;
    // The command had the whole job before the waiting began, so stopping it takes nothing away
    // from the bytes.
    EXPECT_EQ(run.backend.printerJobs.at(0),
              EpsonStart(66) + Header(1) + PrintedLines(1, 2) + Ends(58))
        << c.what;
  }
}

TEST_F(Printing, AFifoThatIsNotReadIsWaitedForUntilEsc) {
  const std::string fifo = dir.path + "/lp0";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PrinterSetting setting(fifo);
  // Opened before the run because a FIFO without a reader is not ready, and without blocking
  // because there is no writer yet.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // The smaller the FIFO, the sooner the job fills it. The system may round the size up, so the
  // value it returns is the one used below.
  const int capacity = ::fcntl(reader, F_SETPIPE_SZ, 4096);
  ASSERT_GE(capacity, 4096);
  ToDestination run(Numbered(400));
  std::string row;
  run.Keys(PrintKeys('e', 'w'));
  run.Then([&] { row = run.RowText(25); });
  run.Keys({Key(Esc)});
  EXPECT_EQ(run.Run(), -1);
  EXPECT_TRUE(row.starts_with("  PRINTING ")) << row;
  EXPECT_TRUE(run.RowText(25).starts_with(" L: "));
  // What the FIFO holds, then its end: the job was closed when Esc gave it up.
  std::string got(static_cast<std::size_t>(capacity) + 1, '\0');
  // One byte more than the capacity is asked for, so getting exactly the capacity shows that the
  // FIFO was full when printing was given up.
  EXPECT_EQ(::read(reader, got.data(), got.size()), capacity);
  EXPECT_EQ(got.substr(0, 8), EpsonStart(66) + Header(1).substr(0, 5));
  // Zero is the end of the file, which comes only when no writer is left; an open one would give
  // -1 here.
  EXPECT_EQ(::read(reader, got.data(), got.size()), 0);
  ::close(reader);
}

}  // namespace
}  // namespace tome

namespace tome {
namespace {

TEST(PrinterDestination, ReadFromTheEnvironment) {
  using Kind = PrinterDestination::Kind;
  struct Case {
    std::string setting;
    Kind kind;
    std::string path;
    std::vector<std::string> args;
  };
  // A leading bar means a command, split at runs of blanks, with its first word also as the path.
  // Without a bar the whole setting is a path, blanks included. A bar followed by nothing but
  // blanks names no destination.
  const std::vector<Case> cases = {
      {"/dev/usb/lp0", Kind::Path, "/dev/usb/lp0", {}},
      {"job file.prn", Kind::Path, "job file.prn", {}},
      {"|lp -d office  -o raw", Kind::Command, "lp", {"lp", "-d", "office", "-o", "raw"}},
      {"| cat", Kind::Command, "cat", {"cat"}},
      {"|", Kind::None, "", {}},
      {"|   ", Kind::None, "", {}},
  };
  for (const Case& c : cases) {
    PrinterSetting setting(c.setting);
    PrinterDestination d = PrinterDestinationFromEnvironment();
    EXPECT_EQ(d.kind, c.kind) << c.setting;
    EXPECT_EQ(d.path, c.path) << c.setting;
    EXPECT_EQ(d.args, c.args) << c.setting;
  }
}

TEST(PrinterDestination, UnsetMeansLpWhenItIsAlongPath) {
  ScratchFolder dir;
  ScopedEnv unset("TOME_PRINTER", std::nullopt);
  ScopedEnv path("PATH", dir.path);
  EXPECT_EQ(PrinterDestinationFromEnvironment().kind, PrinterDestination::Kind::None);
  EXPECT_FALSE(DestinationReady());
  // A name without a folder lands in the scratch folder, the only one along PATH here. The file
  // must also be made executable to count as a command.
  WriteWholeFile("lp", "#!/bin/sh\n");
  std::filesystem::permissions("lp", std::filesystem::perms::owner_all);
  PrinterDestination d = PrinterDestinationFromEnvironment();
  EXPECT_TRUE(DestinationReady());
  EXPECT_EQ(d.kind, PrinterDestination::Kind::Command);
  // The option raw asks lp to pass the bytes on unfiltered, which the printer codes in a job need.
  EXPECT_EQ(d.args, (std::vector<std::string>{"lp", "-o", "raw"}));
}

TEST(PrinterDestination, AFifoIsReadyWhenItHasAReaderAndTheTestTellsTheReaderNothing) {
  ScratchFolder dir;
  ASSERT_EQ(::mkfifo("lp0", 0600), 0);
  PrinterSetting setting("lp0");
  EXPECT_FALSE(DestinationReady());
  int reader = ::open("lp0", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // Testing keeps the FIFO open for writing. If it were closed again at once, the reader would get
  // an end of file before any job and might stop listening.
  EXPECT_TRUE(DestinationReady());
  char byte;
  // No writer gone: nothing to read yet, which is not an end of file.
  EXPECT_EQ(::read(reader, &byte, 1), -1);
  EXPECT_EQ(errno, EAGAIN);
  // Without a job the FIFO is let go, and the reader sees its end.
  EXPECT_EQ(DestinationEndJob(), PrinterState::Done);
  EXPECT_EQ(::read(reader, &byte, 1), 0);
  ::close(reader);
}

TEST(PrinterDestination, Readiness) {
  ScratchFolder dir;
  std::filesystem::create_directory("sub");
  struct Case {
    std::string setting;
    bool ready;
  };
  // A file that does not exist yet is ready if its folder exists; a folder itself is not. A
  // command without a slash is looked for along PATH, one with a slash is taken as it stands.
  for (Case c : {Case{"new.prn", true}, Case{"sub/new.prn", true}, Case{"sub", false},
                 Case{"nowhere/new.prn", false}, Case{"/dev/null", true}, Case{"|cat", true},
                 Case{"|/bin/cat -u", true}, Case{"|no-such-program", false},
                 Case{"|/no/such/program", false}}) {
    PrinterSetting setting(c.setting);
    EXPECT_EQ(DestinationReady(), c.ready) << c.setting;
  }
  // Testing creates nothing.
  EXPECT_FALSE(std::filesystem::exists("new.prn"));
}

}  // namespace
}  // namespace tome
