#include "platform/terminal/key_table.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/scan_codes.h"

namespace tome {

namespace {

constexpr KeyEvent Extended(uint8_t scan) {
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
    {"\x1b[A", Extended(scan::Up)},
    {"\x1b[B", Extended(scan::Down)},
    {"\x1b[C", Extended(scan::Right)},
    {"\x1b[D", Extended(scan::Left)},
    {"\x1bOA", Extended(scan::Up)},
    {"\x1bOB", Extended(scan::Down)},
    {"\x1bOC", Extended(scan::Right)},
    {"\x1bOD", Extended(scan::Left)},
    // Home and End as xterm, the vt220-style multiplexers and rxvt send them.
    {"\x1b[H", Extended(scan::Home)},
    {"\x1bOH", Extended(scan::Home)},
    {"\x1b[1~", Extended(scan::Home)},
    {"\x1b[7~", Extended(scan::Home)},
    {"\x1b[F", Extended(scan::End)},
    {"\x1bOF", Extended(scan::End)},
    {"\x1b[4~", Extended(scan::End)},
    {"\x1b[8~", Extended(scan::End)},
    {"\x1b[2~", Extended(scan::Ins)},
    {"\x1b[3~", Extended(scan::Del)},
    {"\x1b[5~", Extended(scan::PgUp)},
    {"\x1b[6~", Extended(scan::PgDn)},
    {"\x1b[Z", Extended(scan::ShiftTab)},
    // F1..F4 from xterm and rxvt; the Linux console sends F1..F5 its own way.
    {"\x1bOP", Extended(scan::F1)},
    {"\x1bOQ", Extended(scan::F2)},
    {"\x1bOR", Extended(scan::F3)},
    {"\x1bOS", Extended(scan::F4)},
    {"\x1b[11~", Extended(scan::F1)},
    {"\x1b[12~", Extended(scan::F2)},
    {"\x1b[13~", Extended(scan::F3)},
    {"\x1b[14~", Extended(scan::F4)},
    {"\x1b[[A", Extended(scan::F1)},
    {"\x1b[[B", Extended(scan::F2)},
    {"\x1b[[C", Extended(scan::F3)},
    {"\x1b[[D", Extended(scan::F4)},
    {"\x1b[[E", Extended(scan::F5)},
    {"\x1b[15~", Extended(scan::F5)},
    {"\x1b[17~", Extended(scan::F6)},
    {"\x1b[18~", Extended(scan::F7)},
    {"\x1b[19~", Extended(scan::F8)},
    {"\x1b[20~", Extended(scan::F9)},
    {"\x1b[21~", Extended(scan::F10)},
    {"\x1b[23~", Extended(scan::F11)},
    {"\x1b[24~", Extended(scan::F12)},
    // Ctrl with cursor keys: xterm's modifier parameter 5, then rxvt's forms.
    {"\x1b[1;5D", Extended(scan::CtrlLeft)},
    {"\x1b[1;5C", Extended(scan::CtrlRight)},
    {"\x1b[1;5H", Extended(scan::CtrlHome)},
    {"\x1b[1;5F", Extended(scan::CtrlEnd)},
    {"\x1b[5;5~", Extended(scan::CtrlPgUp)},
    {"\x1b[6;5~", Extended(scan::CtrlPgDn)},
    {"\x1bOd", Extended(scan::CtrlLeft)},
    {"\x1bOc", Extended(scan::CtrlRight)},
    {"\x1b[7^", Extended(scan::CtrlHome)},
    {"\x1b[8^", Extended(scan::CtrlEnd)},
    {"\x1b[5^", Extended(scan::CtrlPgUp)},
    {"\x1b[6^", Extended(scan::CtrlPgDn)},
    // Alt+Left in xterm's form, modifier parameter 3.
    {"\x1b[1;3D", Extended(scan::AltLeft)},
    // Shift with a cursor key gives the key itself, as on the PC.
    {"\x1b[1;2A", Extended(scan::Up)},
    {"\x1b[1;2B", Extended(scan::Down)},
    {"\x1b[1;2C", Extended(scan::Right)},
    {"\x1b[1;2D", Extended(scan::Left)},
    {"\x1b[1;2H", Extended(scan::Home)},
    {"\x1b[1;2F", Extended(scan::End)},
    {"\x1b[5;2~", Extended(scan::PgUp)},
    {"\x1b[6;2~", Extended(scan::PgDn)},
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
  uint8_t firstScan;
};
constexpr Modifier FunctionKeyModifiers[] = {
    {'2', scan::ShiftF1}, {'5', scan::CtrlF1}, {'3', scan::AltF1}};

// Alt+key arrives as ESC and the key; the PC numbers these by keyboard position.
struct AltRow {
  const char* keys;
  uint8_t firstScan;
};
constexpr AltRow AltRows[] = {{"qwertyuiop", scan::AltQ},
                              {"asdfghjkl", scan::AltA},
                              {"zxcvbnm", scan::AltZ},
                              {"1234567890", scan::Alt1}};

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
