#include "programs/help_screen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "book/bound_book.h"
#include "book/status_rows.h"
#include "platform/dos_services.h"
#include "platform/scan_codes.h"
#include "platform/video_bios.h"
#include "screen/adapter.h"
#include "screen/attributes.h"
#include "support/reader_run.h"
#include "support/shared_folder.h"
#include "support/temp_folder.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

BookLayout Book() {
  BookLayout b;
  b.title = "Help book";
  for (int i = 1; i <= 60; ++i) b.lines.push_back("page line " + std::to_string(i));
  return b;
}

class HelpScreen : public ::testing::Test {
 protected:
  // The help a reader carries is its own file's; the tests give it by hand.
  HelpScreen() { CarriedHelp.reset(); }
  ~HelpScreen() override {
    CarriedHelp.reset();
    ProgramFolderStandIn.reset();
  }

  // A reader at its first page with HELP.DOC holding these bytes.
  void StartWith(ReaderRun& run, const std::string& bytes) {
    run.Start();
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before ShowHelp looks for it. Binary mode keeps the line ends as given.
    std::ofstream(dir_ / "HELP.DOC", std::ios::binary) << bytes;
    HelpFound = true;
    HelpPath = String80((dir_ / "HELP.DOC").string());
  }

  // Runs H, checking the screen while the help box waits for its key.
  void ShowAndCheck(ReaderRun& run, const std::function<void()>& check) {
    // Without this flag a box that never waited for input would pass, as the expectations inside
    // the step would not have run.
    bool checked = false;
    run.Then([&] {
      check();
      checked = true;
    });
    run.Keys({Key(' ')});
    ShowHelp();
    EXPECT_TRUE(checked);
  }

  // H answers on the bottom row that there is no help.
  void ShowAndCheckNotFound(ReaderRun& run) {
    ShowAndCheck(run, [&] {
      EXPECT_EQ(run.RowText(25).substr(0, 40), "  Cannot find HELP.DOC.  Press any key. ");
    });
  }

  // A reader at its first page that finds no HELP.DOC where it looks and
  // carries this text, if any; where it looks stays so to the test's end, as
  // a reader that carries help looks when asked for it.
  void StartCarrying(ReaderRun& run, const std::optional<std::string>& text) {
    CarriedHelp = text;
    fs::create_directories(dir_ / "empty");
    cwd_.reset();
    path_.emplace("PATH", (dir_ / "empty").string());
    cwd_.emplace(dir_ / "empty");
    ProgramFolderStandIn = (dir_ / "empty").string();
    run.Start();
  }

  TempFolder folder_;
  const fs::path& dir_ = folder_.root;
  std::optional<ScopedEnv> path_;
  std::optional<ScopedCurrentPath> cwd_;
};

std::string NumberedLines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// The right end of the frame's top and bottom edges.
std::string EdgeEnd(const ReaderRun& run, int row) {
  return run.RowText(row).substr(69, 8);
}
const std::string Edge(8, '\xC4');
const std::string MoreAbove = " \x18 more ";
const std::string MoreBelow = " \x19 more ";

