#include "output/printing.h"

#include <optional>
#include <string>
#include <utility>

#include "book/book_image.h"
#include "book/line_access.h"
#include "book/status_rows.h"
#include "book/view_state.h"
#include "input/keys.h"
#include "input/prompts.h"
#include "output/output_span.h"
#include "output/range_choice.h"
#include "output/send_to_file.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/whole_number.h"
#include "screen/adapter.h"
#include "screen/attributes.h"
#include "screen/cursor.h"
#include "screen/direct_write.h"

namespace tome {

namespace {

constexpr int HeaderLines = 6;

constexpr std::string_view TypeQuestion =
    " <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? E ";
constexpr std::string_view PrintingText = "  PRINTING (press Esc to cancel)  ";

// Bold on, bold off, italic on, italic off, underline on, underline off, page length.
constexpr std::array<std::string_view, 7> HPCodes = {"\x1b(s5B", "\x1b(s0B", "\x1b(s1S", "\x1b(s0S",
                                                     "\x1b&dD",  "\x1b&d@",  "\x1b&lP"};
constexpr std::array<std::string_view, 7> EpsonCodes = {
    "\x1b"
    "E",
    "\x1b"
    "F",
    "\x1b"
    "4",
    "\x1b"
    "5",
    std::string_view("\x1b-\x01", 3),
    std::string_view("\x1b-\x00", 3),
    "\x1b"
    "C"};

// What the bottom row leaves for a message between "  " and ".  Press any key.  ".
constexpr std::size_t MessageRoom = 80 - 2 - 19;

constexpr std::string_view WaitingText = " Waiting for the print command to end; Esc stops it ";

bool PausePerPage = false;
int LinesOnPage = 0;
// Printing ends before the span does: the next page was declined, a write
// failed, or Esc gave up a wait for the printer.
bool declined = false;
bool failed = false;
bool givenUp = false;

bool Stopped() {
  return declined || failed || givenUp;
}

// One wait for the printer; false when Esc was among the keys typed
// meanwhile. Every key that has arrived is taken, so none is left to wait
// unseen behind the next wait.
bool PrinterWaited() {
  WaitForPrinter();
  bool esc = false;
  if (KeyWaiting()) {
    do {
      esc = (GetKey() == Esc && !ExtendedKey) || esc;
    } while (!KeyBuffer.empty());
  }
  return !esc;
}

// Asks again after each wait while the printer is busy; Esc gives up.
void UntilTaken(PrinterState state, PrinterState (*again)()) {
  while (state == PrinterState::Busy) {
    if (!PrinterWaited()) {
      givenUp = true;
      return;
    }
    state = again();
  }
  if (state == PrinterState::Failed) failed = true;
}

void Send(std::string_view bytes) {
  if (Stopped()) return;
  UntilTaken(PrinterSend(bytes), [] { return PrinterSend({}); });
}

// Everything gathered goes out now.
void SendGathered() {
  if (failed || givenUp) return;
  UntilTaken(PrinterFlush(), PrinterFlush);
}

// The job's end, waited for while its print command runs on, the bottom row
// saying so after the first look; Esc there stops the command. False when the
// job failed; a command stopped by Esc did not fail.
bool EndJob() {
  PrinterState state = EndPrintJob();
  bool stopped = false;
  for (bool looked = false; state == PrinterState::Busy; looked = true) {
    if (looked) {
      uint8_t attr = std::exchange(ConsoleAttr, PromptAttr);
      CursorTo(1, static_cast<uint8_t>(ScreenRows));
      FastWriteHere(WaitingText);
      ConsoleAttr = attr;
    }
    if (!PrinterWaited() && !stopped) {
      StopPrintCommand();
      stopped = true;
    }
    state = EndPrintJob();
  }
  return state == PrinterState::Done || stopped;
}

// A print command that failed did not take the job: the printer behind it was
// not ready, and the command's own first line says why where it said anything.
std::string FailureMessage() {
  if (!PrintCommandFailed) return "Printer error";
  std::string message = "Printer not ready";
  std::string_view why = PrintCommandError;
  // The row puts a full stop after the message.
  if (why.ends_with('.')) why.remove_suffix(1);
  if (!why.empty()) (message += ": ") += why;
  return message.substr(0, MessageRoom);
}

void SendByte(uint8_t c) {
  char ch = static_cast<char>(c);
  Send(std::string_view(&ch, 1));
}

void SendLineEnd() {
  Send("\r\n");
}

uint8_t LineDrawing(uint8_t c) {
  if (!AltLineDraw) return c;
  switch (c) {
    case 196:  // ─
    case 205:  // ═
      return '-';
    case 179:  // │
    case 186:  // ║
      return '|';
    case 218:  // ┌
    case 191:  // ┐
    case 192:  // └
    case 217:  // ┘
    case 195:  // ├
    case 180:  // ┤
    case 197:  // ┼
    case 201:  // ╔
    case 187:  // ╗
    case 200:  // ╚
    case 188:  // ╝
    case 204:  // ╠
    case 185:  // ╣
    case 206:  // ╬
      return '+';
    default:
      return c;
  }
}

void PageTurn() {
  ++PageNo;
  if (PausePerPage) {
    // The page is out before the user is asked about the next.
    SendGathered();
    if (Stopped()) return;
    AskYesNo("Continue with next page", ContinueAnswer);
    if (!ContinueAnswer) {
      declined = true;
      return;
    }
    ShowPrinting();
  }
  PrintHeader();
  LinesOnPage = 0;
}

// The HP code takes the length as digits before its final letter, so 66 gives "\x1b&l66P". The
// Epson code takes it as one byte at the end, which the limit of 199 keeps within range.
std::string PageLengthCommand() {
  std::string command(PrinterCodes[6].View());
  if (HPLaser) {
    command.insert(command.size() - 1, std::to_string(PageLength));
  } else {
    command.push_back(static_cast<char>(PageLength));
  }
  return command;
}

// Asks the span and the page length until a length of 13..199 is given; false
// after Esc.
bool AskSpanAndPageLength() {
  for (;;) {
    ChooseRange();
    if (PromptKey == Esc) return false;
    String255 t = AskLine("Printing page length: ", std::to_string(PageLength));
    t.Truncate(8);
    if (PromptKey == Esc) return false;
    std::optional<int16_t> length = ReadWholeNumber(t);
    if (!length) {
      PageLength = 66;
      continue;
    }
    // Stored before the check, so a rejected number such as 300 is offered as the default when the
    // span and length are asked again.
    PageLength = *length;
    if (PageLength > 12 && PageLength < 200) return true;
  }
}

// The printer type, the span, the page length and the two questions; false after Esc.
bool AskHowToPrint() {
  uint8_t key = AskChoice(TypeQuestion,
                          "\r\x1b"
                          "EH");
  SetNormalAttr();
  ShowStatusLine();
  if (key == Esc) return false;
  HPLaser = key == 'H';
  PrinterSetup();
  if (!AskSpanAndPageLength()) return false;
  ShowStatusLine();
  AskYesNo("Pause after each page", PausePerPage);
  AskYesNo("Use alternative line drawing characters", AltLineDraw);
  return true;
}

// The lines of the span onto pages: a page turns before the line that would
// pass the page's text rows.
class PrinterSink final : public LineSink {
 public:
  bool BeforeLine(unsigned) override {
    if (Stopped()) return false;
    if (LinesOnPage == PageLength - 12) {
      if (HPLaser) {
        for (int i = 0; i < HeaderLines; ++i) SendLineEnd();
      } else {
        SendByte(FormFeed);
      }
      PageTurn();
    }
    return !Stopped();
  }
  LineOutcome Line(unsigned line, std::string_view text) override {
    for (std::size_t i = 0; i < text.size() && !Stopped(); ++i) {
      PrintChar(static_cast<uint8_t>(text[i]), line);
    }
    PrintChar(Enter, line);
    ++LinesOnPage;
    return Stopped() ? LineOutcome::Failed : LineOutcome::Written;
  }
};

void PrintSpan() {
  ShowPrinting();
  declined = false;
  failed = false;
  givenUp = false;
  SendPrinterCode(PageLengthCommand());
  LinesOnPage = 0;
  PageNo = 1;
  PrintHeader();
  PrinterSink sink;
  if (WalkSpan(sink, EscLook::BeforeEachLine) != SpanEnd::Cancelled) {
    for (int i = LinesOnPage + 1; i <= PageLength - HeaderLines; ++i) SendLineEnd();
  }
  // The job ends here however printing ended; a failure is told, never passed over.
  SendGathered();
  bool ended = EndJob();
  if (failed || !ended) PressAnyKey(FailureMessage());
  ShowStatusLine();
}

}  // namespace

void InitOutput() {
  AltLineDraw = false;
  ContinueAnswer = true;
}

void PrintingInit() {
  InitOutput();
  HPLaser = false;
  PageLength = 66;
  PageNo = 1;
  PrinterCodes = {};
  PausePerPage = false;
  LinesOnPage = 0;
  declined = failed = givenUp = false;
}

// HPLaser must be set beforehand, as it selects the code table. The page length returns to 66 for
// each print.
void PrinterSetup() {
  PageLength = 66;
  const std::array<std::string_view, 7>& codes = HPLaser ? HPCodes : EpsonCodes;
  for (std::size_t i = 0; i < codes.size(); ++i) PrinterCodes[i] = ShortString<7>(codes[i]);
}

void PrintHeader() {
  Send(NumberText(PageNo, 73));
  Send(".");
  // The first line end finishes the number's own line, so five blank lines follow it.
  for (int i = 0; i < HeaderLines; ++i) SendLineEnd();
}

void ShowPrinting() {
  PutString(1, ScreenRows, MakeAttr(14, 1), PrintingText);
}

void SendPrinterCode(std::string_view s) {
  Send(s);
}

void PrintChar(uint8_t c, unsigned line) {
  switch (c) {
    case 6:
      SendPrinterCode(PrinterCodes[0]);
      break;
    case 5:
      SendPrinterCode(PrinterCodes[1]);
      break;
    case 16:
      SendPrinterCode(PrinterCodes[2]);
      break;
    case 17:
      SendPrinterCode(PrinterCodes[3]);
      break;
    case 3:
      SendPrinterCode(PrinterCodes[4]);
      break;
    case 4:
      SendPrinterCode(PrinterCodes[5]);
      break;
    case 13:
      SendLineEnd();
      break;
    case 9:
      Send("        ");
      break;
    case FormFeed:
      SendByte(FormFeed);
      PageTurn();
      break;
    case Tilde:
      // Not on a page without a book line yet, nor in the line before the first section.
      if (static_cast<int>(line) != SectionStarts(1) - 1 && LinesOnPage != 0) {
        SendByte(FormFeed);
        PageTurn();
      }
      break;
    default:
      SendByte(LineDrawing(c));
      break;
  }
}

void PrintText() {
  PausePerPage = false;
  if (!PrinterReady()) {
    ConsoleWrite("\a");
    PressAnyKey("Printer not ready");
    ShowStatusLine();
    return;
  }
  if (AskHowToPrint()) {
    PrintSpan();
  } else {
    // Nothing was sent: a device held open by the readiness test is let go.
    EndPrintJob();
  }
}

}  // namespace tome
