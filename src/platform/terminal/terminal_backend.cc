#include "platform/terminal/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "format/cp437.h"
#include "platform/machine.h"
#include "platform/private_files.h"
#include "platform/program_files.h"
#include "platform/terminal/builtin_terminfo.h"
#include "platform/terminal/hyperlinks.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/painter.h"
#include "platform/terminal/palette.h"
#include "platform/terminal/sequences.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminfo_strings.h"

namespace tome {

namespace {

// Console text on the terminal's own screen: each byte its glyph, except the
// console's controls: CR, LF and backspace as themselves, the bell left to Bell().
// A line ends in LF alone, as a Linux program's lines do.
std::string ConsoleTextAsUtf8(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    uint8_t byte = static_cast<uint8_t>(ch);
    if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (byte == '\r' || byte == '\n' || byte == '\b') {
      out += ch;
    } else if (byte != '\a') {
      AppendUtf8(out, Cp437ToUnicode(byte));
    }
  }
  return out;
}

std::optional<TerminalSize> QuerySize(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return std::nullopt;
  return TerminalSize{ws.ws_col, ws.ws_row};
}

// The size of a terminal that tells none, as curses has it: $COLUMNS and
// $LINES where they are numbers, else the entry's, else 80 by 24.
int SizeByDefault(const char* variable, const char* capability, int otherwise) {
  const char* text = std::getenv(variable);
  char* end = nullptr;
  long value = text != nullptr ? std::strtol(text, &end, 0) : 0;
  if (value > 0 && value <= 100000 && end != text && *end == '\0') return static_cast<int>(value);
  int entry = TerminfoNumber(capability);
  return entry > 0 ? entry : otherwise;
}

// A terminal that has gone away takes nothing more; the reader learns of it as
// a hang-up.
void WriteAll(int fd, std::string_view bytes) {
  WriteWholly(fd, bytes.data(), bytes.size());
}

// The wheel sends Up and Down on the alternate screen (DECSET 1007), and no
// mouse reporting is asked for, so that the terminal's own selection keeps working.
constexpr std::string_view AlternateScrollOn = "\x1b[?1007h";
constexpr std::string_view AlternateScrollOff = "\x1b[?1007l";

class TerminalBackend;
// The backend that the atexit handler puts the terminal back for.
TerminalBackend* LiveBackend = nullptr;
void LeaveAtExit();

class TerminalBackend final : public Backend {
 public:
  // With ownsInput, input is closed with the backend.
  TerminalBackend(std::FILE* input, std::FILE* output, bool ownsInput = false)
      : input_(input), output_(output), ownsInput_(ownsInput) {
    // The description read here serves the session too. No description of
    // $TERM, or no TERM: ours serves any ANSI terminal.
    terminfoSetUp_ = SetUpTerminfo(nullptr) || SetUpTerminfo(BuiltInTerminalName);
    colourCount_ = terminfoSetUp_ ? std::max(TerminfoNumber("colors"), 0) : 0;
    InstallSignalHandlers();
    // Whatever way the process ends, std::exit included, the terminal comes back.
    [[maybe_unused]] static const int atExit = std::atexit(LeaveAtExit);
    LiveBackend = this;
  }

  ~TerminalBackend() override {
    Leave();
    if (terminfoSetUp_) EndTerminfo();
    RestoreSignalHandlers();
    if (LiveBackend == this) LiveBackend = nullptr;
    if (ownsInput_) std::fclose(input_);
  }

  void Present(const ScreenContents& screen, const TextCursor& cursor) override {
    shownScreen_ = screen;
    shownCursor_ = cursor;
    EnsureSession();
    Repaint();
  }

  void WaitForKeys(KeyQueue& keys, int timeoutMs) override { WaitForKeysOr(keys, -1, timeoutMs); }

  bool WaitForWritable(KeyQueue& keys, int fd, int timeoutMs) override {
    return WaitForKeysOr(keys, fd, timeoutMs);
  }

  bool BreakRequested() override { return TakeBreak(); }

