#include "platform/terminal/terminfo_strings.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstring>
#include <string_view>
#include <utility>

#include "platform/terminal/builtin_terminfo.h"
#include "platform/terminal/capability_expansion.h"

namespace tome {

namespace {

// The capabilities read now are the built-in description's, not curses' cur_term.
bool BuiltInInUse = false;

// Drops the $<n> delays that vt100-era entries carry: a pseudo-terminal or an
// emulator needs none, and they would reach the screen as text.
std::string WithoutPadding(std::string_view s) {
  std::string out;
  while (!s.empty()) {
    std::size_t at = s.find("$<");
    std::size_t end = at == std::string_view::npos ? at : s.find('>', at);
    if (end == std::string_view::npos) {
      out += s;
      break;
    }
    std::string_view delay = s.substr(at + 2, end - at - 2);
    bool isDelay = delay.find_first_not_of("0123456789.*/") == std::string_view::npos;
    out += s.substr(0, isDelay ? at : end + 1);
    s.remove_prefix(end + 1);
  }
  return out;
}

std::string String(const char* name) {
  const char* s = BuiltInInUse ? BuiltInString(name) : tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return "";
  return WithoutPadding(s);
}

bool Flag(const char* name) {
  return BuiltInInUse ? BuiltInFlag(name) : tigetflag(name) > 0;
}

bool IsBuiltIn(const char* term) {
  return term != nullptr && std::strcmp(term, BuiltInTerminalName) == 0;
}

// The end of one attribute, if `s` ends only that: an SGR without the reset
// (0, or nothing) that vt100's rmso and rmul are.
std::string EndOfOneAttribute(const std::string& s) {
  if (!s.starts_with("\x1b[") || !s.ends_with('m')) return "";  // not an SGR
  std::string_view parameters(s.data() + 2, s.size() - 3);
  while (true) {
    std::size_t semicolon = parameters.find(';');
    std::string_view p = parameters.substr(0, semicolon);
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
  const bool sessionBuiltIn = std::exchange(BuiltInInUse, IsBuiltIn(term));
  std::optional<TerminfoStrings> strings;
  if (BuiltInInUse) {
    strings = ReadTerminfoStrings();
  } else {
    TERMINAL* session = cur_term;
    int error = 0;
    if (setupterm(term, STDERR_FILENO, &error) == OK) {
      strings = ReadTerminfoStrings();
      del_curterm(cur_term);
    }
    set_curterm(session);
  }
  BuiltInInUse = sessionBuiltIn;
  return strings;
}

bool SetUpTerminfo(const char* term, int fd) {
  BuiltInInUse = IsBuiltIn(term);
  int error = 0;
  return BuiltInInUse || setupterm(term, fd, &error) == OK;
}

void EndTerminfo() {
  if (!std::exchange(BuiltInInUse, false) && cur_term != nullptr) del_curterm(cur_term);
}

std::string TerminfoString(const char* name) {
  return String(name);
}

int TerminfoNumber(const char* name) {
  return BuiltInInUse ? BuiltInNumber(name) : tigetnum(name);
}

std::string ExpandByCurses(const std::string& capability, int first, int second) {
  const char* s = tiparm(capability.c_str(), first, second);
  return s == nullptr ? std::string() : WithoutPadding(s);
}

std::string Expand(const std::string& capability, int first, int second) {
  if (capability.empty()) return capability;
  if (std::optional<std::string> expanded = ExpandCapability(capability, first, second)) {
    return *std::move(expanded);
  }
  return ExpandByCurses(capability, first, second);
}

}  // namespace tome
