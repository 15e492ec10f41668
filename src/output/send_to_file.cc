#include "output/send_to_file.h"

#include <string>
#include <string_view>

#include "book/line_access.h"
#include "book/page.h"
#include "book/status_rows.h"
#include "book/view_state.h"
#include "input/keys.h"
#include "input/line_editor.h"
#include "input/prompts.h"
#include "output/output_span.h"
#include "output/range_choice.h"
#include "platform/keyboard.h"
#include "platform/text_file.h"
#include "platform/text_screen.h"
#include "screen/adapter.h"
#include "screen/attributes.h"
#include "screen/cursor.h"
#include "screen/direct_write.h"

namespace tome {

namespace {

constexpr std::string_view OverwriteQuestion = " File already exists, Overwrite? (Y/N) Y ";

// Asks whether an existing file may be overwritten.
bool MayOverwrite() {
  CursorOn();
  CursorTo(1, static_cast<uint8_t>(ScreenRows));
  ShowStatusLine();
  uint8_t key = AskChoice(OverwriteQuestion, "\r\x1bNY");
  SetNormalAttr();
  ShowStatusLine();
  return key != Esc && key != 'N';
}

// The style codes as angle brackets, a form feed as a blank, no conditional page break.
std::string Translated(std::string_view text) {
  std::string out;
  for (char ch : text) {
    uint8_t c = static_cast<uint8_t>(ch);
    if (c == Tilde) continue;
    if (c == 3 || c == 6 || c == 16) {
      c = '<';
    } else if (c == 4 || c == 5 || c == 17) {
      c = '>';
    } else if (c == FormFeed) {
      c = ' ';
    }
    out.push_back(static_cast<char>(c));
  }
  return out;
}

// Both bytes are written whatever becomes of the first; whether both went.
bool WriteLineEnd(TextFile& f) {
  bool sent = WriteBytes(f, "\r");
  return WriteBytes(f, "\n") && sent;
}

// Each output line into the file; a line whose text failed still gets its end.
class FileSink final : public LineSink {
 public:
  explicit FileSink(TextFile& f) : f_(f) {}
  LineOutcome Line(unsigned, std::string_view text) override {
    bool written = WriteBytes(f_, Translated(text));
    IOResult();
    bool ended = WriteLineEnd(f_);
    IOResult();
    if (f_.givenUp) return LineOutcome::GivenUp;
    return written && ended ? LineOutcome::Written : LineOutcome::Failed;
  }

 private:
  TextFile& f_;
};

// The result is read once more after Close, so that an error in closing does not surface at the
// next CheckIO.
void ReportWriteError(TextFile& f) {
  PressAnyKey("File write error");
  Close(f);
  IOResult();
  ShowStatusLine();
}

// Keys that come while the file waits for a slow pipe or device: Esc gives
// the file up, as between lines; any other key is dropped.
bool EscWhileWaiting() {
  while (KeyWaiting()) {
    if (GetKey() == Esc && !ExtendedKey) return true;
  }
  return false;
}

// Esc: a file this command made goes; one that was there stays, cut short,
// and says so; a device or pipe gets no more.
void StopOnEsc(TextFile& f) {
  f.givenUp = true;
  Close(f);
  Erase(f);
  IOResult();
  if (!f.created && f.truncated) PressAnyKey(f.name + " was cut short");
  ShowStatusLine();
  ShowPage();
}

}  // namespace

void CheckIO() {
  IOFailed = IOResult() != 0;
}

void SendToFile() {
  ChooseRange();
  if (PromptKey == Esc) return;
  String255 typed = AskLine("Filename to send to: ", LastFileName, String255::MaxLength());
  if (PromptKey == Esc) {
    ShowStatusLine();
    return;
  }
  LastFileName = typed;
  std::string name(LastFileName.View());
  // An empty name names no file: the command ends as after Esc.
  if (name.empty()) return;
  if (OpensForReading(name) && !MayOverwrite()) return;

  TextFile f;
  f.giveUp = EscWhileWaiting;
  Rewrite(f, name);
  CheckIO();
  if (IOFailed) {
    std::string message = "Cannot create " + name;
    PressAnyKey(message);
    ShowStatusLine();
    return;
  }
  String255 shown(" . . . sending text to ");
  shown.Append(UpCaseStr(name).View());
  shown.Append(" ");
  PutString(1, ScreenRows, PromptAttr, shown.View().substr(0, ScreenColumns));

  for (int i = 0; i < 2; ++i) {
    bool ended = WriteLineEnd(f);
    IOResult();
    if (!ended) {
      ReportWriteError(f);
      return;
    }
  }
  FileSink sink(f);
  SpanEnd end = WalkSpan(sink, EscLook::AfterEachOutputLine);
  if (end == SpanEnd::Cancelled) {
    StopOnEsc(f);
    return;
  }
  if (end == SpanEnd::Failed) {
    ReportWriteError(f);
    return;
  }
  // The last buffer goes out only now; a full disk shows here first.
  Close(f);
  CheckIO();
  if (f.givenUp) {
    StopOnEsc(f);
    return;
  }
  if (IOFailed) PressAnyKey("File write error");
  ShowStatusLine();
}

void InitSendToFile() {
  LastFileName.Clear();
  IOFailed = false;
}

}  // namespace tome
