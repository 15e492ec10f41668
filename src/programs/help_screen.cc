#include "programs/help_screen.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "book/bound_book.h"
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
// In the right end of the frame's edges, while lines lie above or below the box.
constexpr std::string_view MoreAbove = " \x18 more ";
constexpr std::string_view MoreBelow = " \x19 more ";
constexpr int MoreColumn = 70;

// The lines of a help text, each cut to 255 characters as it was read.
class HelpLines {
 public:
  void Add(std::string_view line) {
    text_ += line;
    ends_.push_back(static_cast<uint32_t>(text_.size()));
  }
  int Count() const { return static_cast<int>(ends_.size()); }
  // 0-based.
  std::string_view Line(int i) const {
    std::size_t begin = i == 0 ? 0 : ends_[static_cast<std::size_t>(i) - 1];
    return std::string_view(text_).substr(begin, ends_[static_cast<std::size_t>(i)] - begin);
  }

 private:
  std::string text_;
  std::vector<uint32_t> ends_;
};

// What the box shows while it is up: the text, and which of its lines (from
// 0) stands on the box's first row.
const HelpLines* shown = nullptr;
int firstShown = 0;

int BoxLines() {
  return std::max(ScreenRows - 4, 0);
}
// The first line shown when the box shows the text's end; 0 when it all fits.
int LastFirstShown() {
  return BoxLines() > 0 ? std::max(shown->Count() - BoxLines(), 0) : 0;
}

bool searchPending = false;

void SearchHelpFile() {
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
  HelpFound = CarriedHelp.has_value();
}

// HELP.DOC where the search found one, else the text the reader carries;
// false when there is none to show.
bool ReadHelp(HelpLines& lines) {
  if (searchPending) {
    searchPending = false;
    SearchHelpFile();
  }
  if (!HelpFound) return false;
  LineReader text;
  if (!HelpPath.Empty()) {
    if (!text.Open(std::string(HelpPath.View()))) return false;
  } else if (CarriedHelp) {
    text.OpenText(*CarriedHelp);
  } else {
    return false;
  }
  // A read that fails ends the text there.
  for (String255 line; text.ReadLine(line) == LineReader::Read::Line;) lines.Add(line.View());
  return true;
}

void ShowHelpLine(int row, std::string_view line, uint8_t fore, uint8_t back) {
  std::size_t colon = line.find(':');
  std::size_t labelLength = colon == std::string_view::npos ? 0 : colon + 1;
  // What would pass the frame is not drawn.
  line = line.substr(0, InnerWidth);
  labelLength = std::min(labelLength, line.size());
  if (labelLength > 0) PutString(2, row, MakeAttr(LabelFore, back), line.substr(0, labelLength));
  PutString(2 + static_cast<int>(labelLength), row, MakeAttr(fore, back), line.substr(labelLength));
}

// The box with as many lines of the text as fit, from firstShown.
void DrawHelpBox() {
  uint8_t fore, back;
  BoxColours(fore, back);
  FillArea(1, 1, 80, ScreenRows, fore, back, ' ');
  DrawFrame(1, 1, 80, ScreenRows, fore, back, 1);
  WriteCentred(1, 80, 1, MakeAttr(LabelFore, back), " Help ");
  // The display may have grown since the last key.
  firstShown = std::clamp(firstShown, 0, LastFirstShown());
  for (int n = 1; n <= BoxLines() && firstShown + n <= shown->Count(); ++n) {
    ShowHelpLine(n + 2, shown->Line(firstShown + n - 1), fore, back);
  }
  WriteCentred(1, 80, ScreenRows, MakeAttr(LabelFore, back), " Press any key ");
  if (firstShown > 0) PutString(MoreColumn, 1, MakeAttr(LabelFore, back), MoreAbove);
  if (firstShown < LastFirstShown()) {
    PutString(MoreColumn, ScreenRows, MakeAttr(LabelFore, back), MoreBelow);
  }
}

// Shows the box until a key that does not scroll it; a text that fits does
// not scroll, so any key ends it.
void ScrollUntilOtherKey() {
  for (;;) {
    DrawHelpBox();
    ChoiceKey = GetKey();
    if (LastFirstShown() == 0 || !ExtendedKey) return;
    switch (ChoiceKey) {
      case scan::Up:
        --firstShown;
        break;
      case scan::Down:
        ++firstShown;
        break;
      case scan::PgUp:
        firstShown -= BoxLines();
        break;
      case scan::PgDn:
        firstShown += BoxLines();
        break;
      case scan::Home:
        firstShown = 0;
        break;
      case scan::End:
        firstShown = LastFirstShown();
        break;
      default:
        return;
    }
  }
}

}  // namespace

void FindHelpFile() {
  // A reader with help of its own shows F1 whatever the folders hold: it looks
  // for HELP.DOC when asked for help, not before its first frame.
  searchPending = CarriedHelp.has_value();
  if (searchPending) {
    HelpFound = true;
    HelpPath.Clear();
    return;
  }
  SearchHelpFile();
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
  HelpLines lines;
  if (!ReadHelp(lines)) {
    PressAnyKey(NotFound);
    return;
  }
  {
    ScreenRedrawScope redraw(DrawHelpBox);
    shown = &lines;
    firstShown = 0;
    ScrollUntilOtherKey();
    shown = nullptr;
  }
  ShowStatusLine();
  ShowPage();
}

void HelpScreenInit() {
  HelpPath.Clear();
  shown = nullptr;
  firstShown = 0;
  searchPending = false;
}

}  // namespace tome
