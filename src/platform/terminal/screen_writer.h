// The bytes that go to the terminal during a session, gathered for one write:
// what the terminal's cursor, pen and cursor style are known to be, and the
// operations that change them by the shortest means its terminfo offers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/terminal/recent_answers.h"
#include "platform/terminal/sequences.h"
#include "platform/terminal/terminfo_strings.h"

namespace tome {

class ScreenWriter {
 public:
  explicit ScreenWriter(TerminfoStrings strings);

  const TerminfoStrings& strings() const { return t_; }

  // A terminal of this size whose cursor is somewhere unknown.
  void SetSize(int columns, int lines);
  // After another program had the terminal: nothing about it is known.
  void ForgetEverything();

  // The last cell of a terminal that wraps at once (am without xenl) would
  // scroll the screen, so it is never written.
  bool CanWrite(int row, int col) const {
    return !(t_.autoMargins && !t_.lateWrap && row == lines_ - 1 && col == columns_ - 1);
  }
  // Writes the cell with the cheapest move and pen change before it.
  void WriteCell(int row, int col, const Shown& cell);
  // Writes the cells from (row, col) on, along the row.
  void WriteCells(int row, int col, std::span<const Shown> cells);
  // Whether the pen as it is shows the cell.
  bool PenShows(const Shown& cell) const;
  // The pen that SetPenToDraw would set for the cell.
  Pen PenFor(const Shown& cell) const;
  std::size_t MoveCost(int row, int col) const;
  // Bytes that no move of the cursor comes under, to weigh short gaps by
  // without asking for the move.
  std::size_t ShortestMove() const { return shortestMove_; }

  // Whether erasing can leave cells with this background: with bce any, else
  // only the terminal's default.
  bool CanErase(int background) const;
  // Erases from (row, col) to the end of the line, leaving `blank`.
  void EraseToEndOfLine(int row, int col, const Shown& blank);
  // Erases the whole screen to `blank`, the cursor at the top left.
  void ClearScreen(const Shown& blank);
  // Sets the pen that draws the cell; erasing and scrolling then leave blanks
  // in its background.
  void SetPenFor(const Shown& cell);
  // Sets the pen that WriteCell would choose for the cell.
  void SetPenToDraw(const Shown& cell);
  // What erased cells now show; nullopt when it is not known.
  std::optional<Shown> Erased() const;
  // Moves rows top..bottom (0-based) `count` rows up, or down when insertAtTop,
  // through insert and delete line or a scrolling region, whichever is shorter.
  // False if the terminal has neither.
  bool ScrollRows(int top, int bottom, int count, bool insertAtTop);
  // What ScrollRows would send; nullopt if it cannot.
  std::optional<std::size_t> ScrollCost(int top, int bottom, int count, bool insertAtTop) const;

  void ShowCursor(bool visible);
  void SetCursorStyle(int style);
  // Moves the cursor to where it rests between frames.
  void PlaceCursor(int row, int col);

  // Puts the pen and the cursor back as the terminal had them.
  void RestoreDefaults(int defaultCursorStyle);
  // The address a cell's link number stands for, from now on.
  void NoteLinkAddress(uint32_t link, std::string_view address);
  void Append(const std::string& bytes) { out_ += bytes; }
  // The bytes gathered since the last call.
  std::string Take();

 private:
  struct Scrolling {
    std::string bytes;
    CursorState after;
    std::optional<Margins> region;  // as the bytes leave it
  };
  // Everything that the bytes of a scroll depend on.
  struct ScrollQuestion {
    int top, bottom, count;
    bool insertAtTop;
    CursorState cursor;
    std::optional<Margins> region;
    bool regionUnsure;
    std::optional<Margins> lastScrolled;
    int lines;
    friend bool operator==(const ScrollQuestion&, const ScrollQuestion&) = default;
  };
  // Everything that CursorMove's answer depends on, `from` as it counts: the
  // cursor, the place and the region, in as few bytes as a table may keep.
  struct MoveQuestion {
    uint16_t fromRow, fromCol, row, col, top, bottom;
    uint8_t flags;  // KnownFrom, WaitingToWrap, InRegion
    static constexpr uint8_t KnownFrom = 1, WaitingToWrap = 2, InRegion = 4;
    friend bool operator==(const MoveQuestion&, const MoveQuestion&) = default;
    std::size_t Hash() const {
      std::uint64_t h = fromRow * 0x9E3779B97F4A7C15u;
      h ^= fromCol * 0xC2B2AE3D27D4EB4Fu;
      h ^= row * 0x165667B19E3779F9u;
      h ^= col * 0x27D4EB2F165667C5u;
      h ^= (static_cast<std::uint64_t>(top) << 16 ^ bottom) * 0x94D049BB133111EBu;
      h ^= flags;
      return static_cast<std::size_t>(h ^ h >> 29);
    }
  };
  // A move as short as moves are, kept in its place in the table.
  struct KeptMove {
    static constexpr std::size_t Capacity = 15;
    uint8_t size;  // beyond Capacity: too long to keep
    char bytes[Capacity];
  };
  // Everything that ChoosePen's answer depends on.
  struct PenQuestion {
    std::optional<Pen> current;
    Pen pen;
    bool blank;  // the cell's glyph is a space
    bool mayReverse;
    friend bool operator==(const PenQuestion&, const PenQuestion&) = default;
  };
  // Whether a region may stay set between scrolls: not where writing the last
  // column of its bottom row would wrap at once and scroll it (am without xenl).
  bool KeepsRegions() const { return !t_.autoMargins || t_.lateWrap; }
  const std::optional<Scrolling>& ScrollBytes(int top, int bottom, int count,
                                              bool insertAtTop) const;
  std::optional<Scrolling> WorkOutScroll(int top, int bottom, int count, bool insertAtTop) const;
  // ChoosePen for the cell from the pen as it is.
  const PenChoice& Choose(const Shown& cell, bool mayReverse) const;
  // CursorMove from where the cursor is.
  std::string_view Move(int row, int col) const;
  // Sets the region to the whole screen where that is not sure.
  void SettleRegion();
  void MoveTo(int row, int col);
  void UsePen(const PenChoice& choice);
  void Advance();
  // Opens the cell's link (OSC 8) or ends the one open, where they differ.
  void UseLink(uint32_t link);

  TerminfoStrings t_;
  std::size_t shortestMove_ = 1;
  int columns_ = 0;
  int lines_ = 0;
  CursorState cursor_;
  std::optional<Pen> pen_;
  std::optional<bool> cursorVisible_;
  std::optional<int> cursorStyle_;
  std::string out_;
  // The link the cells written now lead to; none is left open between frames,
  // nor while erasing or scrolling, which terminals treat each their own way.
  uint32_t link_ = 0;
  std::unordered_map<uint32_t, std::string> linkAddresses_;
  // The scrolling region set, where it is not the whole screen.
  std::optional<Margins> region_;
  std::optional<Margins> lastScrolled_;  // the rows of the last scroll
  // After a new size, what region the terminal has is not known.
  bool regionUnsure_ = false;
  // As many answers as the moves of a frame at 200 x 60 reuse: a larger table
  // only touches more pages at start.
  mutable AnswerTable<MoveQuestion, KeptMove, 512> moves_;
  mutable std::string longMove_;  // a move too long to keep, as Move last made it
  mutable RecentAnswers<ScrollQuestion, std::optional<Scrolling>, 8> scrolls_;
  mutable RecentAnswers<PenQuestion, PenChoice, 16> pens_;
};

}  // namespace tome
