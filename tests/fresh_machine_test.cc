#include "app/fresh_machine.h"

#include <gtest/gtest.h>

#include <functional>

#include "book/view_state.h"
#include "input/line_editor.h"
#include "menu/contents_menu.h"
#include "output/printing.h"
#include "output/send_to_file.h"
#include "platform/dos_services.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/text_file.h"
#include "programs/program_runner.h"
#include "screen/redraw.h"
#include "screen/windows.h"
#include "search/text_search.h"
#include "support/numbered_book.h"
#include "support/reader_run.h"

namespace tome {
namespace {

// What a run that ended half way (an exception in a test, a fuzz input) leaves
// behind, and how a fresh process has it instead.
struct LeftOver {
  const char* what;
  std::function<void()> leave;
  std::function<bool()> fresh;
};

TEST(FreshMachine, ForgetsWhatAnEarlierRunLeft) {
  const LeftOver cases[] = {
      {"keys",
       [] {
         QueueKey({'x', 0});
       },
       [] { return KeyBuffer.empty(); }},
      {"resize hook", [] { DisplayResizedHook = nullptr; },
       [] { return DisplayResizedHook == FitToDisplay; }},
      {"rows needed", [] { RowsNeeded = 40; }, [] { return RowsNeeded == MinScreenRows; }},
      {"command line", [] { CommandLine = {"3"}; }, [] { return CommandLine.empty(); }},
      {"file result", [] { InOutRes = 5; }, [] { return InOutRes == 0; }},
      {"windows", [] { WindowStack.emplace_back(); }, [] { return WindowStack.empty(); }},
      {"view", [] { TopLine = 50, MarkOn = true; }, [] { return TopLine == 1 && !MarkOn; }},
      {"menu entry", [] { MenuEntry = 3; }, [] { return MenuEntry == 1; }},
      {"insert mode", [] { InsertMode = false; }, [] { return InsertMode; }},
      {"search", [] { FindString = String80("line"); }, [] { return FindString.Empty(); }},
      {"file name", [] { LastFileName = String255("out.txt"); },
       [] { return LastFileName.Empty(); }},
      {"page length", [] { PageLength = 20; }, [] { return PageLength == 66; }},
      {"swap name", [] { SwapName = ShortString<11>("pgswap5.$$$"); },
       [] { return SwapName == "pgswap1.$$$"; }},
  };
  for (const LeftOver& c : cases) {
    {
      ReaderRun earlier(NumberedBook(10));
      c.leave();
    }
    ReaderRun run(NumberedBook(10));
    EXPECT_TRUE(c.fresh()) << c.what;
  }
}

}  // namespace
}  // namespace tome
