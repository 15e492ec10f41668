// The one seam between the emulated PC and what shows it: a real terminal, or
// the fake that tests drive. Everything above talks to the PC; only this knows.
// A backend is handed what to show and the queue for the keys it reads; it
// reads and writes no state of the PC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tome {

// A key as the keyboard BIOS gives it: an ordinary key has its character and
// scan code 0 here; an extended key has character 0 and its PC scan code.
struct KeyEvent {
  uint8_t ch = 0;
  uint8_t scan = 0;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// The keys a wait has decoded, oldest first.
using KeyQueue = std::deque<KeyEvent>;

// What a backend queues for a typed character that no field can take (code
// page 437 lacks it): an extended key with a code no PC key has.
inline constexpr KeyEvent UntypeableKey{0, 0xFF};

// A cell of the text screen (text_screen.h).
struct Cell;

// The text screen as a present shows it: `rows` rows of ScreenColumns cells.
struct ScreenContents {
  std::span<const Cell> cells;
  int rows = 0;
  bool blinking = true;  // bit 7 blinks rather than brightening the background
  // The adapter shows attributes only (MDA meanings), whatever colours the display has.
  bool monochrome = false;
  // A display with fewer rows shows a notice that names them instead, and drops typed keys.
  int rowsNeeded = 0;
};

// The cursor as a present places it, 0-based on the text screen.
struct TextCursor {
  int row = 0;
  int col = 0;
  bool hidden = true;
  bool block = false;  // else the usual underline
};

struct TerminalSize {
  int columns = 80;
  int rows = 25;
};

// How the printer took what it was given.
enum class PrinterState { Done, Busy, Failed };

class ExpandedMemoryService;

class Backend {
 public:
  virtual ~Backend() = default;

  // Shows the screen with the cursor, or the notice when the display has too few rows.
  virtual void Present(const ScreenContents& screen, const TextCursor& cursor) = 0;
  // Waits up to timeoutMs (negative: as long as it takes) for keys and appends
  // them to keys; also ends early when Size() has changed.
  virtual void WaitForKeys(KeyQueue& keys, int timeoutMs) = 0;
  // As WaitForKeys, and also ends when fd takes bytes without blocking (or has
  // failed, so that a write says why); whether it does. For a pipe or device
  // that is slow to take what the reader writes.
  virtual bool WaitForWritable(KeyQueue& keys, int fd, int timeoutMs) = 0;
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
  // begins with its first bytes and ends with EndPrintJob. Nothing here
  // blocks: Busy means wait with WaitForPrinter and ask again.
  virtual bool PrinterReady();
  // As much of bytes as the printer takes now; taken says how much.
  virtual PrinterState PrinterWrite(std::string_view bytes, std::size_t& taken);
  // Busy while the job's print command runs on after its last byte.
  virtual PrinterState EndPrintJob();
  // Asks a print command that runs on to end, and makes it end after a grace time.
  virtual void StopPrintCommand();
  // Waits until the printer may take bytes again, its command may have ended
  // (at most timeoutMs for that), a key arrives or a break does.
  virtual void WaitForPrinter(KeyQueue& keys, int timeoutMs);
  virtual void Pause(int ms) = 0;
  virtual uint64_t Milliseconds() = 0;
  // Puts the display back as it was found; safe to call more than once.
  virtual void Leave() = 0;
  [[noreturn]] virtual void Exit(int code) = 0;

  // The terminal for a program the reader starts: as Leave, then the terminal's
  // own screen cleared with the cursor at its top left.
  virtual void HandOverTerminal() = 0;
  // Starts path with argv (argv[0] the path) in the foreground and waits for it
  // to end, the signals that the terminal sends ignored meanwhile. 0 when it
  // ran, else the errno of a start that failed.
  virtual int RunProgram(const std::string& path, const std::vector<std::string>& argv) = 0;
  // After a program, before the reader takes the terminal back: text at (col, row)
  // of the terminal's own screen in attr, over what the program left there,
  // then one key, read raw; the key is not kept.
  virtual void KeyOnOwnScreen(int col, int row, uint8_t attr, std::string_view text) = 0;
  // The expanded-memory driver; none on a real terminal.
  virtual ExpandedMemoryService* ExpandedMemory() { return nullptr; }
  // Free bytes of the file system that holds dir; -1 when it cannot be told.
  virtual int64_t FreeDiskBytes(const std::string& dir);
  // Why the reader ends, on standard error, once the display is restored.
  virtual void EndMessage(std::string_view text) = 0;
};

// The backend the machine runs on; set as it is switched on.
inline Backend* ActiveBackend = nullptr;

}  // namespace tome
