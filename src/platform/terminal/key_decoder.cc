#include "platform/terminal/key_decoder.h"

#include <ncurses.h>

#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/terminal/key_table.h"

namespace tome {

namespace {

// Far above curses' own codes, including those it numbers for terminfo's
// extended key names; our code for table entry i is FirstKeyCode + i.
constexpr int FirstKeyCode = 0x1000;

// How long the rest of an escape sequence may take to arrive after its ESC: a
// lone Esc arrives this much later.
constexpr int EscapeDelayMs = 25;

constexpr KeyEvent EscKey{27, 0};

// Keys are read from a pad of their own: reading from a window refreshes it when
// it has changed, and curses must never draw; a pad is never refreshed by a read.
WINDOW* InputWindow = nullptr;

// One read from curses: a character, a key code, or nothing within the wait.
struct Input {
  enum class Kind { None, Character, Code };
  Kind kind = Kind::None;
  int value = 0;
  bool IsCharacter(int c) const { return kind == Kind::Character && value == c; }
};

Input Read(int waitMs) {
  wtimeout(InputWindow, waitMs);
  wint_t c = 0;
  switch (wget_wch(InputWindow, &c)) {
    case OK:
      return {Input::Kind::Character, static_cast<int>(c)};
    case KEY_CODE_YES:
      return {Input::Kind::Code, static_cast<int>(c)};
    default:
      return {};
  }
}

void Queue(std::optional<KeyEvent> key) {
  if (key) QueueKey(*key);
}

// Codes that are not ours (KEY_RESIZE) carry no PC key.
std::optional<KeyEvent> KeyOfCode(int code) {
  std::span<const KeySequence> table = KeySequences();
  int index = code - FirstKeyCode;
  if (index < 0 || index >= static_cast<int>(table.size())) return std::nullopt;
  return table[index].key;
}

// Alt with a key that the table gives as ESC and the key; Shift does not matter.
std::optional<KeyEvent> AltKey(int c) {
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  if (c < 0x20 || c > 0x7E) return std::nullopt;
  return FindKeySequence(std::string{'\x1b', static_cast<char>(c)});
}

std::optional<KeyEvent> CharacterKey(int c) {
  // xterm's default Alt sets bit 7 of the letter, which arrives as Á..Ú or á..ú.
  if ((c >= 0xC1 && c <= 0xDA) || (c >= 0xE1 && c <= 0xFA)) return AltKey(c - 0x80);
  std::optional<uint8_t> byte = UnicodeToCp437(static_cast<char32_t>(c), true);
  // NUL would read as an extended key without a scan code.
  if (!byte || *byte == 0) return std::nullopt;
  return KeyEvent{*byte, 0};
}

// Reads the rest of an ESC [ or ESC O sequence that nobody registered, up to its
// final byte, so that it never arrives as Esc and stray characters. Returns
// input that cannot belong to the sequence.
Input SkipSequence() {
  for (;;) {
    Input in = Read(EscapeDelayMs);
    if (in.kind != Input::Kind::Character) return in;
    if (in.value >= 0x40 && in.value <= 0x7E) return {};
    if (in.value < 0x20 || in.value > 0x3F) return in;
  }
}

// Queues the key that `first` begins. Returns input read past that key, which
// begins the next one.
Input Decode(Input first) {
  if (first.kind == Input::Kind::Code) {
    Queue(KeyOfCode(first.value));
    return {};
  }
  if (first.value != 27) {
    Queue(CharacterKey(first.value));
    return {};
  }
  // curses gives 27 when nothing followed the ESC within the escape delay, or
  // when what followed matched no sequence and waits in its queue.
  Input next = Read(0);
  if (next.kind == Input::Kind::None) {
    QueueKey(EscKey);
    return {};
  }
  if (next.IsCharacter('[') || next.IsCharacter('O')) return SkipSequence();
  if (next.kind == Input::Kind::Character && next.value != 27) {
    Queue(AltKey(next.value));
    return {};
  }
  QueueKey(EscKey);
  return next;
}

}  // namespace

void SetUpKeys() {
  raw();
  noecho();
  nonl();
  InputWindow = newpad(1, 1);
  keypad(InputWindow, TRUE);
  set_escdelay(EscapeDelayMs);
  // Only the table's sequences are keys. What terminfo bound (after keypad()
  // loaded it) goes, so that a sequence the table lacks is swallowed whole
  // rather than cut where terminfo's string ends: xterm's mouse prefix ESC [ <
  // stops inside a mouse report.
  for (int code = KEY_MIN; code < FirstKeyCode; ++code) {
    while (char* bytes = keybound(code, 0)) {
      define_key(bytes, 0);
      std::free(bytes);
    }
  }
  std::span<const KeySequence> table = KeySequences();
  for (std::size_t i = 0; i < table.size(); ++i) {
    define_key(table[i].bytes.c_str(), FirstKeyCode + static_cast<int>(i));
  }
}

void ResumeKeys() {
  keypad(InputWindow, TRUE);
}

void DrainKeys() {
  Input next = Read(0);
  while (next.kind != Input::Kind::None) {
    next = Decode(next);
    if (next.kind == Input::Kind::None) next = Read(0);
  }
}

}  // namespace tome
