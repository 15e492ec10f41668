#include "platform/terminal/hyperlinks.h"

#include <cstdlib>
#include <string_view>

namespace tome {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

HyperlinkFacts HyperlinkFactsFromEnvironment(bool terminfoHasHls) {
  HyperlinkFacts f;
  f.setting = Env("TOME_HYPERLINKS");
  f.term = Env("TERM");
  f.termProgram = Env("TERM_PROGRAM");
  f.vteVersion = Env("VTE_VERSION");
  f.kitty = !Env("KITTY_WINDOW_ID").empty();
  f.windowsTerminal = !Env("WT_SESSION").empty();
  f.multiplexer = !Env("TMUX").empty() || !Env("STY").empty();
  f.terminfoSaysSo = terminfoHasHls;
  return f;
}

bool SendsHyperlinks(const HyperlinkFacts& f) {
  if (f.setting == "always") return true;
  if (f.setting == "never") return false;
  if (f.term == "linux") return false;
  if (f.terminfoSaysSo) return true;
  // A multiplexer's own variables do not say what the terminal outside it does,
  // and those of the terminal outside are inherited from before it started.
  if (f.multiplexer || StartsWith(f.term, "tmux") || StartsWith(f.term, "screen") ||
      f.termProgram == "tmux") {
    return false;
  }
  // VTE has shown them since 0.50.
  if (!f.vteVersion.empty() && std::atoi(f.vteVersion.c_str()) >= 5000) return true;
  if (f.kitty || f.windowsTerminal) return true;
  for (std::string_view program : {"iTerm.app", "WezTerm", "vscode", "ghostty"}) {
    if (f.termProgram == program) return true;
  }
  for (std::string_view type : {"xterm-kitty", "foot", "alacritty", "wezterm", "xterm-ghostty"}) {
    if (StartsWith(f.term, type)) return true;
  }
  return false;
}

}  // namespace tome