  void ScrollRows(int firstRow, int lastRow, bool insertAtTop) override {
    if (state_ != State::Running || noticeShown_) return;
    painter_->Scroll(firstRow, lastRow, insertAtTop);
  }

  TerminalSize Size() override {
    TerminalSize size = state_ == State::Running
                            ? TerminalSize{columns_, lines_}
                            : QuerySize(fileno(output_)).value_or(TerminalSize{});
    // The reader lays its screen out for what it is told here.
    rowsTold_ = size.rows;
    return size;
  }

  int ColourCount() override { return colourCount_; }

  void ConsoleText(std::string_view text) override {
    // While the session runs, the text screen shows the text.
    if (state_ == State::Running) return;
    std::string utf8 = ConsoleTextAsUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), output_);
    std::fflush(output_);
  }

  void Bell() override {
    if (state_ == State::Running) {
      painter_->Bell();
      Flush();
      return;
    }
    std::fputc('\a', output_);  // BEL
    std::fflush(output_);
  }

  void Pause(int ms) override {
    const uint64_t deadline = Milliseconds() + static_cast<uint64_t>(std::max(ms, 0));
    while (!BreakPending()) {
      uint64_t now = Milliseconds();
      if (now >= deadline) return;
      WaitForInputOrSignal(-1, static_cast<int>(deadline - now));
    }
  }

  uint64_t Milliseconds() override {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  }

  void Leave() override {
    if (state_ != State::Running) return;
    SetTerminalRestore(fileno(output_), "");
    painter_->RestoreDefaults();
    // Without an alternate screen the last frame would stay: the shell gets a
    // cleared screen instead.
    Flush(keypadOff_ + (HasAlternateScreen() ? leaveScreen_ : painter_->strings().clearScreen));
    tcsetattr(fileno(input_), TCSADRAIN, &modesFound_);
    state_ = State::Left;
  }

  void EndMessage(std::string_view text) override {
    std::string line = "tome: " + std::string(text) + "\n";
    WriteAll(STDERR_FILENO, line);
  }

  [[noreturn]] void Exit(int code) override {
    std::fflush(nullptr);
    std::exit(code);
  }

  void HandOverTerminal() override {
    Leave();
    if (painter_) WriteAll(fileno(output_), painter_->strings().clearScreen);
  }

  int RunProgram(const std::string& path, const std::vector<std::string>& argv) override {
    Leave();
    std::fflush(output_);
    // A program stopped by Ctrl+Z stops us too, so that the shell takes the terminal back.
    return StartAndWait(path, argv, StopProcess);
  }

  void KeyOnOwnScreen(int col, int row, uint8_t attr, std::string_view text) override {
    Leave();
    if (!painter_) return;
    const TerminfoStrings& t = painter_->strings();
    const TerminalSize size = QuerySize(fileno(output_)).value_or(TerminalSize{});
    ScreenWriter writer(t);
    writer.SetSize(size.columns, size.rows);
    // Within the terminal, however small it has become.
    row = std::min(row, size.rows);
    text = text.substr(0, static_cast<std::size_t>(std::max(0, size.columns - col + 1)));
    const Pen pen = LookOf(attr, palette_, false).pen;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(text[i]));
      writer.WriteCell(row - 1, col - 1 + static_cast<int>(i), Displayed(glyph, pen));
    }
    writer.Append(t.resetPen);
    // Raw and without echo, as the session keeps the terminal, for the one key.
    SetRawModes();
    WriteAll(fileno(output_), writer.Take());
    TakeOneKey();
    tcsetattr(fileno(input_), TCSADRAIN, &modesFound_);
  }

 private:
  enum class State { NotStarted, Running, Left };

  // The screen last presented, at the rows the terminal has.
  void Repaint() {
    if (TakeResize()) ApplyTerminalSize();
    palette_ = shownScreen_.monochrome ? Palette::Monochrome : terminalPalette_;
    noticeShown_ = TooSmall();
    if (noticeShown_) {
      painter_->ShowNotice(SizeNotice(), palette_);
    } else {
      // A size the reader has not been told of yet: the rows it will lay out for.
      ScreenContents screen = shownScreen_;
      if (lines_ != rowsTold_) screen.rows = RowsMinusOneFor(lines_) + 1;
      if (!hyperlinks_) screen.links = {};
      painter_->Paint(screen, shownCursor_, palette_);
    }
    Flush();
  }

  void EnsureSession() {
    if (state_ == State::Running) return;
    bool resuming = state_ == State::Left;
    if (!resuming) StartSession();
    state_ = State::Running;
    TakeResize();
    ApplyTerminalSize();
    if (resuming) {
      // A stop asked for while the terminal was another program's was not ours.
      TakeSuspend();
      SetRawModes();
      painter_->Resume();
      Flush(keypadOn_);
    }
  }

  // The whole of the session's hold on the terminal, as a terminating signal
  // must undo it without curses: the pen, the scrolling region and the cursor
  // as they were, keypad mode off, the terminal's own screen back.
  void UpdateTerminalRestore() {
    const TerminfoStrings& t = painter_->strings();
    std::string bytes = t.resetPen;
    bytes += Expand(t.scrollRegion, 0, lines_ - 1);
    bytes += t.showCursor;
    if (!t.cursorStyle.empty()) bytes += Expand(t.cursorStyle, 0);  // the terminal's default shape
    bytes += keypadOff_;
    if (HasAlternateScreen()) {
      bytes += leaveScreen_;
    } else {
      bytes += t.clearScreen;
    }
    SetTerminalRestore(fileno(output_), bytes);
  }

  bool HasAlternateScreen() const { return !painter_->strings().enterScreen.empty(); }

  // Takes the terminal's suspend key out of the keys just read; what was typed
  // after it was meant for the shell.
  static bool TakeSuspendKey(KeyQueue& keys, std::size_t queuedBefore) {
    int suspendCh = SuspendCharacter();
    if (suspendCh < 0) return false;
    auto typed = std::find(keys.begin() + static_cast<std::ptrdiff_t>(queuedBefore), keys.end(),
                           KeyEvent{static_cast<uint8_t>(suspendCh), 0});
    if (typed == keys.end()) return false;
    keys.erase(typed, keys.end());
    return true;
  }

  // Ctrl+Z: the terminal goes back to the shell while the reader is stopped,
  // and comes back, repainted whole, when it goes on.
  void Suspend() {
    Leave();
    StopProcess();
    EnsureSession();
    Repaint();
  }

  // Continued after a stop that was not ours (SIGSTOP): whatever the shell did
  // to the terminal meanwhile, the session's modes and screen come back.
  void TakeTerminalBack() {
    if (state_ != State::Running) return;
    SetRawModes();
    painter_->Resume();
    Flush(keypadOn_);
    Repaint();
  }

  void StartSession() {
    if (isatty(fileno(output_)) == 0) {
      std::fputs("tome: standard output must be a terminal\n", stderr);
      std::exit(1);
    }
    if (isatty(fileno(input_)) == 0) {
      std::fputs(
          "tome: standard input must be a terminal, as there is no terminal (/dev/tty) to read "
          "keys from\n",
          stderr);
      std::exit(1);
    }
    RefuseDumbTerminal();
    modesFound_ = SaveTerminalModes(fileno(input_)).value_or(termios{});
    // Console text written so far goes out before the session's first bytes.
    std::fflush(output_);
    TerminfoStrings strings;
    if (terminfoSetUp_) strings = ReadTerminfoStrings();
    // A terminal without cursor addressing (TERM=dumb) has no screen to draw on.
    if (!terminfoSetUp_ || strings.cursorAddress.empty()) {
      const char* term = std::getenv("TERM");
      std::fprintf(stderr, "tome: cannot run on a terminal of type \"%s\"\n", term ? term : "");
      std::exit(1);
    }
    terminalPalette_ = ChoosePaletteFor(strings);
    // Keypad mode: cursor keys send their application forms, which the key table has.
    keypadOn_ = TerminfoString("smkx") + std::string(AlternateScrollOn);
    keypadOff_ = TerminfoString("rmkx") + std::string(AlternateScrollOff);
    hyperlinks_ = SendsHyperlinks(HyperlinkFactsFromEnvironment(!TerminfoString("Hls").empty()));
    leaveScreen_ = TerminfoString("rmcup");
    startOfSession_ = strings.enterScreen + keypadOn_;
    defaultSize_ = {SizeByDefault("COLUMNS", "cols", 80), SizeByDefault("LINES", "lines", 24)};
    painter_.emplace(std::move(strings));
    SetRawModes();
    SetUpKeys(fileno(input_));
  }

  // Every key byte as it is typed: no line editing, echo, signals, flow control
  // or CR to LF; and every byte written as itself, which also spares the kernel
  // a pass over each frame.
  void SetRawModes() {
    termios raw = modesFound_;
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | IEXTEN | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fileno(input_), TCSADRAIN, &raw);
  }

  // TERM=dumb says the terminal can only print lines; nothing full-screen works there.
  static void RefuseDumbTerminal() {
    const char* term = std::getenv("TERM");
    if (term == nullptr || std::strcmp(term, "dumb") != 0) return;
    std::fputs(
        "tome: TERM is \"dumb\"; tome needs a full-screen terminal, one with cursor "
        "addressing such as xterm, linux or vt100: set TERM to your terminal's type\n",
        stderr);
    std::exit(1);
  }

  // A terminal without colours shows attributes only.
  static Palette ChoosePaletteFor(const TerminfoStrings& strings) {
    if (strings.foreground.empty() || strings.background.empty()) return Palette::Monochrome;
    return ChoosePalette(TerminfoNumber("colors"), TerminfoNumber("pairs"));
  }

  void ApplyTerminalSize() {
    const int columnsBefore = columns_;
    const int linesBefore = lines_;
    // A terminal that does not tell its size is as big as curses would say.
    TerminalSize size = QuerySize(fileno(output_))
                            .value_or(columns_ > 0 ? TerminalSize{columns_, lines_} : defaultSize_);
    columns_ = size.columns;
    lines_ = size.rows;
    // Any change of size is shown at once, though the reader's rows stay the
    // same below the smallest screen it lays out. The first size is no change:
    // the reader laid out for it before the session.
    bool sizeChanged = columnsBefore != 0 && (columns_ != columnsBefore || lines_ != linesBefore);
    resized_ = resized_ || sizeChanged || RowsMinusOneFor(lines_) != RowsMinusOneFor(rowsTold_);
    painter_->Forget(columns_, lines_);
    noticeShown_ = false;
    UpdateTerminalRestore();
  }

  // The frame so far, after what the session's start sends first, and before
  // `after`. Nothing waits in output_'s buffer: what goes through it is
  // flushed at once.
  void Flush(const std::string& after = {}) {
    WriteAll(fileno(output_), std::exchange(startOfSession_, {}) + painter_->TakeOutput() + after);
  }

  // The wait of WaitForKeys, ended also when outputFd (-1: none) is writable; whether it is.
  bool WaitForKeysOr(KeyQueue& keys, int outputFd, int timeoutMs) {
    EnsureSession();
    const std::size_t queuedBefore = keys.size();
    const uint64_t deadline = Milliseconds() + static_cast<uint64_t>(std::max(timeoutMs, 0));
    bool readable = false;
    // Keys already sent are taken before waiting for more; but a wait right
    // after a key test that found none is woken by the next at once.
    bool look = timeoutMs == 0 || !std::exchange(inputSeenEmpty_, false);
    for (;;) {
      if (std::exchange(look, false) || readable) DrainKeys(keys, std::exchange(readable, false));
      if (TakeSuspendKey(keys, queuedBefore) || TakeSuspend()) Suspend();
      if (TakeContinue()) TakeTerminalBack();
      // Keys typed while the notice hides the screen would act unseen.
      if (TooSmall() && keys.size() > queuedBefore) keys.resize(queuedBefore);
      if (keys.size() > queuedBefore || BreakPending()) return false;
      if (TakeResize()) ApplyTerminalSize();
      // The reader lays its screen out for the new size before it waits again.
      if (std::exchange(resized_, false)) return false;
      int wait = -1;
      if (timeoutMs >= 0) {
        uint64_t now = Milliseconds();
        if (now >= deadline) {
          inputSeenEmpty_ = timeoutMs == 0;
          return false;
        }
        wait = static_cast<int>(deadline - now);
      }
      Wakening woken = WaitForInputOrSignal(fileno(input_), wait, outputFd);
      if (woken.writable) return true;
      readable = woken.readable;
    }
  }

  // One key straight from the terminal: the bytes of one press arrive
  // together, and an escape sequence's rest follows its Esc at once.
  void TakeOneKey() {
    const int fd = fileno(input_);
    while (!BreakPending()) {
      WaitForInputOrSignal(fd, -1);
      // A signal woke us, or the terminal hung up: nothing to read yet.
      pollfd ready{fd, POLLIN, 0};
      if (poll(&ready, 1, 0) <= 0 || (ready.revents & POLLIN) == 0) continue;
      char bytes[64];
      ssize_t n = read(fd, bytes, sizeof bytes);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return;
      if (n == 1 && bytes[0] == 27) {
        WaitForInputOrSignal(fd, 30);
        pollfd more{fd, POLLIN, 0};
        if (poll(&more, 1, 0) > 0) {
          [[maybe_unused]] ssize_t rest = read(fd, bytes, sizeof bytes);
        }
      }
      return;
    }
  }

  // The screen now shown needs more rows than the terminal has, or more columns.
  bool TooSmall() const {
    return state_ == State::Running && (columns_ < ScreenColumns || lines_ < RowsRequired());
  }
  int RowsRequired() const { return std::max(MinScreenRows, shownScreen_.rowsNeeded); }

  std::string SizeNotice() const {
    return "tome needs at least " + std::to_string(ScreenColumns) + " x " +
           std::to_string(RowsRequired()) + "; this terminal is " + std::to_string(columns_) +
           " x " + std::to_string(lines_);
  }

  std::FILE* input_;
  std::FILE* output_;
  bool ownsInput_;
  int colourCount_ = 0;
  State state_ = State::NotStarted;
  bool terminfoSetUp_ = false;
  termios modesFound_{};
  // Keypad mode and the wheel's alternate scrolling, switched together.
  std::string keypadOn_, keypadOff_, leaveScreen_;
  bool hyperlinks_ = false;
  // Sent with the first frame.
  std::string startOfSession_;
  TerminalSize defaultSize_;
  int columns_ = 0;
  int lines_ = 0;
  std::optional<Painter> painter_;
  // What the terminal's colours allow, and what the screen last presented is shown in.
  Palette terminalPalette_ = Palette::Monochrome;
  Palette palette_ = Palette::Monochrome;
  ScreenContents shownScreen_;
  TextCursor shownCursor_;
  // The rows Size() last answered, which the reader has laid out for.
  int rowsTold_ = 0;
  bool noticeShown_ = false;
  // The size changed since WaitForKeys last returned.
  bool resized_ = false;
  // The last WaitForKeys was a key test that found no keys.
  bool inputSeenEmpty_ = false;
};

void LeaveAtExit() {
  if (LiveBackend != nullptr) LiveBackend->Leave();
}

}  // namespace

std::unique_ptr<Backend> MakeTerminalBackend() {
  // Text on standard input leaves the keys to the terminal itself, as with less.
  if (isatty(STDIN_FILENO) == 0) {
    int fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (std::FILE* tty = fd >= 0 ? fdopen(fd, "r") : nullptr)
      return std::make_unique<TerminalBackend>(tty, stdout, true);
    if (fd >= 0) close(fd);
  }
  return MakeTerminalBackend(stdin, stdout);
}

std::unique_ptr<Backend> MakeTerminalBackend(std::FILE* input, std::FILE* output) {
  return std::make_unique<TerminalBackend>(input, output);
}

}  // namespace tome
