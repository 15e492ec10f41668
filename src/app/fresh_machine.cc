/*
 * Resets the layers one after another, then runs the start-up steps that build on them. It has to
 * finish before the reader is entered, and what a run sets for itself, such as CommandLine, has to
 * be set afterwards, as main does, because the command line is emptied here.
 */
#include "app/fresh_machine.h"

#include "app/start_up.h"
#include "book/line_access.h"
#include "book/status_rows.h"
#include "book/view_state.h"
#include "input/keys.h"
#include "input/line_editor.h"
#include "input/prompts.h"
#include "menu/contents_menu.h"
#include "menu/menu_table.h"
#include "output/output_span.h"
#include "output/printing.h"
#include "output/send_to_file.h"
#include "platform/console.h"
#include "platform/dos_services.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/printer.h"
#include "platform/text_file.h"
#include "platform/text_screen.h"
#include "programs/help_screen.h"
#include "programs/program_lines.h"
#include "programs/program_runner.h"
#include "programs/swap.h"
#include "screen/adapter.h"
#include "screen/attributes.h"
#include "screen/cursor.h"
#include "screen/redraw.h"
#include "screen/windows.h"
#include "search/text_search.h"

namespace tome {

void StartFreshMachine(Backend& backend, std::optional<AdapterAnswers> adapter) {
  MachineInit(backend);
  VideoBiosInit(backend, adapter);
  BlankTextScreen();
  ConsoleInit();
  KeyboardInit();
  DosInit();
  TextFileInit();
  PrinterInit();

  AttributesInit();
  WindowStackInit();
  RedrawInit();
  ViewStateInit();
  LineAccessInit();
  StatusRowsInit();
  KeysInit();
  LineEditorInit();
  PromptsInit();
  ContentsMenuInit();
  MenuTableInit();
  TextSearchInit();
  OutputSpanInit();
  // StartReader calls this again, so it must bear being run twice in one start.
  InitSendToFile();
  PrintingInit();
  HelpScreenInit();
  ProgramLinesInit();
  ProgramRunnerInit();

  // The units' own start-up, in the order the program has always run them.
  ScreenInit();
  WindowsInit();
  DetectDisplay();
  SwapInit();
  // Comes after ProgramRunnerInit, since the hooks filled here belong to the program runner.
  BindSwapHooks();
}

}  // namespace tome
