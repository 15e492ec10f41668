// The backend tests drive: scripted keys, a settable clock and size, and a
// record of what the reader asked of its display.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/expanded_memory.h"

namespace tome {

// Thrown when the reader waits for a key the script does not have.
struct OutOfKeys {};
// Thrown where the process would end.
struct ProcessEnded {
  int code;
};

// In a key script, this stands for Ctrl+Break (a terminating signal).
inline constexpr KeyEvent BreakEvent{0, 0};

inline KeyEvent Key(char c) {
  return {static_cast<uint8_t>(c), 0};
}
inline KeyEvent Ext(uint8_t scan) {
  return {0, scan};
}
// The keys of text typed one character after another.
inline std::vector<KeyEvent> Typed(std::string_view text) {
  std::vector<KeyEvent> keys;
  for (char c : text) keys.push_back(Key(c));
  return keys;
}
// One key script after another.
inline std::vector<KeyEvent> operator+(std::vector<KeyEvent> a, const std::vector<KeyEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct ScrollCall {
  int firstRow, lastRow;
  bool insertAtTop;
  friend bool operator==(const ScrollCall&, const ScrollCall&) = default;
};

struct StartedProgram {
  std::string path;
  std::vector<std::string> argv;
  bool terminalHandedOver;
};

struct OwnScreenText {
  int col, row;
  uint8_t attr;
  std::string text;
};

// One step of a key script: a key, or a check run while the reader waits there.
struct ScriptStep {
  KeyEvent key;
  std::function<void()> check;
};

class FakeBackend : public Backend {
 public:
  std::deque<ScriptStep> script;
  TerminalSize size{80, 25};
  int colours = 256;
  uint64_t now = 0;

  std::string consoleText;
  std::vector<ScrollCall> scrolls;
  int presents = 0;
  int bells = 0;
  bool left = false;

  // The printer: jobs are kept here, the printer is ready as told, takes
  // printerTakes bytes (-1: any number) and ends a job as told. It takes
  // nothing for printerStalls writes (-1: for good), and a job's print command
  // runs on for commandRunsOn looks at the job's end (-1: until stopped);
  // each wait for the printer meanwhile is the script's next step. Without
  // recordPrinter, the destination TOME_PRINTER names, for real; a wait for
  // it is a step only when it stays busy for half a second.
  bool recordPrinter = true;
  bool printerReady = true;
  long printerTakes = -1;
  bool printerJobEndsWell = true;
  int printerStalls = 0;
  int commandRunsOn = 0;
  std::vector<std::string> printerJobs;
  int printerWrites = 0;
  int printerWaits = 0;
  bool commandStopped = false;
  // What the reader said on standard error as it ended.
  std::string endMessage;

  void Present(const ScreenContents&, const TextCursor&) override {
    ++presents;
    handedOver = false;
  }
  void WaitForKeys(KeyQueue& keys, int timeoutMs) override;
  // A descriptor that cannot take bytes now waits as WaitForKeys does: for the
  // next step of the script.
  bool WaitForWritable(KeyQueue& keys, int fd, int timeoutMs) override;
  bool BreakRequested() override { return breakRequested_; }
  void ScrollRows(int firstRow, int lastRow, bool insertAtTop) override {
    scrolls.push_back({firstRow, lastRow, insertAtTop});
  }
  TerminalSize Size() override { return size; }
  int ColourCount() override { return colours; }
  void ConsoleText(std::string_view text) override { consoleText += text; }
  void Bell() override { ++bells; }
  bool PrinterReady() override;
  PrinterState PrinterWrite(std::string_view bytes, std::size_t& taken) override;
  PrinterState EndPrintJob() override;
  void StopPrintCommand() override;
  void WaitForPrinter(KeyQueue& keys, int timeoutMs) override;
  void Pause(int ms) override { now += static_cast<uint64_t>(ms); }
  uint64_t Milliseconds() override { return now; }
  void Leave() override { left = true; }
  [[noreturn]] void Exit(int code) override { throw ProcessEnded{code}; }

  // Programs the reader started; each start fails with startError (an errno)
  // when that is set, and otherwise runs whileRunning as the program.
  std::vector<StartedProgram> started;
  int startError = 0;
  std::function<void()> whileRunning;
  // The terminal is with a program since HandOverTerminal, until the next present.
  bool handedOver = false;
  std::vector<OwnScreenText> ownScreen;
  // An expanded-memory driver when set.
  std::optional<ExpandedMemoryService> ems;
  // Free disk space as reported, when set; otherwise the real file system's.
  std::optional<int64_t> freeBytes;

  void HandOverTerminal() override { handedOver = true; }
  int RunProgram(const std::string& path, const std::vector<std::string>& argv) override;
  // Takes the next key of the script, as the terminal would read it raw.
  void KeyOnOwnScreen(int col, int row, uint8_t attr, std::string_view text) override;
  ExpandedMemoryService* ExpandedMemory() override { return ems ? &*ems : nullptr; }
  int64_t FreeDiskBytes(const std::string& dir) override {
    return freeBytes ? *freeBytes : Backend::FreeDiskBytes(dir);
  }
  void EndMessage(std::string_view text) override { endMessage += text; }

 private:
  bool breakRequested_ = false;
  bool jobOpen_ = false;
  bool stoppedInJob_ = false;
};

}  // namespace tome
