// Whether the terminal is sent outside links as hyperlinks (OSC 8), which it
// then lets its user open. TOME_HYPERLINKS=always or never decides; auto, the
// default, sends them to the terminals that announce them and not to the
// Linux console or a multiplexer, which shows the bytes or drops them, unless
// its terminfo says that it passes them on (tmux's Hls).
#pragma once

#include <string>

namespace tome {

// What the environment tells of the terminal.
struct HyperlinkFacts {
  std::string setting;           // TOME_HYPERLINKS
  std::string term;              // TERM
  std::string termProgram;       // TERM_PROGRAM, set by iTerm2, WezTerm, VS Code, tmux ...
  std::string vteVersion;        // VTE_VERSION, set by VTE's terminals
  bool kitty = false;            // KITTY_WINDOW_ID
  bool windowsTerminal = false;  // WT_SESSION
  bool multiplexer = false;      // TMUX or STY: inside tmux or screen
  bool terminfoSaysSo = false;   // the terminfo entry has Hls
};

// From the process's environment; terminfoSaysSo from the description in use.
HyperlinkFacts HyperlinkFactsFromEnvironment(bool terminfoHasHls);
bool SendsHyperlinks(const HyperlinkFacts& facts);

}  // namespace tome
