/*
 * Starts the reader in memory and compares the global colours, screen rows, display class and help
 * path with what a command line, an adapter and a display height should give. A case builds its
 * own ReaderRun, whose constructor sets up the shared machine state afresh, then calls Start, or
 * Run where the program should end by itself. The globals are read straight afterwards, so they
 * tell of the ReaderRun built last.
 */
#include "app/start_up.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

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

// The second of bookColours, 0x71, is what NormalAttr must become when scheme 1 is asked for in
// place of scheme 2.
BookLayout SmallBook() {
  BookLayout b;
  b.title = "Small";
  b.colourScheme = 2;
  b.bookColours = {0x3F, 0x71, 0x7E, 0x7A, 0x7C};
  b.lines = {"first line", "second line"};
  return b;
}

TEST(ColourOption, BadValuesPrintTheMessageAndDrawNothing) {
  // 19 is one past the top and $13 is the same number in hexadecimal; 1x shows that a good first
  // digit does not excuse what follows it.
  for (const char* arg : {"19", "-1", "x", "", "$", "1x", "$13"}) {
    ReaderRun run(SmallBook());
    run.Args({arg});
    // No keys are scripted, so a reader that went on to wait for one would give -1; 0 means it
    // ended before that.
    EXPECT_EQ(run.Run(), 0) << arg;
    EXPECT_EQ(run.backend.consoleText, "\r\nValid colours 0..18\r\n") << arg;
    EXPECT_EQ(run.backend.presents, 0) << arg;
  }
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
    EXPECT_EQ(MarkAttr, 0x07);
  }
}

TEST(InitScreen, TheScreenHasTheDisplaysRows) {
  // Heights from 25 to 60 are taken as they are, 2 is raised to 5 and 300 is cut to 256.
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
    EXPECT_EQ(VideoBios.blinking, c.displayClass == 1) << "blinking is off on colour displays";
  }
}

TEST(InitScreen, GraphicsModeBecomesColourText) {
  AdapterAnswers a = VgaColourAnswers();
  // Mode 0x12 is a VGA graphics mode; mode 3, expected below, is 80-column colour text.
  a.videoMode = 0x12;
  ReaderRun run(SmallBook(), a);
  run.Start();
  EXPECT_EQ(VideoMode(), 3);
}

// Members are built in the order written and destroyed in reverse: the folders exist before cwd_
// enters one, and PATH and the current folder are put back before folder_ deletes the tree.
class HelpFileTest : public ::testing::Test {
 protected:
  // Hands its argument back so that it can run inside the initializer of root_, which then refers
  // to folder_.root itself.
  static const std::filesystem::path& WithFolders(const std::filesystem::path& root) {
    std::filesystem::create_directories(root / "cwd");
    std::filesystem::create_directories(root / "bin");
    return root;
  }
  void Touch(const std::filesystem::path& p) { TempFolder::Write(p, "help\n"); }

  TempFolder folder_;
  const std::filesystem::path& root_ = WithFolders(folder_.root);
  ScopedCurrentPath cwd_{root_ / "cwd"};
  // PATH holds nothing but bin, so a help file installed elsewhere on the machine cannot be picked
  // up through it.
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
  // The copy in bin stays, so the new result shows the order of the search.
  Touch(root_ / "cwd" / "HELP.DOC");
  FindHelpFile();
  EXPECT_EQ(HelpPath.View(), (root_ / "cwd" / "HELP.DOC").string());
}

}  // namespace
}  // namespace tome
