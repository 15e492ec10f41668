// The terminal's own sequences for what a frame does, read from its terminfo
// entry once per session, with the padding that old terminals ask for left out.
#pragma once

#include <optional>
#include <string>

namespace tome {

struct TerminfoStrings {
  bool autoMargins = false;      // am: writing the last column wraps
  bool lateWrap = false;         // xenl: ... only at the next character written
  bool backColourErase = false;  // bce: erased cells take the current background
  // Fixed strings; empty where the terminal has none.
  std::string carriageReturn;    // cr
  std::string down;              // cud1
  std::string up;                // cuu1
  std::string left;              // cub1
  std::string right;             // cuf1
  std::string home;              // home
  std::string clearScreen;       // clear: also homes the cursor
  std::string clearToEndOfLine;  // el
  std::string insertLine;        // il1
  std::string deleteLine;        // dl1
  std::string scrollForward;     // ind
  std::string scrollReverse;     // ri
  std::string resetPen;          // sgr0
  std::string bold;              // bold
  std::string blink;             // blink
  std::string underline;         // smul
  std::string underlineOff;      // rmul, where it ends underline alone
  std::string reverse;           // rev
  std::string reverseOff;        // rmso, where smso is rev and it ends reverse alone
  std::string hideCursor;        // civis
  std::string showCursor;        // cnorm
  std::string enterScreen;       // smcup
  std::string ringBell;          // bel
  // Parameterized strings, for Expand.
  std::string cursorAddress;    // cup: row, column
  std::string columnAddress;    // hpa
  std::string rowAddress;       // vpa
  std::string rightBy;          // cuf
  std::string leftBy;           // cub
  std::string downBy;           // cud
  std::string upBy;             // cuu
  std::string insertLines;      // il
  std::string deleteLines;      // dl
  std::string scrollForwardBy;  // indn
  std::string scrollReverseBy;  // rin: SD, whose lines xterm.js fills in its own colours
  std::string scrollRegion;     // csr: top row, bottom row
  std::string foreground;       // setaf
  std::string background;       // setab
  std::string cursorStyle;      // Ss: the DECSCUSR parameter
};

// The strings of the terminal set up now.
TerminfoStrings ReadTerminfoStrings();
// The strings of another terminal type, read without disturbing a session.
std::optional<TerminfoStrings> TerminfoStringsFor(const char* term);
// Makes the terminal `term` ($TERM when null) the one whose capabilities are
// read from now on; false when no terminfo entry describes it as curses would
// take it. The built-in description's name always has one.
bool SetUpTerminfo(const char* term);
// Frees what SetUpTerminfo read.
void EndTerminfo();
// One string capability of the terminal set up now, without delays; empty if it lacks it.
std::string TerminfoString(const char* name);
// One numeric capability of the terminal set up now; negative if it lacks it.
int TerminfoNumber(const char* name);
// A parameterized string with its parameters; empty if the terminal lacks it.
std::string Expand(const std::string& capability, int first, int second = 0);

}  // namespace tome
