#include "programs/help_screen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "book/page.h"
#include "book/status_rows.h"
#include "input/keys.h"
#include "input/prompts.h"
#include "platform/dos_services.h"
#include "platform/line_reader.h"
#include "platform/program_files.h"
#include "screen/adapter.h"
#include "screen/direct_write.h"
#include "screen/fills.h"
#include "screen/frames.h"
#include "screen/redraw.h"

namespace tome {

namespace {

constexpr std::string_view NotFound = "Cannot find HELP.DOC";
constexpr uint8_t LabelFore = 14;
// Columns 2..79, inside the frame.
constexpr std::size_t InnerWidth = 78;

void ShowHelpLine(int row, std::string_view line, uint8_t fore, uint8_t back) {
  std::size_t colon = line.find(':');
  std::size_t labelLength = colon == std::string_view::npos ? 0 : colon + 1;
  // What would pass the frame is not drawn.
  line = line.substr(0, InnerWidth);
  labelLength = std::min(labelLength, line.size());
  if (labelLength > 0) PutString(2, row, MakeAttr(LabelFore, back), line.substr(0, labelLength));
  PutString(2 + static_cast<int>(labelLength), row, MakeAttr(fore, back), line.substr(labelLength));
}

// The box with as many lines of the file as fit; the file is read from its start.
void DrawHelpBox() {
  uint8_t fore, back;
  BoxColours(fore, back);
  FillArea(1, 1, 80, ScreenRows, fore, back, ' ');
  DrawFrame(1, 1, 80, ScreenRows, fore, back, 1);
  WriteCentred(1, 80, 1, MakeAttr(LabelFore, back), " Help ");
  LineReader file;
  if (file.Open(std::string(HelpPath.View()))) {
    String255 line;
    for (int n = 0; n <= ScreenRows - 5 && file.ReadLine(line) == LineReader::Read::Line;) {
      ++n;
      ShowHelpLine(n + 2, line, fore, back);
    }
  }
  WriteCentred(1, 80, ScreenRows, MakeAttr(LabelFore, back), " Press any key ");
}

}  // namespace

void FindHelpFile() {
  HelpFound = false;
  HelpPath.Clear();
  std::vector<std::string> dirs = CurrentThenPath();
  // An installed reader finds its help in the share folder beside its bin folder.
  std::string own = ProgramFolder();
  if (!own.empty()) dirs.push_back(own + "/../share/tome");
  for (const std::string& dir : dirs) {
    std::string candidate = dir + "/HELP.DOC";
    // What would not open when shown (a FIFO, a planted link) is passed over.
    if (LineReader probe; !probe.Open(candidate)) continue;
    std::string full = FullPath(candidate);
    // A path longer than the field holds could not be opened again.
    if (full.size() > String80::MaxLength()) continue;
    HelpFound = true;
    HelpPath = String80(full);
    return;
  }
}

bool BoxColours(uint8_t& fore, uint8_t& back) {
  if (IsColourDisplay()) {
    fore = 15;
    back = 1;
    return true;
  }
  fore = 7;
  back = 0;
  return false;
}

void ShowHelp() {
  LineReader probe;
  if (!HelpFound || !probe.Open(std::string(HelpPath.View()))) {
    PressAnyKey(NotFound);
    return;
  }
  probe.Close();
  {
    ScreenRedrawScope redraw(DrawHelpBox);
    DrawHelpBox();
    ChoiceKey = GetKey();
  }
  ShowStatusLine();
  ShowPage();
}

}  // namespace tome
