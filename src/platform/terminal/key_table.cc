#include "platform/terminal/key_table.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace tome {

namespace {

// PC scan codes of the extended keys that terminals can send.
enum Scan : uint8_t {
  ShiftTab = 15,
  F1 = 59,
  F2 = 60,
  F3 = 61,
  F4 = 62,
  F5 = 63,
  F6 = 64,
  F7 = 65,
  F8 = 66,
  F9 = 67,
  F10 = 68,
  Home = 71,
  Up = 72,
  PgUp = 73,
  Left = 75,
  Right = 77,
  End = 79,
  Down = 80,
  PgDn = 81,
  Ins = 82,
  Del = 83,
  ShiftF1 = 84,
  CtrlF1 = 94,
  AltF1 = 104,
  CtrlLeft = 115,
  CtrlRight = 116,
  CtrlEnd = 117,
  CtrlPgDn = 118,
  CtrlHome = 119,
  Alt1 = 120,
  CtrlPgUp = 132,
  F11 = 133,
  F12 = 134,
};

constexpr KeyEvent Extended(Scan scan) {
  return {0, scan};
}
constexpr KeyEvent Character(char ch) {
  return {static_cast<uint8_t>(ch), 0};
}

struct FixedSequence {
  const char* bytes;
  KeyEvent key;
};

// Sequences with one meaning each, grouped by key; several terminals, several forms.
constexpr FixedSequence FixedSequences[] = {
    // Cursor keys in normal and in application mode (keypad() selects the latter).
    {"\x1b[A", Extended(Up)},
    {"\x1b[B", Extended(Down)},
    {"\x1b[C", Extended(Right)},
    {"\x1b[D", Extended(Left)},
    {"\x1bOA", Extended(Up)},
    {"\x1bOB", Extended(Down)},
    {"\x1bOC", Extended(Right)},
    {"\x1bOD", Extended(Left)},
    // Home and End as xterm, the vt220-style multiplexers and rxvt send them.
    {"\x1b[H", Extended(Home)},
    {"\x1bOH", Extended(Home)},
    {"\x1b[1~", Extended(Home)},
    {"\x1b[7~", Extended(Home)},
    {"\x1b[F", Extended(End)},
    {"\x1bOF", Extended(End)},
    {"\x1b[4~", Extended(End)},
    {"\x1b[8~", Extended(End)},
    {"\x1b[2~", Extended(Ins)},
    {"\x1b[3~", Extended(Del)},
    {"\x1b[5~", Extended(PgUp)},
    {"\x1b[6~", Extended(PgDn)},
    {"\x1b[Z", Extended(ShiftTab)},
    // F1..F4 from xterm and rxvt; the Linux console sends F1..F5 its own way.
    {"\x1bOP", Extended(F1)},
    {"\x1bOQ", Extended(F2)},
    {"\x1bOR", Extended(F3)},
    {"\x1bOS", Extended(F4)},
    {"\x1b[11~", Extended(F1)},
    {"\x1b[12~", Extended(F2)},
    {"\x1b[13~", Extended(F3)},
    {"\x1b[14~", Extended(F4)},
    {"\x1b[[A", Extended(F1)},
    {"\x1b[[B", Extended(F2)},
    {"\x1b[[C", Extended(F3)},
    {"\x1b[[D", Extended(F4)},
    {"\x1b[[E", Extended(F5)},
    {"\x1b[15~", Extended(F5)},
    {"\x1b[17~", Extended(F6)},
    {"\x1b[18~", Extended(F7)},
    {"\x1b[19~", Extended(F8)},
    {"\x1b[20~", Extended(F9)},
    {"\x1b[21~", Extended(F10)},
    {"\x1b[23~", Extended(F11)},
    {"\x1b[24~", Extended(F12)},
    // Ctrl with cursor keys: xterm's modifier parameter 5, then rxvt's forms.
    {"\x1b[1;5D", Extended(CtrlLeft)},
    {"\x1b[1;5C", Extended(CtrlRight)},
    {"\x1b[1;5H", Extended(CtrlHome)},
    {"\x1b[1;5F", Extended(CtrlEnd)},
    {"\x1b[5;5~", Extended(CtrlPgUp)},
    {"\x1b[6;5~", Extended(CtrlPgDn)},
    {"\x1bOd", Extended(CtrlLeft)},
    {"\x1bOc", Extended(CtrlRight)},
    {"\x1b[7^", Extended(CtrlHome)},
    {"\x1b[8^", Extended(CtrlEnd)},
    {"\x1b[5^", Extended(CtrlPgUp)},
    {"\x1b[6^", Extended(CtrlPgDn)},
    // Shift with a cursor key gives the key itself, as on the PC.
    {"\x1b[1;2A", Extended(Up)},
    {"\x1b[1;2B", Extended(Down)},
    {"\x1b[1;2C", Extended(Right)},
    {"\x1b[1;2D", Extended(Left)},
    {"\x1b[1;2H", Extended(Home)},
    {"\x1b[1;2F", Extended(End)},
    {"\x1b[5;2~", Extended(PgUp)},
    {"\x1b[6;2~", Extended(PgDn)},
    // Keys that stand for characters: Backspace in both its forms (terminfo may
    // bind either to a code of its own), and the keypad in application mode.
    {"\x7f", Character(8)},
    {"\x08", Character(8)},
    {"\x1bOM", Character(13)},
    {"\x1bOk", Character('+')},
    {"\x1bOm", Character('-')},
    {"\x1bOj", Character('*')},
    {"\x1bOo", Character('/')},
};

// F1..F10 in xterm's form with a modifier: ESC [ number ; modifier final.
struct ModifiableKey {
  const char* number;
  char final;
};
constexpr ModifiableKey FunctionKeys[10] = {{"1", 'P'},  {"1", 'Q'},  {"1", 'R'},  {"1", 'S'},
                                            {"15", '~'}, {"17", '~'}, {"18", '~'}, {"19", '~'},
                                            {"20", '~'}, {"21", '~'}};
struct Modifier {
  char parameter;
  Scan firstScan;
};
constexpr Modifier FunctionKeyModifiers[] = {{'2', ShiftF1}, {'5', CtrlF1}, {'3', AltF1}};

// Alt+key arrives as ESC and the key; the PC numbers these by keyboard position.
struct AltRow {
  const char* keys;
  uint8_t firstScan;
};
constexpr AltRow AltRows[] = {
    {"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}, {"1234567890", Alt1}};

std::vector<KeySequence> BuildTable() {
  std::vector<KeySequence> table;
  for (const FixedSequence& s : FixedSequences) table.push_back({s.bytes, s.key});
  for (int i = 0; i < 10; ++i) {
    for (const Modifier& m : FunctionKeyModifiers) {
      std::string bytes =
          std::string("\x1b[") + FunctionKeys[i].number + ';' + m.parameter + FunctionKeys[i].final;
      table.push_back({std::move(bytes), {0, static_cast<uint8_t>(m.firstScan + i)}});
    }
  }
  for (const AltRow& row : AltRows) {
    std::string_view keys = row.keys;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      table.push_back(
          {std::string("\x1b") + keys[i], {0, static_cast<uint8_t>(row.firstScan + i)}});
    }
  }
  return table;
}

}  // namespace

std::span<const KeySequence> KeySequences() {
  static const std::vector<KeySequence> table = BuildTable();
  return table;
}

std::optional<KeyEvent> FindKeySequence(std::string_view bytes) {
  std::span<const KeySequence> table = KeySequences();
  auto it = std::find_if(table.begin(), table.end(),
                         [&](const KeySequence& s) { return s.bytes == bytes; });
  if (it == table.end()) return std::nullopt;
  return it->key;
}

}  // namespace tome
