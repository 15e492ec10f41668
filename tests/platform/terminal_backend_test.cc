// The terminal backend's life: before the session, leaving the terminal as it
// was found, breaks, and every way the process ends.
#include "platform/terminal/terminal_backend.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/fresh_machine.h"
#include "backend_session.h"
#include "platform/keyboard.h"
#include "support/temp_folder.h"

namespace tome {
namespace {

// Runs a terminal backend on a pseudo-terminal and checks the bytes it writes, the modes and
// signal handlers it leaves behind, and how it ends the process. Tests before the session build
// their backend through Make; the Session tests take one from their fixture, and the death tests
// build one in a child process while the parent keeps the pseudo-terminal to inspect afterwards.
// ReadOutput takes what has arrived, so a check sees just the bytes written since the last read.
class BeforeTheSession : public testing::Test {
 protected:
  void TearDown() override { backend_.reset(); }
  // TERM has to be set first, since the terminal type comes from it. On a repeated call the new
  // backend is built before the assignment destroys the old one.
  Backend& Make(const char* term) {
    setenv("TERM", term, 1);
    backend_ = MakeTerminalBackend(pty_.Input(), pty_.Output());
    return *backend_;
  }

  // Put back as it was, unset included, however Make set it.
  ScopedEnv term_{
      "TERM", std::getenv("TERM") ? std::optional<std::string>(std::getenv("TERM")) : std::nullopt};
  // Declared before backend_, so it is destroyed after it: the backend works on this terminal's
  // streams.
  PtyTerminal pty_{100, 30};
  std::unique_ptr<Backend> backend_;
};

TEST_F(BeforeTheSession, ConstructingLeavesTheTerminalAlone) {
  termios before = pty_.Modes();
  Backend& backend = Make("xterm-256color");
  EXPECT_EQ(pty_.ReadOutput(), "");
  EXPECT_TRUE(SameModes(pty_.Modes(), before));
  TerminalSize size = backend.Size();
  EXPECT_EQ(size.columns, 100);
  EXPECT_EQ(size.rows, 30);
}

TEST_F(BeforeTheSession, ConsoleTextIsWrittenAsUtf8Glyphs) {
  Backend& backend = Make("xterm-256color");
  // Bytes 01h, 82h, C4h, DBh and 7Fh turn into code page 437 glyphs, while backspace and CR go
  // through as controls.
  backend.ConsoleText("\x01 caf\x82 \xc4\xdb\x7f! x\by\r");
  EXPECT_EQ(pty_.ReadOutput(), "\u263a caf\u00e9 \u2500\u2588\u2302! x\by\r");
  // The console rings the bell through Bell(), so the text leaves it out.
  backend.ConsoleText("a\ab");
  EXPECT_EQ(pty_.ReadOutput(), "ab");
  backend.Bell();
  EXPECT_EQ(pty_.ReadOutput(), "\a");
}

TEST_F(BeforeTheSession, ConsoleLinesEndInLf) {
  Backend& backend = Make("xterm-256color");
  // The bytes as written, without the terminal's own CR before each LF.
  termios modes = pty_.Modes();
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  ASSERT_EQ(tcsetattr(fileno(pty_.Output()), TCSANOW, &modes), 0);
  backend.ConsoleText("\r\nExecuting X\r\n");
  // A CR alone still takes the cursor back.
  backend.ConsoleText("a\rb");
  backend.ConsoleText("^C\r\n");
  // The three calls run together: CR LF shrinks to LF, but the CR between a and b has no LF after
  // it and stays.
  EXPECT_EQ(pty_.ReadOutput(), "\nExecuting X\na\rb^C\n");
}

TEST_F(BeforeTheSession, ColourCountComesFromTerminfo) {
  struct Case {
    const char* term;
    int colours;
  };
  // A terminal that terminfo does not describe gets the built-in ANSI description.
  for (Case c : {Case{"xterm-256color", 256}, Case{"screen", 8}, Case{"vt100", 0},
                 Case{"no-such-terminal", 8}}) {
    // vt100 has no colour count in terminfo, which must come out as 0 rather than as a negative
    // "absent" value.
    EXPECT_EQ(Make(c.term).ColourCount(), c.colours) << c.term;
  }
}

TEST_F(BeforeTheSession, SignalHandlersAreTheBackendsOnlyWhileItLives) {
  // With no new action given, sigaction only reports the current one.
  auto handler = [](int signal) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler;
  };
  // A signal that whoever started the reader ignores stays ignored.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction usr1Before {};
  // Must precede Make, so that the backend finds the signal already ignored.
  sigaction(SIGUSR1, &ignore, &usr1Before);
  const auto intBefore = handler(SIGINT);
  // Unless these start at the default, the checks after Make would prove nothing.
  ASSERT_EQ(handler(SIGUSR2), SIG_DFL);
  ASSERT_EQ(handler(SIGRTMAX), SIG_DFL);
  Make("xterm-256color");
  EXPECT_NE(handler(SIGINT), intBefore);
  EXPECT_NE(handler(SIGUSR2), SIG_DFL);
  EXPECT_NE(handler(SIGRTMAX), SIG_DFL);
  EXPECT_EQ(handler(SIGUSR1), SIG_IGN);
  backend_.reset();
  EXPECT_EQ(handler(SIGINT), intBefore);
  EXPECT_EQ(handler(SIGUSR2), SIG_DFL);
  EXPECT_EQ(handler(SIGRTMAX), SIG_DFL);
  EXPECT_EQ(handler(SIGUSR1), SIG_IGN);
  // The handler belongs to the whole process, so later tests would inherit the ignored signal.
  sigaction(SIGUSR1, &usr1Before, nullptr);
}

TEST_F(Session, LeavePutsTheTerminalBackAsFound) {
  // Hides the cursor, so that Leave has something to undo.
  BiosSetCursorShape(0x20, 0, true);
  Present();
  backend().Leave();
  std::string out = pty().ReadOutput();
  EXPECT_TRUE(Contains(out, LeaveAlternateScreen)) << out;
  EXPECT_TRUE(Contains(out, ShowCursor)) << out;
  EXPECT_TRUE(Contains(out, DefaultCursorShape)) << out;
  // A second Leave finds nothing left to restore and writes nothing.
  backend().Leave();
  EXPECT_EQ(pty().ReadOutput(), "");
  backend().ConsoleText("bye\r");
  EXPECT_EQ(pty().ReadOutput(), "bye\r");
}

TEST_F(Session, PresentAfterLeaveTakesTheTerminalBack) {
  backend().Leave();
  pty().ReadOutput();
  std::string out = Present();
  EXPECT_TRUE(Contains(out, EnterAlternateScreen)) << out;
  ExpectShowsTheTextScreen();
  // The up arrow arrives as scan code 72 again, so input is taken back along with the screen.
  EXPECT_EQ(session_.KeysBeforeMarker("\x1b[A"), (Keys{{0, 72}}));
}

TEST_F(Session, EachTerminatingSignalRequestsABreakOnce) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_FALSE(backend().BreakRequested());
    // raise returns only after the handler has run, so the flag can be read at once.
    std::raise(signal);
    EXPECT_TRUE(backend().BreakRequested()) << signal;
    // Asking clears the request, so one signal gives one break.
    EXPECT_FALSE(backend().BreakRequested()) << signal;
  }
}