TEST_F(HelpScreen, BoxTitleLabelsAndPrompt) {
  ReaderRun run(Book());
  StartWith(run, "Keys: what they do\r\nno colon here\r\n:\r\nA: b: c\r\n");
  ShowAndCheck(run, [&] {
    EXPECT_EQ(run.CharAt(1, 1), 0xDA);
    EXPECT_EQ(run.CharAt(80, 25), 0xD9);
    EXPECT_EQ(run.RowText(1).substr(37, 6), " Help ");
    EXPECT_EQ(run.AttrAt(38, 1), 0x1E);
    EXPECT_EQ(run.AttrAt(37, 1), 0x1F);
    EXPECT_EQ(run.RowText(25).substr(32, 15), " Press any key ");
    EXPECT_EQ(run.AttrAt(33, 25), 0x1E);
    // Row 2 stays blank inside the frame; the file starts on row 3.
    EXPECT_EQ(run.RowText(2), "\xB3" + std::string(78, ' ') + "\xB3");
    EXPECT_EQ(run.RowText(3).substr(1, 18), "Keys: what they do");
    for (int c = 2; c <= 6; ++c) EXPECT_EQ(run.AttrAt(c, 3), 0x1E) << c;
    EXPECT_EQ(run.AttrAt(7, 3), 0x1F);
    EXPECT_EQ(run.AttrAt(2, 4), 0x1F);
    // A colon at the start is a label of one character, so only column 2 takes the label colour.
    EXPECT_EQ(run.CharAt(2, 5), ':');
    EXPECT_EQ(run.AttrAt(2, 5), 0x1E);
    EXPECT_EQ(run.AttrAt(3, 5), 0x1F);
    // Only the first colon makes a label.
    EXPECT_EQ(run.AttrAt(3, 6), 0x1E);
    EXPECT_EQ(run.AttrAt(6, 6), 0x1F);
  });
  // Afterwards the status rows and the page again.
  EXPECT_EQ(run.RowText(2).substr(0, 11), "page line 1");
  EXPECT_EQ(run.AttrAt(1, 1), StatusAttr);
}

TEST_F(HelpScreen, ShowsAsManyLinesAsTheScreenHolds) {
  std::string many;
  for (int i = 1; i <= 60; ++i) many += "line " + std::to_string(i) + "\r\n";
  for (int rows : {25, 43, 50}) {
    SCOPED_TRACE(rows);
    ReaderRun run(Book(), VgaColourAnswers(), rows);
    StartWith(run, many);
    ShowAndCheck(run, [&] {
      EXPECT_EQ(run.RowText(3).substr(1, 6), "line 1");
      std::string last = "line " + std::to_string(rows - 4);
      EXPECT_EQ(run.RowText(rows - 2).substr(1, last.size() + 1), last + " ");
      EXPECT_EQ(run.RowText(rows - 1), "\xB3" + std::string(78, ' ') + "\xB3");
      EXPECT_EQ(run.RowText(rows).substr(32, 15), " Press any key ");
    });
  }
}

TEST_F(HelpScreen, LineEndsOfEveryKind) {
  ReaderRun run(Book());
  // CR LF and a bare LF both end a line, while a CR without LF stays in the text as a character.
  StartWith(run, "crlf\r\nlf only\nlone\rcr kept\r\nlast without end");
  ShowAndCheck(run, [&] {
    EXPECT_EQ(run.RowText(3).substr(1, 5), "crlf ");
    EXPECT_EQ(run.RowText(4).substr(1, 8), "lf only ");
    EXPECT_EQ(run.RowText(5).substr(1, 13), "lone\rcr kept ");
    EXPECT_EQ(run.RowText(6).substr(1, 17), "last without end ");
    EXPECT_EQ(run.RowText(7), "\xB3" + std::string(78, ' ') + "\xB3");
  });
}

TEST_F(HelpScreen, LongLinesAreCutAtTheFrame) {
  ReaderRun run(Book());
  std::string longLabel(90, 'L');
  longLabel += ": rest";
  StartWith(run, std::string(100, 'x') + "\r\n" + "Label: " + std::string(95, 'y') + "\r\n" +
                     longLabel + "\r\nnext\r\n");
  ShowAndCheck(run, [&] {
    // A line written past column 79 would overwrite the frame in column 80 or run on into column 1
    // of the next row.
    for (int row = 3; row <= 5; ++row) {
      EXPECT_EQ(run.CharAt(80, row), 0xB3) << row;
      EXPECT_EQ(run.CharAt(1, row + 1), 0xB3) << row;
    }
    EXPECT_EQ(run.RowText(3), "\xB3" + std::string(78, 'x') + "\xB3");
    EXPECT_EQ(run.RowText(4).substr(1, 7), "Label: ");
    EXPECT_EQ(run.CharAt(79, 4), 'y');
    EXPECT_EQ(run.AttrAt(79, 4), 0x1F);
    // The colon comes after 90 characters, beyond the 78 that fit, yet the visible part has the
    // label colour: the label is judged on the whole line, not on what is left after the cut.
    EXPECT_EQ(run.AttrAt(79, 5), 0x1E);
    EXPECT_EQ(run.RowText(6).substr(0, 6), "\xB3next ");
  });
}

