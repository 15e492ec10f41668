/*
 * Scripts keys into the line editor and compares the text, the ending key, the cursor and the
 * screen cells with what is expected. The keys are queued before the edit starts, because EditLine
 * returns only once an ending key such as Enter, Esc, Up or Down has come; a callback queued
 * between keys sees the screen in the middle of an edit. Insert mode, the console colour and the
 * extended-key flag are globals shared with the editor, so a test sets those it depends on first.
 * The last tests cover the prompt around a field, upper-casing and positioned writing.
 */
#include "input/line_editor.h"

#include <gtest/gtest.h>

#include "input/keys.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/video_bios.h"
#include "screen/direct_write.h"
#include "support/reader_run.h"

namespace tome {
namespace {

constexpr uint8_t FieldX = 5;
constexpr uint8_t FieldY = 10;
constexpr uint8_t Attr = 0x1F;

BookLayout Book() {
  BookLayout b;
  b.lines = {"a line"};
  return b;
}

const KeyEvent Enter = Key(13);
const KeyEvent Esc = Key(27);
const KeyEvent Backspace = Key(8);
const KeyEvent Left = Ext(scan::Left);
const KeyEvent Right = Ext(scan::Right);
const KeyEvent Home = Ext(scan::Home);
const KeyEvent End = Ext(scan::End);
const KeyEvent Del = Ext(scan::Del);
const KeyEvent Ins = Ext(scan::Ins);

// One edit and its expected end. With capacity left at 0 the text can be no longer than maxLen,
// the field's width; a larger capacity lets the text outgrow the field and scroll. The defaults
// describe an edit ended by Enter.
struct EditCase {
  const char* what;
  std::string initial;
  int maxLen;
  std::vector<KeyEvent> keys;
  std::string result;
  uint8_t endKey = 13;
  bool endExtended = false;
  int capacity = 0;
};

// Runs one EditLine on a blank row; the editor leaves the cursor where it last was.
struct Edit {
  ReaderRun run{Book()};
  String255 result;
  uint8_t key = 0;