TEST_F(Session, ABreakEndsWaitsAndPauses) {
  using Clock = std::chrono::steady_clock;
  for (bool pause : {false, true}) {
    std::thread sender([] {
      // Gives the main thread time to enter the wait before the signal comes.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      // Sent to the process, not to this thread as raise would do.
      kill(getpid(), SIGINT);
    });
    Clock::time_point start = Clock::now();
    if (pause) {
      backend().Pause(60000);
    } else {
      backend().WaitForKeys(KeyBuffer, 60000);
    }
    sender.join();
    // Far below the limit: the wait ended because of the signal.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30)) << pause;
    // The wait ends but leaves the request standing for the caller to collect.
    EXPECT_TRUE(backend().BreakRequested());
    EXPECT_TRUE(KeyBuffer.empty());
  }
}

TEST_F(Session, ATerminalThatGoesAwayIsABreak) {
  pty().HangUp();
  backend().WaitForKeys(KeyBuffer, 60000);
  EXPECT_TRUE(backend().BreakRequested());
}

TEST_F(Session, BellRingsInTheSession) {
  backend().Bell();
  EXPECT_TRUE(Contains(pty().ReadOutput(), "\a"));
}

TEST(TerminalBackendDeathTest, WithoutATerminalItSaysSoAndExits) {
  // The read end of a pipe is an open stream but no terminal. The message is matched against the
  // child's standard error.
  EXPECT_EXIT(
      {
        int fds[2];
        if (pipe(fds) != 0) std::abort();
        PtyTerminal pty;
        std::unique_ptr<Backend> backend = MakeTerminalBackend(fdopen(fds[0], "r"), pty.Output());
        backend->Present(BiosScreen(), BiosCursor());
      },
      testing::ExitedWithCode(1), "must be a terminal");
}

