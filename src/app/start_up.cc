/*
 * Answers the command line, brings the reader to its first screen and closes it down.
 * AnswerCommandLine comes first and needs no machine; when it returns nothing and the book is
 * loaded, ProgramEntry runs StartReader, CommandLoop and ShutDown in turn. StartReader fills the
 * state that the page, menu and search code share, so colours, line count and margin are set
 * before anything of the book is drawn.
 */
#include "app/start_up.h"

#include <string_view>

#include "app/colours.h"
#include "app/command_loop.h"
#include "app/file_view.h"
#include "book/book_image.h"
#include "book/kept_place.h"
#include "book/line_access.h"
#include "book/links.h"
#include "book/page.h"
#include "book/status_rows.h"
#include "book/view_state.h"
#include "input/keys.h"
#include "input/line_editor.h"
#include "menu/contents_menu.h"
#include "menu/menu_table.h"
#include "output/printing.h"
#include "output/send_to_file.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "programs/help_screen.h"
#include "programs/program_runner.h"
#include "programs/swap.h"
#include "screen/adapter.h"
#include "screen/attributes.h"
#include "screen/cursor.h"
#include "screen/fills.h"
#include "screen/redraw.h"
#include "search/text_search.h"

namespace tome {

namespace {

// The range 0 to 18 is written out here, while the message in AnswerCommandLine works it out from
// ColourSchemeCount; a change of that count has to be made here by hand.
constexpr std::string_view Usage =
    "Usage: tome [SCHEME]\n"
    "       tome FILE\n"
    "       COMMAND | tome [SCHEME]\n"
    "Shows the book that this reader carries, full screen in the terminal; or\n"
    "shows FILE, or the text on standard input, at once, writing nothing.\n"
    "\n"
    "  SCHEME     start in colour scheme SCHEME, 0 to 18, instead of the book's own;\n"
    "             a number is always a scheme (write ./5 for a file named 5)\n"
    "  FILE       show FILE: Markdown (.md), HTML (.html) or EPUB (.epub) as a book\n"
    "             with sections and a contents menu, any other file as text; tomec,\n"
    "             beside this reader or else along PATH, makes the book in memory,\n"
    "             and its messages and exit code 1 tell when FILE cannot make one\n"
    "  -          show the text on standard input, as when it is a pipe or a file\n"
    "             and no parameter or only SCHEME is given; the keys come from\n"
    "             the terminal (/dev/tty); standard output must be a terminal\n"
    "  --help     print this text\n"
    "  --version  print the reader's version\n"
    "\n"
    "In text, backspace overstrikes (as man writes them) show bold and underlined,\n"
    "ANSI colours (git log --color, ls --color) in the nearest PC colours, other\n"
    "control bytes as ^X or <XX>, and lines are folded at 80 columns.\n"
    "\n"
    "Environment:\n"
    "  NO_COLOR      when not empty: a monochrome display\n"
    "  TOME_ADAPTER  the PC display to show: vga (the default), ega, cga or mda\n"
    "  TERM          the terminal's type, whose terminfo description is used\n"
    "  TOME_PRINTER  where P prints: a device or file, or |command args\n"
    "  TOME_TEXT     dos: T writes code page 437 with CR LF, not UTF-8 with LF\n"
    "  PATH          searched for the book's programs and for HELP.DOC\n"
    "  TMPDIR        the swap file's folder while a program runs (default /tmp)\n"
    "  HOME          what ~/ at the start of a file name stands for\n"
    "  XDG_STATE_HOME  where the reading place is kept (default ~/.local/state)\n"
    "  TOME_STATE    off: keep no reading place between runs\n"
    "  TOME_HYPERLINKS  auto, always or never: outside links as terminal hyperlinks\n"
    "\n"
    "The keys are on the help screen (H); the manual is tome(1).\n";

// Counts bytes of the parameter before escaping: 80 control characters still come out as 320, plus
// the dots.
constexpr std::size_t MaxShownParam = 80;

// A parameter as a message may show it: one line, control characters as \xNN,
// cut where it would make the line long.
std::string Shown(std::string_view param) {
  std::size_t keep = param.size();
  if (keep > MaxShownParam) {
    // param[keep] is the first byte left out; while it is a continuation byte (10xxxxxx) the cut
    // lies inside a character. With a three-byte character at bytes 79 to 81, keep goes from 80 to
    // 79 and the whole character is dropped.
    keep = MaxShownParam;
    // Not within a UTF-8 character.
    while (keep > 0 && (static_cast<uint8_t>(param[keep]) & 0xC0) == 0x80) --keep;
  }
  std::string shown;
  for (char ch : param.substr(0, keep)) {
    // char may be signed: without the cast, bytes from 0x80 up would be negative, count as control
    // characters and index Hex below its start.
    uint8_t byte = static_cast<uint8_t>(ch);
    if (byte < 0x20 || byte == 0x7F) {
      constexpr char Hex[] = "0123456789abcdef";
      // The high half of the byte comes first, so an escape character, 0x1B, is shown as \x1b.
      shown += {'\\', 'x', Hex[byte >> 4], Hex[byte & 15]};
    } else {
      shown += ch;
    }
  }
  if (keep < param.size()) shown += "...";
  return shown;
}

}  // namespace

std::optional<CommandLineAnswer> AnswerCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) return std::nullopt;
  // Only the first parameter is looked at, so --help and --version are answered even when others
  // follow.
  if (args[0] == "--help") return CommandLineAnswer{0, std::string(Usage), {}};
  if (args[0] == "--version") return CommandLineAnswer{0, "tome " TOME_VERSION "\n", {}};
  if (args.size() > 1 || ColourOption(args[0]) || IsDocumentName(args[0])) return std::nullopt;
  // "-1" is a number, out of range; "-x" an option nobody knows.
  if (args[0].size() > 1 && args[0][0] == '-' && (args[0][1] < '0' || args[0][1] > '9')) {
    return CommandLineAnswer{
        2, {}, "tome: unknown option \"" + Shown(args[0]) + "\" (tome --help tells more)\n"};
  }
  // What gets here is, for instance, 99 or -1: a number by its shape, so no document name, but
  // outside the schemes.
  return CommandLineAnswer{
      2,
      {},
      "tome: \"" + Shown(args[0]) + "\" is not a colour scheme. Valid colours 0.." +
          std::to_string(ColourSchemeCount - 1) + " (tome --help tells more)\n"};
}