TEST_F(HelpScreen, EmptyFileGivesTheEmptyBox) {
  ReaderRun run(Book());
  StartWith(run, "");
  ShowAndCheck(run, [&] {
    for (int row = 2; row <= 24; ++row) {
      EXPECT_EQ(run.RowText(row), "\xB3" + std::string(78, ' ') + "\xB3") << row;
    }
    EXPECT_EQ(run.RowText(25).substr(32, 15), " Press any key ");
  });
}

TEST_F(HelpScreen, MonochromeColours) {
  ReaderRun run(Book(), MdaAnswers());
  StartWith(run, "Label: text\r\n");
  ShowAndCheck(run, [&] {
    EXPECT_EQ(run.AttrAt(1, 1), 0x07);
    EXPECT_EQ(run.AttrAt(2, 3), 0x0E);
    EXPECT_EQ(run.AttrAt(9, 3), 0x07);
    EXPECT_EQ(run.AttrAt(38, 1), 0x0E);
  });
}

TEST_F(HelpScreen, MissingFileIsReportedOnTheBottomRow) {
  for (bool foundAtStart : {false, true}) {
    SCOPED_TRACE(foundAtStart);
    ReaderRun run(Book());
    StartWith(run, "gone soon\r\n");
    fs::remove(dir_ / "HELP.DOC");
    HelpFound = foundAtStart;
    ShowAndCheckNotFound(run);
    EXPECT_EQ(run.RowText(2).substr(0, 11), "page line 1");
    EXPECT_EQ(run.RowText(25).substr(0, 4), " L: ");
  }
}

