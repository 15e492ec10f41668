/*
 * Follows a start from the command line to the first screen. The command line tests pass argument
 * lists straight to AnswerCommandLine and DocumentToShow, which settle whether text is printed, a
 * document shown or the reader's own book opened. The colour and screen tests start a ReaderRun
 * with a chosen adapter and then read the global attributes, row count and display state that the
 * start has set. The last test looks for the help file in folders of its own.
 */
#include "app/start_up.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "app/file_view.h"
#include "book/book_image.h"
#include "book/status_rows.h"
#include "platform/video_bios.h"
#include "programs/help_screen.h"
#include "screen/adapter.h"
#include "screen/attributes.h"
#include "support/reader_run.h"
#include "support/temp_folder.h"

namespace tome {
namespace {

// The scheme and colours are picked to tell the sources apart: scheme 2 gives a normal attribute
// of 07h, while scheme 1 uses bookColours, where the second byte, 71h, is the normal one.
BookLayout SmallBook() {
  BookLayout b;
  b.title = "Small";
  b.colourScheme = 2;
  b.bookColours = {0x3F, 0x71, 0x7E, 0x7A, 0x7C};
  b.lines = {"first line", "second line"};
  return b;
}

TEST(CommandLine, AnswersInsteadOfReading) {
  struct Case {
    std::vector<std::string> args;
    bool answered;
    int exitCode;
    std::string err;  // standard error, whole
  };
  // The whole message, newline included, since standard error is compared in full.
  auto refused = [](const std::string& shown) {
    return "tome: \"" + shown +
           "\" is not a colour scheme. Valid colours 0..18 (tome --help tells more)\n";
  };
  auto unknown = [](const std::string& shown) {
    return "tome: unknown option \"" + shown + "\" (tome --help tells more)\n";
  };
  // Anything that reads as a number counts as a scheme, even out of range: $13 is hexadecimal for
  // 19, one past the last scheme, and -1 is refused as a colour, not as an unknown option. In the
  // last case 79 one-byte characters come before a two-byte one; the message stops ahead of it, so
  // no half character is printed.
  const std::vector<Case> cases = {
      {{}, false, 0, ""},
      {{"0"}, false, 0, ""},
      {{"18"}, false, 0, ""},
      {{"0000012"}, false, 0, ""},  // six characters read: scheme 1
      {{" +1"}, false, 0, ""},
      {{"$A"}, false, 0, ""},
      {{"3", "4"}, false, 0, ""},  // two or more parameters are ignored
      {{"foo", "bar"}, false, 0, ""},
      {{"--help"}, true, 0, ""},
      {{"--help", "x"}, true, 0, ""},
      {{"--version"}, true, 0, ""},
      {{"19"}, true, 2, refused("19")},
      {{"-1"}, true, 2, refused("-1")},
      {{"$13"}, true, 2, refused("$13")},
      {{"99999"}, true, 2, refused("99999")},
      {{""}, true, 2, refused("")},
      // Files to show.
      {{"x"}, false, 0, ""},
      {{"1x"}, false, 0, ""},
      {{"./5"}, false, 0, ""},
      {{"-"}, false, 0, ""},
      {{"-h"}, true, 2, unknown("-h")},
      {{"--colour"}, true, 2, unknown("--colour")},
      // One line of a reasonable length, whatever was typed.
      {{"-a\x1b[2J\nb"}, true, 2, unknown("-a\\x1b[2J\\x0ab")},
      {{"--" + std::string(77, 'x') + "\xc3\xa9z"},
       true,
       2,
       unknown("--" + std::string(77, 'x') + "...")},
  };
  for (const Case& c : cases) {
    const std::string what = ::testing::PrintToString(c.args);
    std::optional<CommandLineAnswer> answer = AnswerCommandLine(c.args);
    ASSERT_EQ(answer.has_value(), c.answered) << what;
    if (!answer) continue;
    EXPECT_EQ(answer->exitCode, c.exitCode) << what;
    EXPECT_EQ(answer->err, c.err) << what;
    // Help and version go to standard output with exit code 0; a refusal leaves standard output
    // empty.
    EXPECT_EQ(answer->out.empty(), c.exitCode != 0) << what;
    EXPECT_EQ(answer->out.find('\r'), std::string::npos) << what;
  }
}

TEST(CommandLine, AFileANumberOrAPipeChoosesWhatIsShown) {
  // An empty shown means that no document is chosen and the reader's own book stays; scheme is the
  // parameter handed on with piped text.
  struct Case {
    std::vector<std::string> args;
    bool inputIsText;
    bool hasOwnFile;
    std::optional<std::string> shown;
    std::string scheme = "";
  };
  // A number out of range, such as 19 or $1F (31), is still no file name. With text piped in, 19
  // gives no view either, which leaves the refusal to AnswerCommandLine.
  const std::vector<Case> cases = {
      {{"notes.txt"}, false, true, "notes.txt"},
      {{"5.txt"}, false, true, "5.txt"},
      {{"-"}, false, true, "-"},
      {{"5"}, false, true, std::nullopt},  // a number is a scheme
      {{"5"}, true, true, "-", "5"},       // for the text piped in
      {{"19"}, true, true, std::nullopt},
      {{"$1F"}, false, true, std::nullopt},
      {{" -7"}, false, true, std::nullopt},
      {{"--x"}, false, true, std::nullopt},
      {{}, false, true, std::nullopt},
      {{}, true, true, "-"},
      // A reader tomec runs from memory shows its own book.
      {{}, true, false, std::nullopt},
      {{"5"}, true, false, std::nullopt},
      {{"a", "b"}, true, true, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<DocumentView> view = DocumentToShow(c.args, c.inputIsText, c.hasOwnFile);
    const std::string what = ::testing::PrintToString(c.args) + (c.inputIsText ? " text" : "") +
                             (c.hasOwnFile ? " own file" : "");
    ASSERT_EQ(view.has_value(), c.shown.has_value()) << what;
    // Past the assertion both sides agree, so a missing view also means there is no expected name
    // to read.
    if (!view) continue;
    EXPECT_EQ(view->document, *c.shown) << what;
    EXPECT_EQ(view->scheme, c.scheme) << what;
  }
}

TEST(CommandLine, HelpNamesTheSchemesTheVariablesAndTheManual) {
  const std::string help = AnswerCommandLine({"--help"})->out;
  EXPECT_TRUE(help.starts_with("Usage: tome [SCHEME]\n")) << help;
  for (const char* text :
       {"0 to 18", "FILE", "COMMAND | tome", "/dev/tty", "NO_COLOR", "TOME_ADAPTER", "TERM",
        "TOME_PRINTER", "TOME_TEXT", "PATH", "TMPDIR", "HOME", "tome(1)"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
  std::istringstream lines(help);
  // At most 79 characters, so that a line never fills the last column of an 80-column terminal.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  const std::string version = AnswerCommandLine({"--version"})->out;
  EXPECT_TRUE(std::regex_match(version, std::regex("tome [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version;
}

TEST(ColourOption, ChoosesTheScheme) {
  struct Case {
    std::vector<std::string> args;
    AdapterAnswers adapter;
    uint8_t normal;
  };
  const std::vector<Case> cases = {
      {{}, VgaColourAnswers(), 0x07},  // the book's scheme 2
      {{"5"}, VgaColourAnswers(), 0x0F},
      {{"5"}, MdaAnswers(), 0x0F},              // the option works on monochrome too
      {{}, MdaAnswers(), 0x07},                 // the book's scheme is ignored there
      {{"0000012"}, VgaColourAnswers(), 0x71},  // six characters read: 000001
      {{" +1"}, VgaColourAnswers(), 0x71},
      {{"$A"}, VgaColourAnswers(), 0x1F},  // scheme 10
      {{"18"}, VgaColourAnswers(), 0xF0},
      {{"3", "4"}, VgaColourAnswers(), 0x07},  // two parameters are ignored
  };
  for (const Case& c : cases) {
    ReaderRun run(SmallBook(), c.adapter);
    run.Args(c.args);
    run.Start();
    EXPECT_EQ(NormalAttr, c.normal) << ::testing::PrintToString(c.args);
    // An option changes the colours in use only; the scheme stored with the book must read the
    // same afterwards.
    EXPECT_EQ(ColourScheme(), 2) << "the header keeps the book's scheme";
  }
}

TEST(StartReader, PromptFoundAndMarkColours) {
  {
    ReaderRun run(SmallBook());
    run.Start();
    EXPECT_EQ(FoundAttr, 0x30);
    EXPECT_EQ(PromptAttr, 0x1F);
    EXPECT_EQ(MarkAttr, 0x70);
  }
  {
    BookLayout b = SmallBook();
    // Under scheme 7 the prompt is 0Fh, where scheme 2 gave 1Fh on the same adapter.
    b.colourScheme = 7;
    ReaderRun run(b);
    run.Start();
    EXPECT_EQ(PromptAttr, 0x0F);
  }
  {
    ReaderRun run(SmallBook(), MdaAnswers());
    run.Start();
    EXPECT_EQ(FoundAttr, 0x70);
    EXPECT_EQ(PromptAttr, 0x0F);
  }
  {
    // The book's own colours have a light grey background: marking switches to 07h.
    ReaderRun run(SmallBook());
    run.Args({"1"});
    run.Start();
    EXPECT_EQ(NormalAttr, 0x71);
    // The high digit of 71h is background 7, the same as in the usual mark 70h, so that mark would
    // hardly stand out from the text.
    EXPECT_EQ(MarkAttr, 0x07);
  }
}

TEST(InitScreen, TheScreenHasTheDisplaysRows) {
  // Row counts are held between 5 and 256: a display of 2 rows gives 5 and one of 300 gives 256,
  // while ordinary sizes pass unchanged.
  for (auto [display, rows] : std::vector<std::pair<int, int>>{
           {25, 25}, {43, 43}, {50, 50}, {30, 30}, {60, 60}, {2, 5}, {300, 256}}) {
    ReaderRun run(SmallBook(), VgaColourAnswers(), display);
    run.Start();
    EXPECT_EQ(ScreenRows, rows) << display;
  }
}

TEST(InitScreen, DisplayClassAndCursor) {
  struct Case {
    AdapterAnswers adapter;
    uint8_t displayClass;
  };
  for (const Case& c : std::vector<Case>{{VgaColourAnswers(), 3},
                                         {EgaColourAnswers(), 3},
                                         {CgaAnswers(), 2},
                                         {MdaAnswers(), 1}}) {
    ReaderRun run(SmallBook(), c.adapter);
    run.Start();
    EXPECT_EQ(DisplayClass, c.displayClass);
    EXPECT_TRUE(VideoBios.cursorHidden);
    // With blinking off, the top bit of an attribute selects a bright background, which scheme
    // 18's F0h relies on; the monochrome class keeps blinking.
    EXPECT_EQ(VideoBios.blinking, c.displayClass == 1) << "blinking is off on colour displays";
  }
}

TEST(InitScreen, GraphicsModeBecomesColourText) {
  AdapterAnswers a = VgaColourAnswers();
  // A graphics mode left on by an earlier program; the start has to end in mode 3, colour text.
  a.videoMode = 0x12;
  ReaderRun run(SmallBook(), a);
  run.Start();
  EXPECT_EQ(VideoMode(), 3);
}

// The order of the members matters. Initialising root_ runs WithFolders, which creates both
// folders before cwd_ enters one of them and path_ names the other. Destruction runs backwards, so
// cwd_ and path_ are gone before folder_ is.
class HelpFileTest : public ::testing::Test {
 protected:
  static const std::filesystem::path& WithFolders(const std::filesystem::path& root) {
    std::filesystem::create_directories(root / "cwd");
    std::filesystem::create_directories(root / "bin");
    return root;
  }
  void Touch(const std::filesystem::path& p) { TempFolder::Write(p, "help\n"); }

  TempFolder folder_;
  const std::filesystem::path& root_ = WithFolders(folder_.root);
  ScopedCurrentPath cwd_{root_ / "cwd"};
  // PATH holds this one folder, so a HELP.DOC elsewhere on the machine cannot turn up in the
  // search.
  ScopedEnv path_{"PATH", (root_ / "bin").string()};
};

TEST_F(HelpFileTest, CurrentDirectoryBeforePath) {
  ReaderRun run(SmallBook());
  FindHelpFile();
  EXPECT_FALSE(HelpFound);
  EXPECT_TRUE(HelpPath.Empty());
  Touch(root_ / "bin" / "HELP.DOC");
  FindHelpFile();
  EXPECT_TRUE(HelpFound);
  EXPECT_EQ(HelpPath.View(), (root_ / "bin" / "HELP.DOC").string());
  // The copy in bin is still there, so the changed answer shows that the current directory wins.
  Touch(root_ / "cwd" / "HELP.DOC");
  FindHelpFile();
  EXPECT_EQ(HelpPath.View(), (root_ / "cwd" / "HELP.DOC").string());
}

}  // namespace
}  // namespace tome
