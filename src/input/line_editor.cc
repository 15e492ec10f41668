#include "input/line_editor.h"

#include <algorithm>

#include "book/page.h"
#include "input/keys.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "screen/cursor.h"
#include "screen/direct_write.h"

namespace tome {

namespace {

constexpr uint8_t MonoFieldAttr = 0x70;    // black on light grey
constexpr uint8_t ColourFieldAttr = 0x1F;  // bright white on blue

// Code page 437 from the blank up; the codes below it are control keys.
bool IsTypeable(uint8_t c) {
  return c >= 32;
}

// The field being edited. It lives here rather than in EditLine so that a
// redraw of the whole screen can put it back as it stands.
struct Field {
  int x = 1;       // the column EditLine was given
  int startX = 1;  // the column of the first character
  int y = 1;
  int width = 1;     // columns on the screen
  int capacity = 1;  // characters the text may have
  int pos = 1;       // the cursor's index in text, from 1
  int first = 0;     // the index in text of the character in the first column
  String255 text;
};

Field field;

// What PromptEdit drew in front of the field, for RedrawPromptEdit.
struct PromptLook {
  String255 prompt;
  int x = 1;
  uint8_t promptAttr = 0x0F;
  uint8_t fieldAttr = ColourFieldAttr;
};

PromptLook look;

int Length() {
  return static_cast<int>(field.text.Length());
}

// Text hidden past the field's last column.
bool HiddenRight() {
  return Length() > field.first + field.width;
}

// Moves the part of the text shown so that the cursor stands on a column that
// shows text (not on a marker), or just after the text, and so that no more
// than that one column is left blank while text is hidden to the left.
void ScrollToCursor() {
  if (field.capacity <= field.width) return;
  const int w = field.width;
  field.first = std::min(field.first, std::max(0, Length() + 1 - w));
  int column = field.pos - 1 - field.first;
  if (field.first > 0 && column < 1) {
    field.first = std::max(0, field.pos - 2);
  } else if (column > w - 1 || (column == w - 1 && HiddenRight())) {
    field.first = field.pos - w;
    if (HiddenRight()) ++field.first;
  }
}

// The field's columns: the text from field.first, blanks after it, « and »
// where text is hidden.
String255 Shown() {
  String255 cells;
  for (int c = 0; c < field.width; ++c) {
    int i = field.first + c;
    uint8_t ch = i < Length() ? field.text[static_cast<std::size_t>(i)] : ' ';
    if (c == 0 && field.first > 0) ch = LeftMarker;
    if (c == field.width - 1 && HiddenRight()) ch = RightMarker;
    cells.Push(ch);
  }
  return cells;
}

void CursorToPos() {
  CursorTo(static_cast<uint8_t>(field.startX + field.pos - 1 - field.first),
           static_cast<uint8_t>(field.y));
}

// The field as it stands, through the console, the cursor at pos.
void Show() {
  ScrollToCursor();
  WriteXY(static_cast<uint8_t>(field.startX), static_cast<uint8_t>(field.y), Shown());
  CursorToPos();
}

// Removes the character at pos, if any.
void DeleteAtPos() {
  String255& s = field.text;
  if (field.pos > Length()) return;
  String255 rest(s.View().substr(field.pos));
  s.Truncate(field.pos - 1);
  s.Append(rest);
}

void TypeCharacter(uint8_t c) {
  String255& s = field.text;
  if (field.pos > field.capacity) return;
  if (InsertMode && Length() >= field.capacity) return;
  String255 rest(s.View().substr(std::min(field.pos - (InsertMode ? 1 : 0), Length())));
  s.Truncate(field.pos - 1);
  s.Push(c);
  s.Append(rest);
  if (field.pos < field.capacity) ++field.pos;
}

// Arrows, Home, End, Del and Ins; true when the key ends editing.
bool ExtendedEditKey(uint8_t scanCode) {
  switch (scanCode) {
    case scan::Del:
      DeleteAtPos();
      break;
    case scan::Ins:
      InsertMode = !InsertMode;
      break;
    case scan::Left:
      if (field.pos != 1) --field.pos;
      break;
    case scan::Right:
      if (field.pos < field.capacity && field.pos < Length() + 1) ++field.pos;
      break;
    case scan::Home:
      field.pos = 1;
      break;
    case scan::End:
      field.pos = Length() < field.capacity ? Length() + 1 : Length();
      break;
    case scan::Up:
    case scan::Down:
      return true;
    default:
      break;
  }
  return false;
}

// The text as the editor starts with it: the cursor after it.
void Start(const String255& text) {
  field.text = text;
  field.pos = Length() + 1;
  field.first = 0;
  Show();
}

// While the field is edited, a typed character that no field can take comes
// as a key of its own.
class TakingUntypeableKeys {
 public:
  TakingUntypeableKeys() { UntypeableKeysWanted = true; }
  ~TakingUntypeableKeys() { UntypeableKeysWanted = false; }
  TakingUntypeableKeys(const TakingUntypeableKeys&) = delete;
  TakingUntypeableKeys& operator=(const TakingUntypeableKeys&) = delete;
};

}  // namespace

String255 EditLine(uint8_t x, uint8_t y, int maxLen, std::string_view initial, uint8_t& key,
                   int capacity) {
  constexpr int Most = static_cast<int>(String255::MaxLength());
  field.width = std::clamp(maxLen, 1, Most);
  // Scrolling needs a column for each marker and one for the cursor between.
  field.capacity = capacity > 0 && field.width >= 3 ? std::clamp(capacity, 1, Most) : field.width;
  // A default longer than the field could not be shown or edited in it.
  const String255 start(initial.substr(0, field.capacity));
  field.x = x;
  field.y = y;
  CursorTo(x, y);
  field.startX = CursorX();
  TakingUntypeableKeys untypeable;
  Start(start);
  SetEditCursor();
  bool firstKey = true;
  for (;;) {
    key = GetKey();
    if (ExtendedKey && key == UntypeableKey.scan) {
      ConsoleWrite("\a");
      continue;
    }
    bool typed = !ExtendedKey && IsTypeable(key);
    if (firstKey && typed) {
      field.text.Clear();
      field.pos = 1;
    }
    firstKey = false;
    if (typed) {
      TypeCharacter(key);
    } else if (ExtendedKey) {
      if (ExtendedEditKey(key)) return field.text;
    } else if (key == Backspace) {
      if (field.pos > 1) {
        --field.pos;
        DeleteAtPos();
      }
    } else if (key == Esc) {
      Start(start);
      return field.text;
    } else if (key == Enter) {
      return field.text;
    }
    Show();
  }
}

void PromptEdit(uint8_t x, uint8_t y, uint8_t maxLen, std::string_view prompt, String255& s,
                uint8_t& key, int capacity) {
  CursorTo(x, y);
  uint8_t callerAttr = ConsoleAttr;
  look.prompt = String255(prompt);
  look.x = x;
  look.promptAttr = static_cast<uint8_t>((callerAttr & 0x70) | 0x0F);
  look.fieldAttr = MonoDisplay ? MonoFieldAttr : ColourFieldAttr;
  ConsoleAttr = look.promptAttr;
  ConsoleWrite(look.prompt);
  ConsoleAttr = look.fieldAttr;
  ConsoleWrite(RepeatChar(' ', maxLen));
  s = EditLine(static_cast<uint8_t>(x + look.prompt.Length()), y, maxLen, s, key, capacity);
  ConsoleAttr = callerAttr;
  WriteXY(x, y, look.prompt);
  ConsoleWrite(Shown());
}

void RedrawPromptEdit(uint8_t y) {
  field.y = y;
  PutString(look.x, y, look.promptAttr, look.prompt);
  PutString(field.startX, y, look.fieldAttr, Shown());
  CursorToPos();
}

void WriteXY(uint8_t x, uint8_t y, std::string_view s) {
  CursorTo(x, y);
  ConsoleWrite(s);
}

String255 UpCaseStr(std::string_view s) {
  String255 out;
  for (char c : s) out.Push(UpCase(static_cast<uint8_t>(c)));
  return out;
}

void LineEditorInit() {
  InsertMode = true;
  field = {};
  look = {};
}

}  // namespace tome
