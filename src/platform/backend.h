// The one seam between the emulated PC and what shows it: a real terminal, or
// the fake that tests drive. Everything above talks to the PC; only this knows.
#pragma once

#include <cstdint>
#include <string_view>

namespace tome {

// A key as the keyboard BIOS gives it: an ordinary key has its character and
// scan code 0 here; an extended key has character 0 and its PC scan code.
struct KeyEvent {
  uint8_t ch = 0;
  uint8_t scan = 0;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

struct TerminalSize {
  int columns = 80;
  int rows = 25;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Shows the text screen and the BIOS cursor.
  virtual void Present() = 0;
  // Waits up to timeoutMs (negative: as long as it takes) for keys and queues them.
  virtual void WaitForKeys(int timeoutMs) = 0;
  // Ctrl+Break (a terminating signal) arrived and has not been acted on.
  virtual bool BreakRequested() = 0;
  // Rows firstRow..lastRow (1-based) move by one: down with a blank row at the top
  // when insertAtTop, else up with a blank row at the bottom. The text screen has
  // already moved; this only lets the display move its rows the same way.
  virtual void ScrollRows(int firstRow, int lastRow, bool insertAtTop) = 0;
  virtual TerminalSize Size() = 0;
  // 0 for a display without colours.
  virtual int ColourCount() = 0;
  // Console text output (code page 437); shown as text while no frame is up.
  virtual void ConsoleText(std::string_view text) = 0;
  virtual void Bell() = 0;
  // The printer port; by default the destination TOME_PRINTER names. A job
  // begins with its first bytes and ends with EndPrintJob.
  virtual bool PrinterReady();
  virtual bool PrinterWrite(std::string_view bytes);
  virtual bool EndPrintJob();
  virtual void Pause(int ms) = 0;
  virtual uint64_t Milliseconds() = 0;
  // Puts the display back as it was found; safe to call more than once.
  virtual void Leave() = 0;
  [[noreturn]] virtual void Exit(int code) = 0;
};

inline Backend* ActiveBackend = nullptr;

// Every way out of the reader goes through here, so the display is always restored.
[[noreturn]] void EndProcess(int code);
// What the console does on Ctrl+Break: waiting keys dropped, "^C", exit code 255.
[[noreturn]] void CtrlBreak();
// Acts on a pending Ctrl+Break; called at every key read and console write.
void CheckBreak();

}  // namespace tome
