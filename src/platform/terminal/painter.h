// What the terminal shows, cell by cell as the eye sees it, so that a present
// sends only the cells that look different, and the writer that sends them.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/terminal/palette.h"
#include "platform/terminal/recent_answers.h"
#include "platform/terminal/screen_writer.h"
#include "platform/terminal/sequences.h"
#include "platform/terminal/terminfo_strings.h"
#include "platform/text_screen.h"

namespace tome {

class Painter {
 public:
  explicit Painter(TerminfoStrings strings);

  const TerminfoStrings& strings() const { return writer_.strings(); }

  // The terminal has this size and shows something unknown; the next paint
  // starts from a cleared screen.
  void Forget(int columns, int lines);
  // Back from another program: the alternate screen again, and nothing known
  // of the terminal's pen, cursor or scrolling region.
  void Resume();
  // Draws the cells of the screen that look different and places the cursor.
  void Paint(const ScreenContents& screen, const TextCursor& cursor, Palette palette);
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
  // One row of the terminal: the reader's scrolls move it whole, a scroll that
  // only reuses what the terminal shows moves `shown` alone.
  struct Row {
    std::vector<Cell> sources;  // the cells `target` was made from
    std::vector<Shown> target;  // what the cells should show
    std::vector<Shown> shown;   // what the terminal shows, or UnknownCell
    // `target` is made from `sources` in the current looks, and shown.
    bool settled = false;
    std::vector<uint32_t> links = {};  // each cell's hyperlink, from the screen's
  };
  // A scroll the reader asked for, sent with the next paint.
  struct PendingScroll {
    int top;
    int bottom;
    bool insertAtTop;
  };
  // How an attribute shows a glyph and a blank.
  struct AttributeLook {
    bool invisible = false;
    std::array<Pen, 2> pens;  // of a glyph, and of a blank, chosen without a branch
  };
  // How the unchanged cells before a change are written again on the way to it.
  enum class Rewrite { None, InPen, InPenOfChange };

  void UseLooks(Palette palette, bool blinking);
  Shown ShownOf(Cell cell) const;
  // Takes a row's cells from the screen; whether the row needs painting.
  bool TakeSources(int row, const ScreenContents& screen);
  // Takes the hyperlinks of a row's cells that still hold; whether they changed.
  bool TakeLinks(int row, const ScreenContents& screen);
  void ClearFirst();
  void PaintChangedRows(const ScreenContents& screen);
  void PaintAroundScrolls(const ScreenContents& screen);
  bool FirstChangeIsInPen(const std::vector<bool>& stale) const;
  void SendScrolls(const ScreenContents& screen);
  // Scrolls the terminal's rows, and what they show with them; with
  // `records`, also what they were made from, as when the screen scrolled too.
  // Where the terminal cannot, what the rows show becomes unknown.
  void Shift(int top, int bottom, int count, bool insertAtTop, bool records,
             const ScreenContents& screen);
  void MoveShiftedRows(std::vector<bool>& stale, const ScreenContents& screen);
  void PaintRows(const std::vector<int>& rows);
  std::optional<Pen> PenToDefer(const std::vector<int>& rows) const;
  // Paints the row's cells that differ; with `deferred`, only those not in that
  // glyph pen, or in the deferred pass only those. Whether it left any that differ.
  bool PaintRow(int row, const Pen* deferred = nullptr, bool deferredPass = false);
  Rewrite ChooseRewrite(int row, int from, int to) const;
  void RewriteUnchanged(int row, int from, int to);
  std::optional<Shown> ScrollingPen(int row, const ScreenContents& screen) const;
  Shown CommonestBlank() const;
  // Where a row's margin starts: past the kept columns, or at the left below the kept rows.
  int MarginStart(int row) const { return row < lines_ ? columns_ : 0; }
  // Blanks the margins that the terminal may show something else in.
  void PaintMargins();

  ScreenWriter writer_;
  // The terminal's size, and the part of it that is kept cell by cell: the
  // screen's columns and one beyond them (what lies right of the screen is
  // blank, and erased from there), and the rows the screen can have. Past
  // them, each terminal row's margin is only known to be blank or not, so a
  // huge terminal costs no more memory than a large one.
  int terminalColumns_ = 0;
  int terminalLines_ = 0;
  int columns_ = 0;
  int lines_ = 0;
  std::vector<char> marginBlank_;  // of each terminal row
  bool cleared_ = false;
  // Each attribute's look in the palette and blink setting of the last paint.
  std::array<AttributeLook, 256> looks_{};
  std::array<char32_t, 256> glyphs_{};  // of each code page 437 byte
  std::optional<std::pair<Palette, bool>> looksFor_;
  std::vector<Row> rows_;     // lines_ rows of columns_ cells
  std::vector<char> writes_;  // PaintRow's cells to write, kept for their room
  std::vector<PendingScroll> scrolls_;
  // The bytes of changes between two pens, which PenToDefer weighs every paint.
  mutable RecentAnswers<std::pair<Pen, Pen>, std::size_t, 8> penChanges_;
};

}  // namespace tome