TEST(TerminalBackendDeathTest, ATerminalTypeItCannotDriveIsNamedAndItExits) {
  for (const char* term : {"dumb"}) {
    PtyTerminal pty;
    termios before = pty.Modes();
    EXPECT_EXIT(
        {
          setenv("TERM", term, 1);
          std::unique_ptr<Backend> backend = MakeTerminalBackend(pty.Input(), pty.Output());
          backend->Present(BiosScreen(), BiosCursor());
        },
        testing::ExitedWithCode(1), std::string("\"") + term + "\"");
    // The child shared this pseudo-terminal, so any mode it had changed and left would show here.
    EXPECT_TRUE(SameModes(pty.Modes(), before)) << term;
  }
}

// A break says "^C" once the terminal is back; any other end says nothing.
TEST(TerminalBackendDeathTest, EveryWayOutRestoresTheTerminal) {
  struct WayOut {
    const char* name;
    void (*end)();
    int exitCode;
    bool saysCtrlC;
  };
  const WayOut waysOut[] = {
      {"Ctrl+Break",
       [] {
         // The signal only records a break; ReadKey acts on it and ends the process with 255.
         kill(getpid(), SIGTERM);
         ReadKey();
       },
       255, true},
      {"std::exit", [] { std::exit(7); }, 7, false},
  };
  for (const WayOut& way : waysOut) {
    PtyTerminal pty;
    termios before = pty.Modes();
    // std::exit does not destroy local objects, so the restoring cannot depend on the destructor
    // of the child's backend.
    EXPECT_EXIT(
        {
          setenv("TERM", "xterm-256color", 1);
          std::unique_ptr<Backend> backend = MakeTerminalBackend(pty.Input(), pty.Output());
          StartFreshMachine(*backend);
          BiosSetCursorShape(0x20, 0, true);
          PresentScreen();
          way.end();
        },
        testing::ExitedWithCode(way.exitCode), "")
        << way.name;
    std::string out = pty.ReadOutput();
    std::size_t entered = out.find(EnterAlternateScreen);
    ASSERT_NE(entered, std::string::npos) << way.name << ": " << out;
    // Searching from the entry onwards proves the order: entered first, left later.
    std::size_t left = out.find(LeaveAlternateScreen, entered);
    ASSERT_NE(left, std::string::npos) << way.name << ": " << out;
    // If the cursor was never hidden, the inner find gives npos and the outer one fails too, so
    // both sequences are required.
    EXPECT_NE(out.find(ShowCursor, out.find(HideCursor)), std::string::npos) << way.name;
    // Only text after the switch back counts, since ^C written earlier would vanish with the
    // alternate screen.
    EXPECT_EQ(Contains(out.substr(left), "^C\r"), way.saysCtrlC) << way.name << ": " << out;
    EXPECT_TRUE(SameModes(pty.Modes(), before)) << way.name;
  }
}

}  // namespace
}  // namespace tome
