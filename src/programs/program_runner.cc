/*
 * Takes a program line apart, finds the program's file, runs it on the handed-over terminal and
 * rebuilds the reader's screen. RunProgramLine leads: it parses and checks the line while the
 * reader's screen is still up, shuts the screen down, calls ExecProgram and then acts on
 * ExecResult. ExecProgram goes through the swap hooks when they are bound and ready, else through
 * PlainExec. The options, the result and the swap file's name are shared variables that outlast
 * the call.
 */
#include "programs/program_runner.h"

#include <algorithm>
#include <vector>

#include "book/status_rows.h"
#include "input/keys.h"
#include "input/prompts.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/dos_services.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/private_files.h"
#include "platform/program_files.h"
#include "platform/video_bios.h"
#include "screen/adapter.h"
#include "screen/cursor.h"
#include "screen/fills.h"
#include "screen/frames.h"
#include "screen/redraw.h"

namespace tome {

namespace {

constexpr std::string_view ReturnPrompt = "Press any key to return to text viewer";
constexpr int MessageRow = 10;
constexpr std::size_t SwapDigit = 7;

// The lines of the message that a program that did not start leaves on the screen.
std::vector<std::string> messageLines;

void DrawMessage() {
  FillArea(1, 1, 80, ScreenRows, 7, 0, ' ');
  int count = static_cast<int>(messageLines.size());
  // On a screen too short for row 10, the message moves up to fit.
  int top = std::max(1, std::min(MessageRow, ScreenRows - count + 1));
  for (int i = 0; i < count; ++i) CentreString(1, 80, top + i, 14, 0, messageLines[i]);
}

// The lines go into messageLines because the redraw callback takes no arguments and must find them
// there if the size changes during the wait.
void ShowMessage(std::vector<std::string> lines) {
  messageLines = std::move(lines);
  ScreenRedrawScope redraw(DrawMessage);
  DrawMessage();
  ChoiceKey = GetKey();
}

// The screen was shut down for the program, so it is set up again before the message can be drawn.
void ShowStartFailure(std::string_view name) {
  InitScreen();
  if (ExecResult == 2) {
    ShowMessage({std::string(name) + " not found.  Press any key."});
  } else if (ExecResult == 8) {
    ShowMessage({"Not enough memory to run program.", "Consider increasing the availability of",
                 "either EMS memory or disk space on current drive.", "Press any key."});
  } else {
    ShowMessage({"Cannot execute " + std::string(name) + "   Press any key."});
  }
}

bool IsBlank(char c) {
  return c == ' ';
}

// Settles on the first name that is free or can be freed. The raised digit stays in SwapName, so
// the next run starts from it. At 9 the search ends with that name even if it is taken, and
// creating the file decides the rest.
void ChooseSwapPath() {
  const std::string dir = TemporaryDirectory() + "/";
  const int today = TodayDayNumber();
  for (;;) {
    std::optional<EntryFacts> entry = LookAtEntry(dir + std::string(SwapName.View()));
    if (!entry) break;
    // Only our own files are ever deleted; another user's counts as taken.
    bool removed = entry->ownedByUser && SwapFileIsStale(entry->day, today) &&
                   DeleteFile(dir + std::string(SwapName.View()));
    if (removed) break;
    if (SwapName.At(SwapDigit) >= '9') break;
    std::string raised(SwapName.View());
    // SwapDigit counts from 1 as At does, while std::string counts from 0: in "pgswap1.$$$" the
    // digit is at index 6.
    raised[SwapDigit - 1] = static_cast<char>(raised[SwapDigit - 1] + 1);
    SwapName = ShortString<11>(raised);
  }
  SwapPath = dir + std::string(SwapName.View());
}

}  // namespace

// Skips "[X", reads the options, then splits the command at its first blank. "[X-P:edit a.txt]"
// gives noPause, the name "EDIT", spelled "edit" and params "a.txt".
std::optional<ProgramCommand> ReadProgramCommand(std::string_view s) {
  ProgramCommand c;
  const std::size_t n = s.size();
  std::size_t i = 2;
  // Two rounds let -P and -S stand in either order. An unknown option letter is passed over
  // without effect.
  for (int slot = 0; slot < 2; ++slot) {
    while (i < n && IsBlank(s[i])) ++i;
    if (i < n && s[i] == '-') {
      ++i;
      if (i < n) {
        uint8_t option = UpCase(static_cast<uint8_t>(s[i]));
        if (option == 'P') c.noPause = true;
        if (option == 'S') c.noSwap = true;
      }
      ++i;
    }
  }
  // A "-" at the very end leaves i one past n, hence the min.
  std::size_t colon = s.find(':', std::min(i, n));
  if (colon == std::string_view::npos || colon + 1 >= n) return std::nullopt;
  std::size_t start = colon + 1;
  // The search starts after the command's first character, so "[X:]" has no closing bracket and is
  // refused.
  std::size_t close = s.find(']', start + 1);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view command = s.substr(start, close - start);
  std::size_t blank = command.find(' ');
  if (blank != std::string_view::npos) {
    std::string_view rest = command.substr(blank + 1);
    while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    c.params = String255(rest);
    command = command.substr(0, blank);
  }
  c.spelled = String255(command);
  for (char ch : command) c.name.Push(UpCase(static_cast<uint8_t>(ch)));
  return c;
}

bool ParseProgramLine(String255& line, String255& params, String255& spelled) {
  // The result owns copies of its strings, so line can be overwritten below. A refused line clears
  // both options, so none linger from an earlier run.
  std::optional<ProgramCommand> c = ReadProgramCommand(line);
  NoPause = c && c->noPause;
  NoSwap = c && c->noSwap;
  if (!c) return false;
  line = c->name;
  params = c->params;
  spelled = c->spelled;
  return true;
}

std::string FindProgramFile(std::string_view spelled) {
  if (spelled.empty()) return {};
  std::string name(spelled);
  std::vector<std::string> suffixes = {""};
  // Only the part after the last "/" is searched for a dot. Without a "/", rfind gives npos, and
  // adding 1 wraps to 0, the start of the name.
  if (name.find('.', name.rfind('/') + 1) == std::string::npos) suffixes = {"", ".com", ".exe"};
  // Each whole search for one spelling before the next: a ".com" anywhere
  // comes before an ".exe" anywhere.
  for (const std::string& suffix : suffixes) {
    if (name.starts_with('/')) {
      if (IsExecutableFile(name + suffix)) return name + suffix;
      continue;
    }
    for (const std::string& dir : ProgramFolders()) {
      std::string found = FindUnder(dir, name + suffix);
      if (!found.empty()) return FullPath(found);
    }
  }
  return {};
}

// With today 100, a file from day 99 is kept and one from day 98 is stale.
bool SwapFileIsStale(int fileDay, int today) {
  return fileDay < today - 1;
}

void PlainExec(const std::string& path, std::string_view params) {
  ExecResult = LoadAndExecute(path, params);
}

void ExecProgram(std::string_view spelled, std::string_view params, bool noSwap) {
  std::string path = FindProgramFile(spelled);
  if (path.empty()) {
    // The code for not found, which ShowStartFailure turns into its message; no swap file name is
    // chosen in this case.
    ExecResult = 2;
    return;
  }
  ChooseSwapPath();
  // With swapping turned off, no hook bound or preparation failed, the program still runs, with
  // the reader left in memory. ReleaseSwapHook is called only after a preparation that succeeded.
  if (!noSwap && PrepareSwapHook && PrepareSwapHook(SwapPath)) {
    ExecResult = ExecSwappedHook(path, params);
    ReleaseSwapHook();
  } else {
    PlainExec(path, params);
  }
}

void RunProgramLine(std::string_view text) {
  String255 name(text);
  String255 params;
  String255 spelled;
  if (!ParseProgramLine(name, params, spelled)) return;
  // Nothing is started on a guess at where a quote was meant to end.
  if (!ParameterWords(params)) {
    ShowMessage(
        {"Unclosed quote in the parameters of " + std::string(name.View()) + ".  Press any key."});
    return;
  }
  // The reader's screen must be down before the terminal is handed over, and the "Executing" line
  // goes out after both.
  ShutDown();
  ActiveBackend->HandOverTerminal();
  String255 executing("Executing ");
  executing.Append(name);
  ConsoleWriteLine(executing);
  ExecProgram(spelled, params, NoSwap);
  // The reader takes whatever size the terminal has now.
  TakeDisplaySize();
  // A failed start skips the return prompt, since ShowMessage waits for a key itself.
  if (ExecResult != 0) {
    ShowStartFailure(name);
    return;
  }
  CursorOff();
  if (!NoPause) {
    // The prompt has 38 characters, so it starts in column 1 + 42 / 2 = 22.
    int col = 1 + (80 - static_cast<int>(ReturnPrompt.size())) / 2;
    ActiveBackend->KeyOnOwnScreen(col, RowsMinusOne(), MakeAttr(14, 0), ReturnPrompt);
  }
  InitScreen();
  ShowStatusLine();
}

// Clears the hooks, so the swap layer has to be bound after this call.
void ProgramRunnerInit() {
  NoPause = NoSwap = false;
  ExecResult = 0;
  SwapName = ShortString<11>("pgswap1.$$$");
  SwapPath.clear();
  PrepareSwapHook = nullptr;
  ExecSwappedHook = nullptr;
  ReleaseSwapHook = nullptr;
  messageLines.clear();
}

}  // namespace tome
