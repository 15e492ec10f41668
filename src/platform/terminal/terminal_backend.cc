#include "platform/terminal/terminal_backend.h"

#include <langinfo.h>
#include <ncurses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/terminal/builtin_terminfo.h"
#include "platform/terminal/colours.h"
#include "platform/terminal/frame.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/sequences.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminfo_strings.h"
#include "platform/text_screen.h"
#include "platform/video_bios.h"

namespace tome {

namespace {

// Curses reads typed characters as the locale's multibyte characters, which must
// be UTF-8 as the glyphs we write are; C.UTF-8 stands in for a locale that is
// not. Only the character type changes, so that nothing else in the reader starts
// to follow the user's locale.
void UseUtf8Locale() {
  if (std::setlocale(LC_CTYPE, "") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {
    return;
  }
  std::setlocale(LC_CTYPE, "C.UTF-8");
}

// Console text on the terminal's own screen: each byte its glyph, except the
// console's controls: CR, LF and backspace as themselves, the bell left to Bell().
std::string ConsoleTextAsUtf8(std::string_view text) {
  std::string out;
  for (char ch : text) {
    uint8_t byte = static_cast<uint8_t>(ch);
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

// All of it, however the terminal takes it in pieces.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A terminal that has gone away takes nothing more; the reader learns of it
    // as a hang-up.
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

class TerminalBackend;
// The backend that the atexit handler puts the terminal back for.
TerminalBackend* LiveBackend = nullptr;
void LeaveAtExit();

class TerminalBackend final : public Backend {
 public:
  TerminalBackend(std::FILE* input, std::FILE* output) : input_(input), output_(output) {
    UseUtf8Locale();
    std::optional<int> colours = TerminfoColourCount(nullptr, fileno(output));
    // No description of $TERM, or no TERM: ours serves any ANSI terminal.
    if (!colours) {
      builtInTerminfo_ = true;
      BuiltInTerminfo copy;
      colours = TerminfoColourCount(BuiltInTerminalName, fileno(output));
    }
    colourCount_ = colours.value_or(0);
    InstallSignalHandlers();
    // Whatever way the process ends, std::exit included, the terminal comes back.
    [[maybe_unused]] static const int atExit = std::atexit(LeaveAtExit);
    LiveBackend = this;
  }

  ~TerminalBackend() override {
    Leave();
    if (screen_ != nullptr) delscreen(screen_);
    RestoreSignalHandlers();
    if (LiveBackend == this) LiveBackend = nullptr;
  }

  void Present() override {
    EnsureSession();
    if (TakeResize()) ApplyTerminalSize();
    noticeShown_ = TooSmall();
    if (noticeShown_) {
      frame_->ShowNotice(SizeNotice(), palette_);
    } else {
      frame_->Paint(palette_);
    }
    Flush();
  }

  void WaitForKeys(int timeoutMs) override {
    EnsureSession();
    const std::size_t queuedBefore = KeyBuffer.size();
    const uint64_t deadline = Milliseconds() + static_cast<uint64_t>(std::max(timeoutMs, 0));
    for (;;) {
      // Curses reads ahead: what it holds must be taken before polling the terminal.
      DrainKeys();
      if (KeyBuffer.size() > queuedBefore || BreakPending()) return;
      if (TakeResize()) ApplyTerminalSize();
      // The reader lays its screen out for the new size before it waits again.
      if (std::exchange(resized_, false)) return;
      int wait = -1;
      if (timeoutMs >= 0) {
        uint64_t now = Milliseconds();
        if (now >= deadline) return;
        wait = static_cast<int>(deadline - now);
      }
      WaitForInputOrSignal(fileno(input_), wait);
    }
  }

  bool BreakRequested() override { return TakeBreak(); }

  void ScrollRows(int firstRow, int lastRow, bool insertAtTop) override {
    if (state_ != State::Running || noticeShown_) return;
    frame_->Scroll(firstRow, lastRow, insertAtTop);
  }

  TerminalSize Size() override {
    if (state_ == State::Running) return {COLS, LINES};
    return QuerySize(fileno(output_)).value_or(TerminalSize{});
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
      frame_->Bell();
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
    frame_->RestoreDefaults();
    Flush();
    // Leaves the alternate screen and keypad mode and puts back the modes found
    // at the start. Curses believes it never drew, so it has nothing to reset.
    endwin();
    state_ = State::Left;
  }

  [[noreturn]] void Exit(int code) override {
    std::fflush(nullptr);
    std::exit(code);
  }

 private:
  enum class State { NotStarted, Running, Left };

  void EnsureSession() {
    if (state_ == State::Running) return;
    bool resuming = state_ == State::Left;
    if (!resuming) StartSession();
    state_ = State::Running;
    TakeResize();
    ApplyTerminalSize();
    if (resuming) {
      reset_prog_mode();
      frame_->Resume();
      Flush();
      ResumeKeys();
    }
  }

  void StartSession() {
    if (isatty(fileno(input_)) == 0 || isatty(fileno(output_)) == 0) {
      std::fputs("tome: standard input and output must be a terminal\n", stderr);
      std::exit(1);
    }
    // Console text written so far goes out before the session's first bytes.
    std::fflush(output_);
    // Curses handles the terminal's modes and keys; the frames are ours. It
    // writes nothing until SetUpKeys, and never draws: nothing calls its refresh.
    {
      std::optional<BuiltInTerminfo> copy;
      if (builtInTerminfo_) copy.emplace();
      screen_ = newterm(builtInTerminfo_ ? BuiltInTerminalName : nullptr, output_, input_);
    }
    TerminfoStrings strings;
    if (screen_ != nullptr) strings = ReadTerminfoStrings();
    // A terminal without cursor addressing (TERM=dumb) has no screen to draw on.
    if (screen_ == nullptr || strings.cursorAddress.empty()) {
      if (screen_ != nullptr) endwin();
      const char* term = std::getenv("TERM");
      std::fprintf(stderr, "tome: cannot run on a terminal of type \"%s\"\n", term ? term : "");
      std::exit(1);
    }
    palette_ = ChoosePaletteFor(strings);
    frame_.emplace(std::move(strings));
    SetUpKeys();
  }

  // The monochrome adapter shows attributes only, as does a terminal without colours.
  static Palette ChoosePaletteFor(const TerminfoStrings& strings) {
    if (VideoBios.adapter.videoMode == 7) return Palette::Monochrome;
    if (strings.foreground.empty() || strings.background.empty()) return Palette::Monochrome;
    return ChoosePalette(tigetnum("colors"), tigetnum("pairs"));
  }

  void ApplyTerminalSize() {
    const int columnsBefore = COLS;
    const uint8_t rowsBefore = VideoBios.rowsMinusOne;
    std::optional<TerminalSize> size = QuerySize(fileno(output_));
    if (size && (size->rows != LINES || size->columns != COLS))
      resizeterm(size->rows, size->columns);
    VideoBios.rowsMinusOne = RowsMinusOneFor(LINES);
    resized_ = resized_ || COLS != columnsBefore || VideoBios.rowsMinusOne != rowsBefore;
    frame_->Forget(COLS, LINES);
    noticeShown_ = false;
  }

  void Flush() {
    std::fflush(output_);
    WriteAll(fileno(output_), frame_->TakeOutput());
  }

  bool TooSmall() const { return COLS < ScreenColumns || LINES < MinScreenRows; }

  std::string SizeNotice() const {
    return "tome needs at least " + std::to_string(ScreenColumns) + " x " +
           std::to_string(MinScreenRows) + "; this terminal is " + std::to_string(COLS) + " x " +
           std::to_string(LINES);
  }

  std::FILE* input_;
  std::FILE* output_;
  int colourCount_ = 0;
  bool builtInTerminfo_ = false;
  State state_ = State::NotStarted;
  SCREEN* screen_ = nullptr;
  std::optional<Frame> frame_;
  Palette palette_ = Palette::Monochrome;
  bool noticeShown_ = false;
  // The size changed since WaitForKeys last returned.
  bool resized_ = false;
};

void LeaveAtExit() {
  if (LiveBackend != nullptr) LiveBackend->Leave();
}

}  // namespace

std::unique_ptr<Backend> MakeTerminalBackend() {
  return MakeTerminalBackend(stdin, stdout);
}

std::unique_ptr<Backend> MakeTerminalBackend(std::FILE* input, std::FILE* output) {
  return std::make_unique<TerminalBackend>(input, output);
}

}  // namespace tome
