#include "platform/terminal/key_decoder.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "format/cp437.h"
#include "platform/terminal/key_table.h"

namespace tome {

namespace {

// How long the rest of an escape sequence may take to arrive after its ESC: a
// lone Esc arrives this much later.
constexpr int EscapeDelayMs = 25;

constexpr char Esc = '\x1b';
constexpr KeyEvent EscKey{27, 0};

int InputFd = -1;
// Bytes read from the terminal that begin a key not yet complete.
std::string Pending;

constexpr std::size_t ReadSize = 4096;

// Appends what the terminal has sent; the count of bytes read.
std::size_t ReadReady() {
  char buffer[ReadSize];
  ssize_t n = read(InputFd, buffer, sizeof buffer);
  while (n < 0 && errno == EINTR) n = read(InputFd, buffer, sizeof buffer);
  if (n <= 0) return 0;
  Pending.append(buffer, static_cast<std::size_t>(n));
  return static_cast<std::size_t>(n);
}

// Appends what the terminal has sent within waitMs; the count of bytes read.
std::size_t ReadInput(int waitMs) {
  pollfd fd{InputFd, POLLIN, 0};
  if (poll(&fd, 1, waitMs) <= 0 || (fd.revents & POLLIN) == 0) return 0;
  return ReadReady();
}

void Queue(KeyQueue& keys, std::optional<KeyEvent> key) {
  if (key) keys.push_back(*key);
}

// Alt with a key that the table gives as ESC and the key; Shift does not matter.
std::optional<KeyEvent> AltKey(char32_t c) {
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  if (c < 0x20 || c > 0x7E) return std::nullopt;
  return FindKeySequence(std::string{Esc, static_cast<char>(c)});
}

std::optional<KeyEvent> CharacterKey(char32_t c) {
  std::optional<uint8_t> byte = UnicodeToCp437(c, true);
  // NUL would read as an extended key without a scan code.
  if (byte == 0) return std::nullopt;
  // The glyphs of the control codes (☺ for 1 ... ▼ for 31) would read as
  // Tab, Enter or Ctrl+L; no field takes them.
  if (byte && (*byte >= 32 || c < 32)) return KeyEvent{*byte, 0};
  // xterm's default Alt sets bit 7 of the letter, which arrives as Á..Ú or
  // á..ú; a letter that code page 437 has is taken as typed.
  if ((c >= 0xC1 && c <= 0xDA) || (c >= 0xE1 && c <= 0xFA)) return AltKey(c - 0x80);
  return UntypeableKey;
}

// One UTF-8 character at the start of `bytes`: how many bytes it takes (0: it is
// not complete yet) and the character, or nothing when the bytes are no UTF-8.
struct Utf8Character {
  std::size_t length = 0;
  std::optional<char32_t> c;
};
Utf8Character DecodeUtf8(std::string_view bytes) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(0);
  std::size_t length = lead < 0x80                   ? 1
                       : lead >= 0xC2 && lead < 0xE0 ? 2
                       : lead >= 0xE0 && lead < 0xF0 ? 3
                       : lead >= 0xF0 && lead < 0xF5 ? 4
                                                     : 0;
  if (length == 0) return {1, std::nullopt};
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {};
    if ((byte(i) & 0xC0) != 0x80) return {i, std::nullopt};
    c = (c << 6) | (byte(i) & 0x3F);
  }
  return {length, c};
}

// The table's sequence that `bytes` starts with; no sequence begins another, so
// there is at most one.
const KeySequence* SequenceAtStart(std::string_view bytes) {
  for (const KeySequence& s : KeySequences()) {
    if (bytes.starts_with(s.bytes)) return &s;
  }
  return nullptr;
}

// Whether `bytes` could still grow into one of the table's sequences.
bool BeginsASequence(std::string_view bytes) {
  for (const KeySequence& s : KeySequences()) {
    if (s.bytes.size() > bytes.size() && std::string_view(s.bytes).starts_with(bytes)) return true;
  }
  return false;
}

// Decodes the key at the start of Pending and appends it to keys. Returns the bytes it
// took, or 0 when the key is not complete and more may come; once `final` says
// that nothing more is coming, it always takes something.
std::size_t DecodeOne(KeyQueue& keys, bool final) {
  std::string_view p = Pending;
  if (const KeySequence* s = SequenceAtStart(p)) {
    keys.push_back(s->key);
    return s->bytes.size();
  }
  if (!final && BeginsASequence(p)) return 0;
  if (p[0] != Esc) {
    Utf8Character u = DecodeUtf8(p);
    if (u.length == 0) return final ? p.size() : 0;
    if (u.c) Queue(keys, CharacterKey(*u.c));
    return u.length;
  }
  if (p.size() == 1) {
    if (!final) return 0;
    keys.push_back(EscKey);
    return 1;
  }
  if (p[1] == '[' || p[1] == 'O') {
    // A sequence nobody registered goes whole, up to its final byte, rather than
    // arriving as Esc and stray characters; a byte that cannot belong to it
    // begins the next key.
    for (std::size_t i = 2; i < p.size(); ++i) {
      unsigned char b = static_cast<unsigned char>(p[i]);
      if (b >= 0x40 && b <= 0x7E) return i + 1;
      if (b < 0x20 || b > 0x3F) return i;
    }
    return final ? p.size() : 0;
  }
  // ESC before a key of its own (another ESC, Backspace) is a lone Esc.
  if (p[1] == Esc || SequenceAtStart(p.substr(1)) != nullptr) {
    keys.push_back(EscKey);
    return 1;
  }
  Utf8Character u = DecodeUtf8(p.substr(1));
  if (u.length == 0) return final ? p.size() : 0;
  if (u.c) Queue(keys, AltKey(*u.c));
  return 1 + u.length;
}

}  // namespace

void SetUpKeys(int fd) {
  InputFd = fd;
  Pending.clear();
}

void DrainKeys(KeyQueue& keys, bool readable) {
  // A read that leaves room in the buffer has taken all there was.
  std::size_t n = readable ? ReadReady() : ReadInput(0);
  while (n == ReadSize) n = ReadInput(0);
  while (!Pending.empty()) {
    std::size_t taken = DecodeOne(keys, false);
    if (taken == 0 && ReadInput(EscapeDelayMs) == 0) taken = DecodeOne(keys, true);
    Pending.erase(0, taken);
  }
}

}  // namespace tome
