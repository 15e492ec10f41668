#include "input/line_editor.h"

#include <algorithm>

#include "input/keys.h"
#include "platform/console.h"
#include "screen/cursor.h"
#include "screen/direct_write.h"

namespace tome {

namespace {

constexpr uint8_t MonoFieldAttr = 0x70;    // black on light grey
constexpr uint8_t ColourFieldAttr = 0x1F;  // bright white on blue

bool IsTypeable(uint8_t c) {
  return c >= 32 && c <= 125;
}

// The field being edited. It lives here rather than in EditLine so that a
// redraw of the whole screen can put it back as it stands.
struct Field {
  int x = 1;       // the column EditLine was given
  int startX = 1;  // the column of the first character
  int maxLen = 1;
  int pos = 1;  // the cursor's index in text, from 1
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

uint8_t Row() {
  return CursorY();
}

void CursorToPos() {
  CursorTo(static_cast<uint8_t>(field.startX + field.pos - 1), Row());
}

void WriteBlanks(int count) {
  if (count > 0) ConsoleWrite(RepeatChar(' ', static_cast<uint8_t>(count)));
}

// Removes the character at pos, if any, and shows the rest of the text moved
// up by one, the cell freed at its end blanked.
void DeleteAtPos() {
  uint8_t col = CursorX();
  String255& s = field.text;
  if (field.pos <= static_cast<int>(s.Length())) {
    String255 rest(s.View().substr(field.pos));
    s.Truncate(field.pos - 1);
    s.Append(rest);
  }
  WriteXY(static_cast<uint8_t>(field.x), Row(), s);
  ConsoleWrite(" ");
  CursorTo(col, Row());
}

void TypeCharacter(uint8_t c) {
  String255& s = field.text;
  int length = static_cast<int>(s.Length());
  if (field.pos > field.maxLen) return;
  if (InsertMode) {
    if (length >= field.maxLen) return;
    String255 rest(s.View().substr(field.pos - 1));
    s.Truncate(field.pos - 1);
    s.Push(c);
    s.Append(rest);
    WriteXY(static_cast<uint8_t>(field.startX), Row(), s);
    if (field.pos < field.maxLen) ++field.pos;
    CursorToPos();
    return;
  }
  if (field.pos <= length) {
    String255 rest(s.View().substr(field.pos));
    s.Truncate(field.pos - 1);
    s.Push(c);
    s.Append(rest);
  } else {
    s.Push(c);
  }
  ConsoleWrite(std::string_view(reinterpret_cast<const char*>(&c), 1));
  if (field.pos == field.maxLen) {
    CursorToPos();
  } else {
    ++field.pos;
  }
}

// Arrows, Home, End, Del and Ins; true when the key ends editing.
bool ExtendedEditKey(uint8_t scanCode) {
  int length = static_cast<int>(field.text.Length());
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
      if (field.pos < field.maxLen && field.pos < length + 1) ++field.pos;
      break;
    case scan::Home:
      field.pos = 1;
      break;
    case scan::End:
      field.pos = length < field.maxLen ? length + 1 : length;
      break;
    case scan::Up:
    case scan::Down:
      return true;
    default:
      return false;
  }
  if (scanCode != scan::Del) CursorToPos();
  return false;
}

}  // namespace

String255 EditLine(uint8_t x, uint8_t y, int maxLen, std::string_view initial, uint8_t& key) {
  field.maxLen = std::clamp(maxLen, 1, static_cast<int>(String255::MaxLength()));
  // A default longer than the field could not be shown or edited in it.
  const String255 start(initial.substr(0, field.maxLen));
  field.text = start;
  field.x = x;
  CursorTo(x, y);
  field.startX = CursorX();
  WriteXY(x, y, field.text);
  SetEditCursor();
  field.pos = static_cast<int>(field.text.Length()) + 1;
  bool firstKey = true;
  for (;;) {
    key = GetKey();
    bool typed = !ExtendedKey && IsTypeable(key);
    if (firstKey && typed) {
      field.text.Clear();
      field.pos = 1;
      WriteXY(static_cast<uint8_t>(field.startX), Row(), "");
      WriteBlanks(field.maxLen);
      CursorToPos();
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
        CursorToPos();
      }
    } else if (key == Esc) {
      field.text = start;
      WriteXY(x, Row(), field.text);
      WriteBlanks(field.maxLen - static_cast<int>(field.text.Length()));
      return field.text;
    } else if (key == Enter) {
      return field.text;
    }
  }
}

void PromptEdit(uint8_t x, uint8_t y, uint8_t maxLen, std::string_view prompt, String255& s,
                uint8_t& key) {
  CursorTo(x, y);
  uint8_t callerAttr = ConsoleAttr;
  look.prompt = String255(prompt);
  look.x = x;
  look.promptAttr = static_cast<uint8_t>((callerAttr & 0x70) | 0x0F);
  look.fieldAttr = MonoDisplay ? MonoFieldAttr : ColourFieldAttr;
  ConsoleAttr = look.promptAttr;
  ConsoleWrite(look.prompt);
  ConsoleAttr = look.fieldAttr;
  WriteBlanks(maxLen);
  s = EditLine(static_cast<uint8_t>(x + look.prompt.Length()), y, maxLen, s, key);
  ConsoleAttr = callerAttr;
  WriteXY(x, y, look.prompt);
  ConsoleWrite(s);
  WriteBlanks(maxLen - static_cast<int>(s.Length()));
}

void RedrawPromptEdit(uint8_t y) {
  PutString(look.x, y, look.promptAttr, look.prompt);
  PutString(field.startX, y, look.fieldAttr, RepeatChar(' ', static_cast<uint8_t>(field.maxLen)));
  PutString(field.startX, y, look.fieldAttr, field.text);
  CursorTo(static_cast<uint8_t>(field.startX + field.pos - 1), y);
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

}  // namespace tome
