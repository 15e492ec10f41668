// What the terminal shows, cell by cell as the eye sees it, so that a present
// sends only the cells that look different, and the writer that sends them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/terminal/colours.h"
#include "platform/terminal/screen_writer.h"
#include "platform/terminal/sequences.h"
#include "platform/terminal/terminfo_strings.h"
#include "platform/text_screen.h"

namespace tome {

class Frame {
 public:
  explicit Frame(TerminfoStrings strings);

  const TerminfoStrings& strings() const { return writer_.strings(); }

  // The terminal has this size and shows something unknown; the next paint
  // starts from a cleared screen.
  void Forget(int columns, int lines);
  // Back from another program: the alternate screen again, and nothing known
  // of the terminal's pen, cursor or scrolling region.
  void Resume();
  // Draws the text screen's cells that look different and places the BIOS cursor.
  void Paint(Palette palette);
  // Moves rows firstRow..lastRow (1-based) by one, as Backend::ScrollRows asks,
  // at the next paint.
  void Scroll(int firstRow, int lastRow, bool insertAtTop);
  // A line of text instead of the screen (more where it does not fit), with the
  // cursor hidden.
  void ShowNotice(std::string_view text, Palette palette);
  void Bell();
  // The pen and the cursor as the terminal had them.
  void RestoreDefaults();
  // The bytes for the terminal since the last call.
  std::string TakeOutput() { return writer_.Take(); }

 private:
  // A scroll the reader asked for, sent with the next paint.
  struct PendingScroll {
    int top;
    int bottom;
    bool insertAtTop;
  };
  // How an attribute shows a glyph and a blank.
  struct AttributeLook {
    bool invisible = false;
    Pen glyphPen;
    Pen blankPen;
  };

  Shown ShownOf(Cell cell) const;
  // Takes a row's cells from the text screen; whether the row needs painting.
  bool TakeSources(int row);
  void ClearFirst();
  void PaintAroundScrolls();
  void SendScrolls();
  // Scrolls the terminal's rows and what the frame knows they show; false if
  // the terminal cannot, and the rows are unknown.
  bool Shift(int top, int bottom, int count, bool insertAtTop);
  void MoveShiftedRows(std::vector<bool>& stale);
  void PaintRow(int row);
  bool RewriteIsShorter(int row, int from, int to);
  std::optional<Shown> ScrollingPen(int row) const;
  Shown CommonestBlank() const;

  ScreenWriter writer_;
  int columns_ = 0;
  int lines_ = 0;
  bool cleared_ = false;
  // Each attribute's look in the palette and blink setting of the last paint.
  std::array<AttributeLook, 256> looks_{};
  std::array<char32_t, 256> glyphs_{};  // of each code page 437 byte
  std::optional<std::pair<Palette, bool>> looksFor_;
  std::vector<std::optional<Shown>> shown_;  // lines_ rows of columns_; nullopt: not known
  std::vector<Shown> target_;                // what the cells should show
  std::vector<Cell> sources_;                // the cells target_ was made from
  // Rows whose target is up to date with sources_ and already shown.
  std::vector<bool> settled_;
  std::vector<PendingScroll> scrolls_;
};

}  // namespace tome
