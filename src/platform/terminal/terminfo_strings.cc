#include "platform/terminal/terminfo_strings.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/terminal/builtin_terminfo.h"
#include "platform/terminal/capability_expansion.h"
#include "platform/terminal/terminfo_file.h"

namespace tome {

namespace {

// The description read now: an entry from a terminfo folder, or where there
// is none, the built-in one.
std::optional<TerminfoEntry> Session;
const TerminfoEntry* InUse = nullptr;

// Drops the $<n> delays that vt100-era entries carry: a pseudo-terminal or an
// emulator needs none, and they would reach the screen as text.
std::string WithoutPadding(std::string_view s) {
  // Each round copies the text before one "$<...>" and cuts it off the front. With "ab$<5/>c", at
  // is 2 and end is 6: "ab" is kept, "5/" is a delay, and "c" is left for the last round.
  std::string out;
  while (!s.empty()) {
    std::size_t at = s.find("$<");
    std::size_t end = at == std::string_view::npos ? at : s.find('>', at);
    // A "$<" that is never closed is no delay, so the rest is kept as it stands.
    if (end == std::string_view::npos) {
      out += s;
      break;
    }
    std::string_view delay = s.substr(at + 2, end - at - 2);
    bool isDelay = delay.find_first_not_of("0123456789.*/") == std::string_view::npos;
    // Brackets holding other characters are ordinary text and are copied up to and including the
    // '>'.
    out += s.substr(0, isDelay ? at : end + 1);
    s.remove_prefix(end + 1);
  }
  return out;
}

std::string String(const char* name) {
  const char* s = InUse == nullptr ? BuiltInString(name) : InUse->String(name);
  return s == nullptr ? "" : WithoutPadding(s);
}

bool Flag(const char* name) {
  return InUse == nullptr ? BuiltInFlag(name) : InUse->Flag(name);
}

// The entry of `term`, where one describes it as curses would set it up:
// curses turns down generic types (unknown, network) and printing terminals.
std::optional<TerminfoEntry> DescriptionOf(const char* term) {
  std::optional<TerminfoEntry> entry = FindTerminfoEntry(term);
  if (entry && (entry->Flag("gn") || entry->Flag("hc"))) return std::nullopt;
  return entry;
}

bool IsBuiltIn(const char* term) {
  return term != nullptr && std::strcmp(term, BuiltInTerminalName) == 0;
}

// The end of one attribute, if `s` ends only that: an SGR without the reset
// (0, or nothing) that vt100's rmso and rmul are.
std::string EndOfOneAttribute(const std::string& s) {
  if (!s.starts_with("\x1b[") || !s.ends_with('m')) return "";  // not an SGR
  // Without the leading ESC [ and the final m: ESC[24m has 5 characters, which leaves the 2 of
  // "24".
  std::string_view parameters(s.data() + 2, s.size() - 3);
  while (true) {
    std::size_t semicolon = parameters.find(';');
    std::string_view p = parameters.substr(0, semicolon);
    // One reset among the parameters is enough to refuse, as in 24;0. The digit test also refuses
    // a string of several sequences, whose inner 'm' and ESC end up in a parameter.
    if (p.empty() || p.find_first_not_of('0') == std::string_view::npos ||
        p.find_first_not_of("0123456789") != std::string_view::npos) {
      return "";
    }
    if (semicolon == std::string_view::npos) return s;
    parameters.remove_prefix(semicolon + 1);
  }
}

}  // namespace

TerminfoStrings ReadTerminfoStrings() {
  TerminfoStrings t;
  t.autoMargins = Flag("am");
  t.lateWrap = Flag("xenl");
  t.backColourErase = Flag("bce");
  t.carriageReturn = String("cr");
  t.down = String("cud1");
  t.up = String("cuu1");
  t.left = String("cub1");
  t.right = String("cuf1");
  t.home = String("home");
  t.clearScreen = String("clear");
  t.clearToEndOfLine = String("el");
  t.insertLine = String("il1");
  t.deleteLine = String("dl1");
  t.scrollForward = String("ind");
  t.scrollReverse = String("ri");
  t.resetPen = String("sgr0");
  t.bold = String("bold");
  t.blink = String("blink");
  t.underline = String("smul");
  t.underlineOff = EndOfOneAttribute(String("rmul"));
  t.reverse = String("rev");
  // screen's standout is italics, so its end is no end of reverse.
  if (!t.reverse.empty() && String("smso") == t.reverse) {
    t.reverseOff = EndOfOneAttribute(String("rmso"));
  }
  t.hideCursor = String("civis");
  t.showCursor = String("cnorm");
  t.enterScreen = String("smcup");
  t.ringBell = String("bel");
  t.cursorAddress = String("cup");
  t.columnAddress = String("hpa");
  t.rowAddress = String("vpa");
  t.rightBy = String("cuf");
  t.leftBy = String("cub");
  t.downBy = String("cud");
  t.upBy = String("cuu");
  t.insertLines = String("il");
  t.deleteLines = String("dl");
  t.scrollForwardBy = String("indn");
  t.scrollReverseBy = String("rin");
  t.scrollRegion = String("csr");
  t.foreground = String("setaf");
  t.background = String("setab");
  t.cursorStyle = String("Ss");
  return t;
}

std::optional<TerminfoStrings> TerminfoStringsFor(const char* term) {
  std::optional<TerminfoEntry> entry;
  if (!IsBuiltIn(term) && !(entry = DescriptionOf(term))) return std::nullopt;
  const TerminfoEntry* session = std::exchange(InUse, entry ? &*entry : nullptr);
  TerminfoStrings strings = ReadTerminfoStrings();
  InUse = session;
  return strings;
}

bool SetUpTerminfo(const char* term) {
  if (term == nullptr) term = std::getenv("TERM");
  Session.reset();
  InUse = nullptr;
  if (IsBuiltIn(term)) return true;
  Session = DescriptionOf(term);
  InUse = Session ? &*Session : nullptr;
  return Session.has_value();
}

void EndTerminfo() {
  Session.reset();
  InUse = nullptr;
}

std::string TerminfoString(const char* name) {
  return String(name);
}

int TerminfoNumber(const char* name) {
  return InUse == nullptr ? BuiltInNumber(name) : InUse->Number(name);
}

std::string Expand(const std::string& capability, int first, int second) {
  if (capability.empty()) return capability;
  return ExpandCapability(capability, first, second);
}

}  // namespace tome
