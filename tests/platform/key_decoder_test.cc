// Key decoding on a pseudo-terminal, under the terminal types
// that tmux, screen and xterm announce.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/terminal/key_table.h"
#include "pty_terminal.h"

namespace tome {
namespace {

using Keys = std::vector<KeyEvent>;

constexpr KeyEvent Esc{27, 0};
constexpr KeyEvent Ch(uint8_t c) {
  return {c, 0};
}
constexpr KeyEvent Ext(uint8_t scan) {
  return {0, scan};
}

std::string Printable(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 27) {
      out += "ESC";
    } else if (c < 32 || c >= 127) {
      out += "\\x" + std::to_string(c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Printable(const Keys& keys) {
  std::string out;
  for (KeyEvent k : keys) out += "(" + std::to_string(k.ch) + "," + std::to_string(k.scan) + ")";
  return out.empty() ? "nothing" : out;
}

struct Case {
  const char* bytes;
  Keys expected;
};

class KeyDecoding : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    session_ = std::make_unique<PtyBackend>(GetParam());
    PresentScreen();
    session_->pty().ReadOutput();
  }
  void TearDown() override { session_.reset(); }

  void ExpectKeys(const Case& c) {
    Keys keys = session_->KeysBeforeMarker(c.bytes);
    EXPECT_EQ(keys, c.expected) << Printable(c.bytes) << " gave " << Printable(keys)
                                << ", expected " << Printable(c.expected);
  }

  std::unique_ptr<PtyBackend> session_;
};

TEST_P(KeyDecoding, EverySequenceOfTheTableArrivesAsItsKey) {
  for (const KeySequence& s : KeySequences()) ExpectKeys({s.bytes.c_str(), {s.key}});
}

TEST_P(KeyDecoding, TypedCharactersArriveAsCodePage437) {
  const Case cases[] = {
      {"a", {Ch('a')}},
      {"\r", {Ch(13)}},  // Enter, with CR kept apart from LF
      {"\t", {Ch(9)}},
      {"\x03", {Ch(3)}},   // Ctrl+C is no signal
      {"\x13", {Ch(19)}},  // Ctrl+S is no flow control
      {"\x0c", {Ch(12)}},
      {"~", {Ch('~')}},
      {"\xc3\xbc", {Ch(129)}},            // ü
      {"\xc3\xa9", {Ch(130)}},            // é
      {"\xc3\x89", {Ch(144)}},            // É
      {"\xc3\xb1", {Ch(164)}},            // ñ
      {"\xc2\xa3", {Ch(156)}},            // £
      {"\xc3\x9f", {Ch(225)}},            // ß
      {"\xe2\x94\x80", {Ch(196)}},        // ─
      {"\xe2\x8c\x82", {Ch(127)}},        // ⌂
      {"\xe2\x82\xac", {UntypeableKey}},  // € is not in code page 437
      // The glyphs of control codes would read as those keys: ♪ as Enter.
      {"\xe2\x99\xaa", {UntypeableKey}},
      {"\xc2\xa7", {UntypeableKey}},  // §, the glyph of 21
      {"caf\xc3\xa9", {Ch('c'), Ch('a'), Ch('f'), Ch(130)}},
      {"ab\x7f", {Ch('a'), Ch('b'), Ch(8)}},
  };
  for (const Case& c : cases) ExpectKeys(c);
}

TEST_P(KeyDecoding, AltComesAsEscapeOrAsXtermsEighthBit) {
  const Case cases[] = {
      {"\x1bx", {Ext(45)}},
      {"\x1bX", {Ext(45)}},  // Shift does not matter
      {"\x1b"
       "5",
       {Ext(124)}},
      {"\xc3\xa3", {Ext(46)}},  // ã: Alt+c with bit 7
      {"\xc3\x83", {Ext(46)}},  // Ã: Alt+Shift+c
      {"\xc3\x9a", {Ext(44)}},  // Ú: Alt+Shift+z
      // Where code page 437 has the letter, it is taken as typed.
      {"\xc3\xa1", {Ch(160)}},  // á
      {"\xc3\xba", {Ch(163)}},  // ú
      {"\x1b!", {}},            // Alt with a key the PC has no code for
  };
  for (const Case& c : cases) ExpectKeys(c);
}

TEST_P(KeyDecoding, UnknownSequencesAreSwallowedWhole) {
  const Case cases[] = {
      {"\x1b[99~", {}},
      {"\x1b[1;9A", {}},  // a modifier nobody registered
      {"\x1b[1;5A", {}},  // Ctrl+Up has no PC code here
      {"\x1bOZ", {}},
      {"\x1b[?1;2c", {}},        // a device attributes report
      {"\x1b[<0;10;5M", {}},     // a mouse report
      {"\x1b[", {}},             // cut short by the next key
      {"\x1b[99~x", {Ch('x')}},  // and what follows is a key of its own
      {"\x1b[A\x1b[99~\x1b[B", {Ext(72), Ext(80)}},
  };
  for (const Case& c : cases) ExpectKeys(c);
}

TEST_P(KeyDecoding, LoneEscArrivesAsEsc) {
  EXPECT_EQ(session_->KeysFor("\x1b", 1), Keys{Esc});
  EXPECT_EQ(session_->KeysFor("x", 1), Keys{Ch('x')});
  EXPECT_EQ(session_->KeysFor("\x1b\x1b", 2), (Keys{Esc, Esc}));
  EXPECT_EQ(session_->KeysFor("\x1b\x1b[A", 2), (Keys{Esc, Ext(72)}));
  EXPECT_EQ(session_->KeysFor("\x1b\x7f", 2), (Keys{Esc, Ch(8)}));
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeyDecoding,
                         testing::Values("xterm-256color", "tmux-256color", "screen-256color"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace tome
