/*
 * Checks how a line such as "[X -P :name params]text" is taken apart, which book lines count as
 * program lines, and how the menu starts one of those on the page. The menu tests start a
 * ReaderRun on a book and queue keys and callbacks before calling ProgramMenu, which works through
 * them in order. A callback queued before the last key therefore sees the screen while the menu is
 * still up, and what it stored is compared after ProgramMenu has returned.
 */
#include "programs/program_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "book/view_state.h"
#include "platform/video_bios.h"
#include "programs/program_runner.h"
#include "programs_fixture.h"
#include "support/reader_run.h"

namespace tome {
namespace {

// ParseProgramLine changes its first argument: the whole text goes in and the program's name in
// capitals comes out, while spelled keeps the name as written. In "[X -q -S :x]d" the unknown -q
// takes up one of the two option places, and -S still counts.
TEST(ParseProgramLine, OptionsCommandAndParameters) {
  struct Case {
    std::string line;
    bool complete;
    std::string name, spelled, params;
    bool noPause, noSwap;
  };
  const Case cases[] = {
      {"[X :date]Show the date", true, "DATE", "date", "", false, false},
      {"[X -P :date]d", true, "DATE", "date", "", true, false},
      {"[X -s -p :Tool a B]d", true, "TOOL", "Tool", "a B", true, true},
      {"[X-S-P:x]d", true, "X", "x", "", true, true},
      {"[X -q -S :x]d", true, "X", "x", "", false, true},
      // A third option is not looked at: it is part of what comes before ":".
      {"[X -P -Q -S :x]d", true, "X", "x", "", true, false},
      {"[X anything here :prog   lead   blanks ]d", true, "PROG", "prog", "lead   blanks ", false,
       false},
      {"[X :My.Prog \"a b\" C]", true, "MY.PROG", "My.Prog", "\"a b\" C", false, false},
      {"[X -P date]no colon", false, "", "", "", false, false},
      {"[X :date no bracket", false, "", "", "", false, false},
      {"[X :]", false, "", "", "", false, false},
      {"[X :", false, "", "", "", false, false},
      {"[X -", false, "", "", "", false, false},
      {"[X", false, "", "", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    String255 line(c.line), params, spelled;
    bool complete = ParseProgramLine(line, params, spelled);
    EXPECT_EQ(complete, c.complete);
    EXPECT_EQ(NoPause, c.noPause);
    EXPECT_EQ(NoSwap, c.noSwap);
    // The flags are compared before this exit because an incomplete line must leave both off, even
    // "[X -P date]no colon" with its -P.
    if (!complete) continue;
    EXPECT_EQ(line.View(), c.name);
    EXPECT_EQ(spelled.View(), c.spelled);
    EXPECT_EQ(params.View(), c.params);
  }
}

BookLayout Book(std::vector<std::string> lines) {
  BookLayout b;
  b.title = "Programs";
  b.lines = std::move(lines);
  return b;
}

// The fifth line spells [X:a] in its characters, but it is stored as encoded cells and does not
// count. Lines are numbered from 1, so 0 and 8 lie just outside this book of seven.
TEST(IsProgramLine, OnlyCompleteLinesWithCapitalX) {
  BookLayout b = Book(
      {"[X :date]ok", "[x :date]small x", "[X date]no colon", "text",
       EncodeCellLine(
           {{0x07, '[', 1}, {0x07, 'X', 1}, {0x07, ':', 1}, {0x07, 'a', 1}, {0x07, ']', 1}}, true),
       "\x06[X :date]colour code first", "[X -P :date]"});
  ReaderRun run(b);
  run.Start();
  const bool expected[] = {true, false, false, false, false, false, true};
  for (int line = 1; line <= 7; ++line) EXPECT_EQ(IsProgramLine(line), expected[line - 1]) << line;
  EXPECT_FALSE(IsProgramLine(0));
  EXPECT_FALSE(IsProgramLine(8));
}

// A page of 23 lines with program lines on lines 3, 7 and 12.
BookLayout ChoiceBook() {
  std::vector<std::string> lines;
  for (int i = 1; i <= 40; ++i) lines.push_back("text " + std::to_string(i));
  lines[2] = "[X :one]first program";
  lines[6] = "[X :two]second program";
  lines[11] = "[X :three]third program";
  lines[29] = "[X :below]below the page";
  return Book(lines);
}

struct Highlighted {
  int row = 0;
  bool wholeRow = false;
};

// Column 1 alone decides which row is taken; the other columns only settle wholeRow. Row 0 means
// that no row has the attribute.
Highlighted FindHighlight(ReaderRun& run, uint8_t attr) {
  for (int row = 2; row <= 24; ++row) {
    if (run.AttrAt(1, row) != attr) continue;
    bool whole = true;
    for (int c = 1; c <= 80; ++c) whole = whole && run.AttrAt(c, row) == attr;
    return {row, whole};
  }
  return {};
}

// Codes 80 and 77 step forward, 72 and 75 back, wrapping at both ends: three steps forward from
// row 4 go to 8, 13 and 4 again.
TEST(ProgramMenu, ArrowsMoveRoundTheProgramLinesOfThePage) {
  struct Case {
    std::vector<KeyEvent> keys;
    int row;  // of the highlight after the keys
  };
  const Case cases[] = {
      {{}, 4},
      {{Ext(80)}, 8},
      {{Ext(77), Ext(77)}, 13},
      {{Ext(72)}, 13},
      {{Ext(75)}, 13},
      {{Ext(80), Ext(80), Ext(80)}, 4},
      {{Key('a'), Ext(59), Key(' ')}, 4},
  };
  for (const Case& c : cases) {
    ReaderRun run(ChoiceBook());
    run.Start();
    run.Keys(c.keys);
    Highlighted h;
    std::string bottom;
    uint8_t bottomAttr = 0;
    run.Then([&] {
      h = FindHighlight(run, 0x30);
      bottom = run.RowText(25);
      bottomAttr = run.AttrAt(1, 25);
    });
    run.Keys({Key(27)});
    ProgramMenu();
    EXPECT_EQ(h.row, c.row);
    EXPECT_TRUE(h.wholeRow);
    EXPECT_EQ(bottom,
              " Select program to execute with arrow keys, Press Enter or X to execute, or Esc ");
    EXPECT_EQ(bottomAttr, 0x4E);
    // Esc: nothing started, the bottom row and the page as they were.
    EXPECT_TRUE(run.backend.started.empty());
    EXPECT_EQ(run.RowText(25).substr(0, 4), " L: ");
    EXPECT_EQ(FindHighlight(run, 0x30).row, 0);
  }
}

TEST(ProgramMenu, TheChoiceFollowsTheDisplaysSize) {
  ReaderRun run(ChoiceBook());
  run.Start();
  run.Keys({Ext(80)});
  // The size changes in a callback of its own, so the menu can redraw before the next callback
  // looks.
  run.Then([&] { run.backend.size.rows = 43; });
  Highlighted h;
  std::string bottom;
  run.Then([&] {
    h = FindHighlight(run, 0x30);
    bottom = run.RowText(43);
  });
  run.Keys({Key(27)});
  ProgramMenu();
  EXPECT_EQ(h.row, 8);
  EXPECT_EQ(bottom.substr(0, 20), " Select program to e");
  EXPECT_EQ(run.RowText(43).substr(0, 4), " L: ");
}

TEST(ProgramMenu, MonochromeColours) {
  ReaderRun run(ChoiceBook(), MdaAnswers());
  run.Start();
  Highlighted h;
  uint8_t bottomAttr = 0;
  run.Then([&] {
    h = FindHighlight(run, 0x70);
    bottomAttr = run.AttrAt(1, 25);
  });
  run.Keys({Key(27)});
  ProgramMenu();
  EXPECT_EQ(h.row, 4);
  EXPECT_EQ(bottomAttr, 0x70);
}

TEST(ProgramMenu, EnterOrXRunsTheHighlightedProgram) {
  for (KeyEvent run_key : {Key(13), Key('x'), Key('X')}) {
    ProgramPlace place;
    for (const char* name : {"one", "two", "three"}) ProgramPlace::Program(place.bin, name);
    ReaderRun run(ChoiceBook());
    run.Start();
    // The last key answers the pause after the program, since these lines have no -P.
    run.Keys({Ext(80), run_key, Key(' ')});
    ProgramMenu();
    ASSERT_EQ(run.backend.started.size(), 1u);
    EXPECT_NE(run.backend.started[0].path.find("two"), std::string::npos);
  }
}

TEST(ProgramMenu, OneLineRunsAtOnceAndNoneDoesNothing) {
  // Line 30 is below the page: scrolled onto it, it is the only one.
  ProgramPlace place;
  ProgramPlace::Program(place.bin, "below");
  ReaderRun run(ChoiceBook());
  run.Start();
  TopLine = 20;
  run.Keys({Key(' ')});
  ProgramMenu();
  ASSERT_EQ(run.backend.started.size(), 1u);
  EXPECT_NE(run.backend.started[0].path.find("below"), std::string::npos);

  ReaderRun none(Book({"text", "[x :small]", "[X no colon]"}));
  none.Start();
  // No key is queued: the menu has to return without waiting for one.
  ProgramMenu();
  EXPECT_TRUE(none.backend.started.empty());
  EXPECT_EQ(none.RowText(2).substr(0, 5), "text ");
}

}  // namespace
}  // namespace tome