TEST_F(HelpScreen, WhatCannotBeShownAsAFileIsMissing) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    bool needsRoot;
  };
  const std::vector<Case> cases = {
      // Opening a FIFO nobody writes would wait for ever.
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
      {"a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, false},
      {"another user's link in a shared folder",
       [](const fs::path& p) {
         PlantLink(p.string(), (p.parent_path() / "../target").string(), true);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && !RunningAsRoot()) continue;
    ReaderRun run(Book());
    StartWith(run, "");
    std::ofstream(dir_ / "target") << "the target\r\n";
    MakeFolder((dir_ / "shared").string(), 01777);
    c.make(dir_ / "shared" / "HELP.DOC");
    HelpPath = String80((dir_ / "shared" / "HELP.DOC").string());
    ShowAndCheckNotFound(run);
    // Nor is it found along PATH.
    ScopedEnv path("PATH", (dir_ / "shared").string());
    ScopedCurrentPath cwd(dir_ / "shared");
    FindHelpFile();
    EXPECT_FALSE(HelpFound);
    fs::remove_all(dir_ / "shared");
  }
}

TEST_F(HelpScreen, AReaderCarryingHelpLooksForTheFileWhenAskedForHelp) {
  ReaderRun run(Book());
  StartCarrying(run, "carried help\r\n");
  EXPECT_TRUE(HelpFound);
  fs::create_directories(dir_ / "later");
  std::ofstream(dir_ / "later" / "HELP.DOC") << "the file\r\n";
  ScopedEnv path("PATH", (dir_ / "later").string());
  ScopedCurrentPath cwd(dir_ / "empty");
  ShowAndCheck(run, [&] { EXPECT_EQ(run.RowText(3).substr(1, 8), "the file"); });
  // Found once, it stays the help.
  fs::remove(dir_ / "later" / "HELP.DOC");
  std::ofstream(dir_ / "empty" / "HELP.DOC") << "another\r\n";
  ShowAndCheck(run, [&] { EXPECT_EQ(run.RowText(25).substr(0, 23), "  Cannot find HELP.DOC."); });
}

TEST_F(HelpScreen, ALinkOfTheUsersOwnInASharedFolderIsFollowed) {
  ReaderRun run(Book());
  StartWith(run, "");
  std::ofstream(dir_ / "target") << "the target\r\n";
  MakeFolder((dir_ / "shared").string(), 01777);
  PlantLink((dir_ / "shared" / "HELP.DOC").string(), (dir_ / "target").string());
  ScopedEnv path("PATH", (dir_ / "shared").string());
  FindHelpFile();
  EXPECT_TRUE(HelpFound);
  ShowAndCheck(run, [&] { EXPECT_EQ(run.RowText(3).substr(1, 10), "the target"); });
}

TEST_F(HelpScreen, AHugeFileShowsItsFirstLines) {
  ReaderRun run(Book());
  StartWith(run, "Keys: first\r\nsecond\r\n");
  // Sparse: 20 GB of zero bytes after the text, taking no room on the disk.
  fs::resize_file(dir_ / "HELP.DOC", std::uintmax_t{20} << 30);
  ShowAndCheck(run, [&] {
    EXPECT_EQ(run.RowText(3).substr(1, 11), "Keys: first");
    EXPECT_EQ(run.RowText(4).substr(1, 7), "second ");
    EXPECT_EQ(run.RowText(25).substr(32, 15), " Press any key ");
  });
}

TEST_F(HelpScreen, FollowsTheDisplaysSize) {
  std::string many;
  for (int i = 1; i <= 60; ++i) many += "line " + std::to_string(i) + "\r\n";
  ReaderRun run(Book());
  StartWith(run, many);
  run.Then([&] { run.backend.size.rows = 43; });
  ShowAndCheck(run, [&] {
    EXPECT_EQ(run.RowText(41).substr(1, 8), "line 39 ");
    EXPECT_EQ(run.RowText(43).substr(32, 15), " Press any key ");
    EXPECT_EQ(run.CharAt(1, 43), 0xC0);
  });
  EXPECT_EQ(run.RowText(43).substr(0, 4), " L: ");
  EXPECT_EQ(run.RowText(42).substr(0, 13), "page line 41 ");
}

TEST_F(HelpScreen, HAndF1OpenItFromThePage) {
  for (KeyEvent key : {Key('h'), Key('H'), Ext(59)}) {
    ReaderRun run(Book());
    // StartWith is not used here: the reader itself must find the file through PATH, so both are
    // in place before Run.
    std::ofstream(dir_ / "HELP.DOC") << "from the loop\r\n";
    ScopedEnv path("PATH", dir_.string());
    bool shown = false;
    run.Keys({key});
    run.Then([&] { shown = run.RowText(3).substr(1, 13) == "from the loop"; });
    // The blank closes the box, so that q reaches the page and ends the run.
    run.Keys({Key(' '), Key('q')});
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(shown);
  }
}

TEST_F(HelpScreen, TheReadersOwnTextWhenNoFileIsFound) {
  ReaderRun run(Book());
  StartCarrying(run, "Carried: text\r\nsecond");
  EXPECT_TRUE(HelpFound);
  EXPECT_TRUE(HelpPath.Empty());
  ShowAndCheck(run, [&] {
    EXPECT_EQ(run.RowText(3).substr(1, 13), "Carried: text");
    EXPECT_EQ(run.AttrAt(2, 3), 0x1E);
    EXPECT_EQ(run.AttrAt(10, 3), 0x1F);
    EXPECT_EQ(run.RowText(4).substr(1, 7), "second ");
    EXPECT_EQ(run.RowText(25).substr(32, 15), " Press any key ");
  });
  EXPECT_EQ(run.RowText(2).substr(0, 11), "page line 1");

  // A HELP.DOC found where the reader looks comes first.
  ReaderRun found(Book());
  TempFolder::Write(dir_ / "empty" / "HELP.DOC", "From the file\r\n");
  StartCarrying(found, "Carried: text\r\n");
  ShowAndCheck(found, [&] { EXPECT_EQ(found.RowText(3).substr(1, 13), "From the file"); });
  EXPECT_EQ(HelpPath.View(), (dir_ / "empty" / "HELP.DOC").string());
}

TEST_F(HelpScreen, NoFileAndNoTextIsNoHelp) {
  ReaderRun run(Book());
  StartCarrying(run, std::nullopt);
  EXPECT_FALSE(HelpFound);
  ShowAndCheckNotFound(run);
}

TEST_F(HelpScreen, TheCarriedTextEndsItsLinesAsAFileDoes) {
  ReaderRun run(Book());
  StartCarrying(run, "crlf\r\nlf only\nlone\rcr kept\r\n" + std::string(300, 'x') + "\nlast");
  ShowAndCheck(run, [&] {
    EXPECT_EQ(run.RowText(3).substr(1, 5), "crlf ");
    EXPECT_EQ(run.RowText(4).substr(1, 8), "lf only ");
    EXPECT_EQ(run.RowText(5).substr(1, 13), "lone\rcr kept ");
    EXPECT_EQ(run.RowText(6), "\xB3" + std::string(78, 'x') + "\xB3");
    EXPECT_EQ(run.RowText(7).substr(1, 5), "last ");
    EXPECT_EQ(run.RowText(8), "\xB3" + std::string(78, ' ') + "\xB3");
  });
}

TEST_F(HelpScreen, ALongTextScrollsByLineAndPage) {
  // 60 lines in a box of 21: the first line shown runs from 1 to 40.
  struct Case {
    std::vector<KeyEvent> keys;
    int first;
  } cases[] = {
      {{}, 1},
      {{Ext(scan::Down)}, 2},
      {{Ext(scan::Down), Ext(scan::Down), Ext(scan::Up)}, 2},
      {{Ext(scan::Up)}, 1},
      {{Ext(scan::PgDn)}, 22},
      {{Ext(scan::PgDn), Ext(scan::PgDn)}, 40},
      {{Ext(scan::PgDn), Ext(scan::PgDn), Ext(scan::PgUp)}, 19},
      {{Ext(scan::End)}, 40},
      {{Ext(scan::End), Ext(scan::Down)}, 40},
      {{Ext(scan::End), Ext(scan::Home)}, 1},
      {{Ext(scan::PgUp)}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.size() ? c.keys.back().scan : 0);
    ReaderRun run(Book());
    StartCarrying(run, NumberedLines(60));
    run.Keys(c.keys);
    ShowAndCheck(run, [&] {
      std::string first = "line " + std::to_string(c.first) + " ";
      std::string last = "line " + std::to_string(c.first + 20) + " ";
      EXPECT_EQ(run.RowText(3).substr(1, first.size()), first);
      EXPECT_EQ(run.RowText(23).substr(1, last.size()), last);
      EXPECT_EQ(run.RowText(24), "\xB3" + std::string(78, ' ') + "\xB3");
      EXPECT_EQ(run.RowText(1).substr(37, 6), " Help ");
      EXPECT_EQ(run.RowText(25).substr(32, 15), " Press any key ");
      EXPECT_EQ(EdgeEnd(run, 1), c.first > 1 ? MoreAbove : Edge);
      EXPECT_EQ(EdgeEnd(run, 25), c.first < 40 ? MoreBelow : Edge);
      EXPECT_EQ(run.AttrAt(72, 25), c.first < 40 ? 0x1E : 0x1F);
    });
    EXPECT_EQ(run.RowText(2).substr(0, 11), "page line 1");
  }
}

TEST_F(HelpScreen, AnyOtherKeyLeavesAndAShortTextDoesNotScroll) {
  struct Case {
    int lines;
    KeyEvent key;
  } cases[] = {
      {60, Key(' ')},
      {60, Key('q')},
      {60, Key(27)},
      {60, Key(13)},
      {60, Ext(scan::Left)},
      {60, Ext(scan::F1)},
      {60, Ext(scan::CtrlPgDn)},
      {21, Ext(scan::Down)},
      {21, Ext(scan::End)},
      {21, Ext(scan::PgDn)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines, key " + std::to_string(c.key.ch) + "/" +
                 std::to_string(c.key.scan));
    ReaderRun run(Book());
    StartCarrying(run, NumberedLines(c.lines));
    bool checked = false;
    run.Then([&] {
      EXPECT_EQ(EdgeEnd(run, 25), c.lines > 21 ? MoreBelow : Edge);
      checked = true;
    });
    // Running out of keys would fail: the key must end the box.
    run.Keys({c.key});
    ShowHelp();
    EXPECT_TRUE(checked);
    EXPECT_EQ(run.RowText(2).substr(0, 11), "page line 1");
    EXPECT_EQ(run.RowText(25).substr(0, 4), " L: ");
  }
}

TEST_F(HelpScreen, TheGuidesHelpReadsToItsLastLineOn24Rows) {
  ReaderRun run(Book(), VgaColourAnswers(), 24);
  StartCarrying(run, TempFolder::Read(fs::path(TOME_SOURCE_DIR) / "books/guide/HELP.DOC"));
  const std::string last = "Esc stops a search, a print or a send to file between two lines.";
  bool checked = false;
  run.Then([&] {
    EXPECT_EQ(run.RowText(3).substr(1, 16), "Up, Down, Space:");
    EXPECT_EQ(run.RowText(22).find(last), std::string::npos);
    EXPECT_EQ(EdgeEnd(run, 24), MoreBelow);
  });
  run.Keys({Ext(scan::Down)});
  run.Then([&] {
    EXPECT_EQ(run.RowText(22).substr(1, last.size()), last);
    EXPECT_EQ(EdgeEnd(run, 24), Edge);
    EXPECT_EQ(EdgeEnd(run, 1), MoreAbove);
    checked = true;
  });
  run.Keys({Key(' ')});
  ShowHelp();
  EXPECT_TRUE(checked);
}

TEST_F(HelpScreen, AGrowingDisplayShowsMoreOfAScrolledText) {
  ReaderRun run(Book());
  StartCarrying(run, NumberedLines(60));
  run.Keys({Ext(scan::End)});
  // 39 lines fit at 43 rows: the text's end stays at the box's end.
  run.Then([&] { run.backend.size.rows = 43; });
  ShowAndCheck(run, [&] {
    EXPECT_EQ(run.RowText(3).substr(1, 8), "line 22 ");
    EXPECT_EQ(run.RowText(41).substr(1, 8), "line 60 ");
    EXPECT_EQ(EdgeEnd(run, 1), MoreAbove);
    EXPECT_EQ(EdgeEnd(run, 43), Edge);
  });
}

TEST_F(HelpScreen, AnInstalledReaderFindsItsShareFolder) {
  fs::create_directories(dir_ / "prefix" / "bin");
  fs::create_directories(dir_ / "prefix" / "share" / "tome");
  fs::create_directories(dir_ / "empty");
  TempFolder::Write(dir_ / "prefix" / "share" / "tome" / "HELP.DOC", "Installed: help\r\n");
  ScopedEnv path("PATH", (dir_ / "empty").string());
  ScopedCurrentPath cwd(dir_ / "empty");
  ProgramFolderStandIn = (dir_ / "prefix" / "bin").string();
  ReaderRun run(Book());
  CarriedHelp = "Carried: text\r\n";
  run.Start();
  EXPECT_TRUE(HelpFound);
  ShowAndCheck(run, [&] { EXPECT_EQ(run.RowText(3).substr(1, 15), "Installed: help"); });
  EXPECT_EQ(fs::path(std::string(HelpPath.View())).filename(), "HELP.DOC");
  EXPECT_NE(HelpPath.View().find("share/tome"), std::string_view::npos) << HelpPath.View();
}

}  // namespace
}  // namespace tome