  explicit Edit(const EditCase& c) {
    // Insert mode outlives an edit, so a case that pressed Ins would otherwise change the next
    // one.
    InsertMode = true;
    ConsoleAttr = Attr;
    PutString(1, FieldY, Attr, std::string(80, ' '));
    run.Keys(c.keys);
    result = EditLine(FieldX, FieldY, c.maxLen, c.initial, key, c.capacity);
  }
  std::string Field(int width) const { return run.RowText(FieldY).substr(FieldX - 1, width); }
  // The BIOS counts columns from 0, the editor's arguments from 1.
  int CursorColumn() const { return VideoBios.cursorCol + 1; }
};

std::string Padded(std::string s, int width) {
  s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

TEST(EditLine, KeySequences) {
  // A character typed as the very first key replaces the default, while an editing, function or
  // control key first keeps it: Key(1) and then '}' give "abc}". UntypeableKey does not count as a
  // first key, so an x after it still replaces "abc". In overwrite mode the cursor stays on the
  // last column of a full field, so x, y and z there leave "abcdz"; in insert mode a full field
  // takes nothing.
  const std::vector<EditCase> cases = {
      {"a typed first key replaces the default", "abc", 10, Typed("x") + std::vector{Enter}, "x"},
      {"End then a character appends", "abc", 10, {End, Key('x'), Enter}, "abcx"},
      {"Left then a character inserts", "abc", 10, {Left, Key('x'), Enter}, "abxc"},
      {"Backspace deletes before the cursor", "abc", 10, {Backspace, Enter}, "ab"},
      {"Del at the end deletes nothing", "abc", 10, {Del, Enter}, "abc"},
      {"Home then Del deletes the first", "abc", 10, {Home, Del, Enter}, "bc"},
      {"Backspace at the start does nothing", "abc", 10, {Home, Backspace, Enter}, "abc"},
      {"Left at the start stays there", "abc", 10, {Home, Left, Key('x'), Enter}, "xabc"},
      {"Esc gives back the initial text",
       "abc",
       10,
       {Left, Backspace, Key('z'), Del, Esc},
       "abc",
       27},
      {"Esc after a replacing key", "abc", 10, Typed("xyz") + std::vector{Esc}, "abc", 27},
      {"Up ends with the edited text",
       "abc",
       10,
       {Left, Backspace, Ext(scan::Up)},
       "ac",
       scan::Up,
       true},
      {"Down ends with the edited text",
       "abc",
       10,
       {End, Key('d'), Ext(scan::Down)},
       "abcd",
       scan::Down,
       true},
      {"a full field ignores typing in insert mode", "abcde", 5, {Left, Key('x'), Enter}, "abcde"},
      {"overwrite at the last column replaces it again and again",
       "abcde",
       5,
       {Ins, Left, Key('x'), Key('y'), Key('z'), Enter},
       "abcdz"},
      {"overwrite in the middle", "abc", 10, {Ins, Home, Key('x'), Key('y'), Enter}, "xyc"},
      {"overwrite past the end appends", "ab", 10, {Ins, Key('q'), Ins, Enter}, "abq"},
      {"a paste longer than the field stops at its end", "", 5,
       Typed("abcdefgh") + std::vector{Enter}, "abcde"},
      {"~ and the code page's characters from 127 up are typed",
       "abc",
       10,
       {Key('~'), Key(127), Key(char(0x82)), Key(char(0xC8)), Key(char(0xFF)), Enter},
       "~\x7f\x82\xc8\xff"},
      {"control keys are ignored and keep the default",
       "abc",
       10,
       {Key(1), Key(9), Key(31), Key('}'), Enter},
       "abc}"},
      {"a key no field can take is not the first key",
       "abc",
       10,
       {UntypeableKey, Key('x'), Enter},
       "x"},
      {"nor does it stop the default from being edited",
       "abc",
       10,
       {UntypeableKey, Backspace, UntypeableKey, Enter},
       "ab"},
      {"a function key first keeps the default",
       "abc",
       10,
       {Ext(59) /* F1 */, Ext(scan::PgUp), Key('x'), Enter},
       "abcx"},
      {"an extended key reading as a letter types nothing",
       "abc",
       10,
       {Ext('x'), Ext('A'), Enter},
       "abc"},
      {"Right goes no further than after the text",
       "ab",
       10,
       {Home, Right, Right, Right, Right, Key('x'), Enter},
       "abx"},
      {"End on a full field stands on the last character",
       "abcde",
       5,
       {Home, End, Ins, Key('x'), Enter},
       "abcdx"},
      {"a default longer than the field is cut to it", "abcdefgh", 4, {Enter}, "abcd"},
  };
  for (const EditCase& c : cases) {
    Edit e(c);
    EXPECT_EQ(e.result.View(), c.result) << c.what;
    EXPECT_EQ(e.key, c.endKey) << c.what;
    // An extended key's scan code can equal a character's code, so the ending key is known only
    // together with this flag.
    EXPECT_EQ(ExtendedKey, c.endExtended) << c.what;
    EXPECT_EQ(e.Field(c.maxLen), Padded(c.result, c.maxLen)) << c.what << ": the field shows it";
    EXPECT_EQ(e.run.AttrAt(FieldX, FieldY), Attr) << c.what;
  }
}

TEST(EditLine, CursorPositions) {
  struct Case {
    const char* what;
    std::string initial;
    int maxLen;
    std::vector<KeyEvent> keys;
    int column;
  };
  // The cursor may stand one past a full field only before it is moved: a default of five in a
  // field of five starts at FieldX + 5, but End and Right stop at FieldX + 4.
  const std::vector<Case> cases = {
      {"just after the default", "abc", 10, {}, FieldX + 3},
      {"after a full default, one past the field", "abcde", 5, {}, FieldX + 5},
      {"Right stops one past the text", "ab", 10, {Home, Right, Right, Right}, FieldX + 2},
      {"Right stops at the field's last column",
       "abcde",
       5,
       {Home, Right, Right, Right, Right, Right, Right},
       FieldX + 4},
      {"End on a short text", "abc", 10, {Home, End}, FieldX + 3},
      {"End on a full field", "abcde", 5, {Home, End}, FieldX + 4},
      {"typing into the last column stays there", "", 3, Typed("abcd"), FieldX + 2},
      {"Del does not move", "abc", 10, {Home, Right, Del}, FieldX + 1},
      {"Backspace moves left", "abc", 10, {Backspace}, FieldX + 2},
  };
  for (const Case& c : cases) {
    // Enter ends the edit without moving the cursor, so the column is the one the case's own keys
    // left.
    Edit e({c.what, c.initial, c.maxLen, c.keys + std::vector{Enter}, ""});
    EXPECT_EQ(e.CursorColumn(), c.column) << c.what;
    EXPECT_EQ(VideoBios.cursorRow + 1, FieldY) << c.what;
  }
}

TEST(EditLine, ALongerTextScrollsSidewaysInTheField) {
  struct Case {
    const char* what;
    std::string initial;
    std::vector<KeyEvent> keys;
    std::string shown;
    int column;
  };
  const std::string sixteen = "abcdefghijklmnop";
  const std::string L = "\xAE";  // «
  const std::string R = "\xAF";  // »
  // A marker covers the outermost cell on a side where text is hidden, and the cursor scrolls
  // before it would stand under one. After 16 characters the cursor is at offset 16 and in cell 9,
  // so the window starts at 16 - 9 = 7: the left marker covers h, i to p follow, then a blank.
  // Nine times Right from Home reaches offset 9, where the right marker is, so the window moves on
  // by one and the cursor stands in cell 8.
  const std::vector<Case> cases = {
      {"the cursor after the text, its start hidden", sixteen, {}, L + "ijklmnop ", 9},
      {"Home shows the start, its end hidden", sixteen, {Home}, "abcdefghi" + R, 0},
      {"End goes back to the end", sixteen, {Home, End}, L + "ijklmnop ", 9},
      {"Right scrolls to stop before the right marker", sixteen,
       std::vector{Home} + std::vector(9, Right), L + "cdefghij" + R, 8},
      {"Left scrolls to stop after the left marker", sixteen, std::vector(10, Left),
       L + "ghijklmn" + R, 1},
      {"Backspace at the end brings hidden text back", sixteen, {Backspace}, L + "hijklmno ", 9},
      {"a text of the field's width", "abcdefghij", {}, L + "cdefghij ", 9},
      {"a short text does not scroll", "abc", {End}, "abc       ", 3},
      {"typing stops at the capacity, the cursor on the last character", "",
       Typed(std::string(40, 'x')), L + "xxxxxxxxx", 9},
      {"Esc shows the initial text again", sixteen, {Home, Del, Esc}, L + "ijklmnop ", 9},
  };
  for (const Case& c : cases) {
    std::vector<KeyEvent> keys = c.keys;
    // Esc ends the edit by itself, so an Enter after it would be left unread. The test for empty
    // comes first because back() on an empty vector is undefined.
    if (keys.empty() || keys.back() != Esc) keys.push_back(Enter);
    Edit e({c.what, c.initial, 10, keys, "", 13, false, 30});
    EXPECT_EQ(e.Field(10), c.shown) << c.what;
    EXPECT_EQ(e.CursorColumn(), FieldX + c.column) << c.what;
    // The field covers columns 5 to 14, so the 66 columns from 15 to 80 must still be blank.
    EXPECT_EQ(e.run.RowText(FieldY).substr(FieldX - 1 + 10), std::string(80 - FieldX + 1 - 10, ' '))
        << c.what << ": nothing past the field";
  }
}

TEST(EditLine, ALongerTextIsEditedWhole) {
  const std::string hundred = [] {
    std::string s;
    for (int i = 0; i < 100; ++i) s.push_back(static_cast<char>('a' + i % 26));
    return s;
  }();
  // The last case removes the first and the last character and types one in the place of each, so
  // 98 of the hundred remain between the brackets although only 37 columns show.
  const std::vector<EditCase> cases = {
      {"kept whole", hundred, 37, {Enter}, hundred, 13, false, 255},
      {"typed whole", "old", 37, Typed(hundred) + std::vector{Enter}, hundred, 13, false, 255},
      {"cut at the capacity", "", 37, Typed(hundred) + std::vector{Enter}, hundred.substr(0, 80),
       13, false, 80},
      {"edited at both ends",
       hundred,
       37,
       {Home, Del, Key('<'), End, Backspace, Key('>'), Enter},
       "<" + hundred.substr(1, 98) + ">",
       13,
       false,
       255},
  };
  for (const EditCase& c : cases) {
    Edit e(c);
    EXPECT_EQ(e.result.View(), c.result) << c.what;
  }
}

TEST(EditLine, AKeyNoFieldCanTakeRingsTheBell) {
  // One such key comes before any editing and one after End: both ring, and neither changes the
  // text.
  const EditCase c{"", "abc", 10, {UntypeableKey, End, UntypeableKey, Enter}, "abc"};
  Edit e(c);
  EXPECT_EQ(e.run.backend.bells, 2);
  EXPECT_EQ(e.result.View(), "abc");
  EXPECT_EQ(e.Field(10), "abc       ");
  EXPECT_FALSE(UntypeableKeysWanted) << "outside the field such keys never come";
}

TEST(EditLine, ShowsTheEditingCursorAndBlanksOnReplace) {
  ReaderRun run(Book());
  InsertMode = true;
  ConsoleAttr = Attr;
  // Hidden beforehand, so that the editor itself has to show the cursor.
  BiosSetCursorShape(0, 0, true);
  run.Keys({Key('x')});
  // Runs after the x is taken and before Enter, while the field is still being edited; the rest of
  // the longer default must already be blank.
  run.Then([&] {
    EXPECT_FALSE(VideoBios.cursorHidden);
    EXPECT_EQ(VideoBios.cursorTop, 6);
    EXPECT_EQ(VideoBios.cursorBottom, 7);
    EXPECT_EQ(run.RowText(FieldY).substr(FieldX - 1, 8), "x       ");
  });
  run.Keys({Enter});
  uint8_t key = 0;
  EXPECT_EQ(EditLine(FieldX, FieldY, 8, "abcdefg", key).View(), "x");
  EXPECT_FALSE(VideoBios.cursorHidden) << "hiding the cursor is the caller's part";
  EXPECT_EQ(run.backend.consoleText.substr(0, 7), "abcdefg") << "written through the console";
}

TEST(EditLine, MonochromeEditingCursor) {
  ReaderRun run(Book(), MdaAnswers());
  run.Keys({Enter});
  uint8_t key = 0;
  EditLine(FieldX, FieldY, 8, "", key);
  // The monochrome adapter's character cell is 14 lines high, so the bottom two are 12 and 13,
  // where the colour case has 6 and 7.
  EXPECT_EQ(VideoBios.cursorTop, 12);
  EXPECT_EQ(VideoBios.cursorBottom, 13);
}

TEST(EditLine, InsertModeCarriesOverToTheNextField) {
  ReaderRun run(Book());
  InsertMode = true;
  uint8_t key = 0;
  run.Keys({Ins, Enter});
  EditLine(FieldX, FieldY, 10, "abc", key);
  EXPECT_FALSE(InsertMode);
  // Home keeps the default and the x goes over the a, since the Ins of the first edit still holds;
  // in insert mode the result would be "xabc".
  run.Keys({Home, Key('x'), Enter});
  EXPECT_EQ(EditLine(FieldX, FieldY, 10, "abc", key).View(), "xbc");
  // Puts the global back, so that later tests do not start in overwrite mode.
  InsertMode = true;
}

TEST(PromptEdit, PromptAndFieldColoursWhileEditingThenTheCallersColours) {
  struct Case {
    AdapterAnswers adapter;
    uint8_t fieldAttr;
  };
  for (const Case& c : {Case{VgaColourAnswers(), 0x1F}, Case{MdaAnswers(), 0x70}}) {
    ReaderRun run(Book(), c.adapter);
    ConsoleAttr = 0xC6;  // brown on bright red: the prompt keeps the background only
    PutString(1, FieldY, 0x07, std::string(80, '.'));
    run.Keys({End, Key('d')});
    run.Then([&] {
      // "Name: " takes columns 3 to 8 and the field the ten from 9 to 18, so column 19 is the
      // first that must stay untouched.
      EXPECT_EQ(run.RowText(FieldY).substr(2, 16), "Name: abcd      ");
      // From 0xC6 the prompt takes background 4 without the high bit, and a white foreground:
      // 0x4F.
      EXPECT_EQ(run.AttrAt(3, FieldY), 0x4F);
      EXPECT_EQ(run.AttrAt(9, FieldY), c.fieldAttr);
      EXPECT_EQ(run.AttrAt(18, FieldY), c.fieldAttr);
      EXPECT_EQ(run.AttrAt(19, FieldY), 0x07) << "the row past the field keeps what it had";
    });
    run.Keys({Backspace, Backspace, Enter});
    String255 s("abc");
    uint8_t key = 0;
    PromptEdit(3, FieldY, 10, "Name: ", s, key);
    EXPECT_EQ(s.View(), "ab");
    EXPECT_EQ(key, 13);
    EXPECT_EQ(run.RowText(FieldY).substr(0, 19), "..Name: ab        .");
    // Once the edit is over, prompt and field are both repainted in the caller's colour; the
    // editing colours must not stay behind.
    for (int col = 3; col <= 18; ++col) EXPECT_EQ(run.AttrAt(col, FieldY), 0xC6) << col;
    EXPECT_EQ(ConsoleAttr, 0xC6);
  }
}

TEST(UpCaseStr, OnlyAToZChange) {
  EXPECT_EQ(UpCaseStr("a1b-z").View(), "A1B-Z");
  // The four punctuation marks are the direct neighbours of a to z and A to Z, so a range one too
  // wide on either side would change one of them; the two bytes above 127 must pass unchanged too.
  EXPECT_EQ(UpCaseStr("\x84\x82{`@[").View(), "\x84\x82{`@[");
  EXPECT_EQ(UpCaseStr("").View(), "");
}

TEST(WriteXY, WritesThroughTheConsoleAndLeavesTheCursorAfter) {
  ReaderRun run(Book());
  ConsoleAttr = 0x2E;
  WriteXY(7, 3, "hi");
  EXPECT_EQ(run.RowText(3).substr(6, 2), "hi");
  EXPECT_EQ(run.AttrAt(8, 3), 0x2E);
  EXPECT_EQ(VideoBios.cursorCol + 1, 9);
  EXPECT_EQ(VideoBios.cursorRow + 1, 3);
}

}  // namespace
}  // namespace tome