void ProgramEntry() {
  RunReader();
  EndProcess(0);
}

void RunReader() {
  StartReader();
  CommandLoop();
  // Reached when Q ends the loop; QuitQuestion does its own shutting down.
  ShutDown();
}

void BindSwapHooks() {
  PrepareSwapHook = PrepareSwap;
  ExecSwappedHook = ExecSwapped;
  ReleaseSwapHook = ReleaseSwap;
  EmsAllowed = true;
}

void StartReader() {
  // Taken before the steps below, which may set ConsoleAttr for their own writing.
  StartAttr = ConsoleAttr;
  InitScreen();
  InitSearch();
  InitOutput();
  InitSendToFile();
  InitLinks();
  InsertMode = true;
  SavedTopLine = 0;
  TakeKeptPlace();
  SelectFirstStore();
  InitColours();
  LineCount = HeaderLineCount();
  ColumnOffset = 0;
  SetNormalAttr();
  if (IsColourDisplay()) {
    // The high four bits are the background: 0x30 is black on cyan. Without colour, found text is
    // black on light grey and the prompt bright white on black.
    FoundAttr = 0x30;
    ChoosePromptAttr();
  } else {
    FoundAttr = 0x70;
    PromptAttr = 0x0F;
  }
  MarkAttr = 0x70;
  // A mark with the background of normal text would not stand out. NormalAttr 0x70 makes it 0x07,
  // while 0x1F leaves it at 0x70. The colours must have been chosen by now for this to compare the
  // right value.
  if ((MarkAttr & 0xF0) == (NormalAttr & 0xF0)) MarkAttr = 0x07;
  FindHelpFile();
  FillArea(1, 1, 80, ScreenRows, 7, 0, ' ');
  CursorOff();
  // Lines and menu entries count from 1; section 0, set below, stands before the first section.
  TopLine = 1;
  MenuEntry = 1;
  MarkOn = MarkFollows = false;
  CurrentSection = 0;
  // Append adds to what is there, so the string is emptied first; a left margin of 3 then gives
  // three blanks.
  MarginString.Clear();
  MarginString.Append(' ', LeftMargin());
  PrepareMenu();
  // Set only now that the lines, colours and menu which a redraw needs are in place.
  RedrawScreen = RedrawPageView;
  // A menu of one entry offers no choice, so such a book opens at its page, by the same test as in
  // MenuWhenThereIsOne.
  if (MenuEntryCount() >= 2) {
    RunMenu();
  } else {
    RedrawPageView();
  }
}

}  // namespace tome
