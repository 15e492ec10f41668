#include "platform/terminal/sequences.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace tome {

namespace {

constexpr std::string_view Csi = "\x1b[";  // control sequence introducer, which SGR starts with

// Further than this, a counted move is shorter than repeating a one-step move.
constexpr int MaxRepeats = 8;

// The expansions of one capability of one parameter, by the parameter, each
// made when first asked for: a frame weighs thousands of moves, each made of
// the same few column, row and counted moves, and sets the same few colours.
class Expansions {
 public:
  const std::string& Get(const std::string& capability, int n) {
    if (capability != capability_) {
      capability_ = capability;
      answers_.clear();
    }
    if (n < 0 || n >= Kept) return scratch_ = Expand(capability, n);
    std::size_t at = static_cast<std::size_t>(n);
    if (answers_.size() <= at) answers_.resize(at + 1);
    std::optional<std::string>& answer = answers_[at];
    if (!answer) answer = Expand(capability, n);
    return *answer;
  }

 private:
  static constexpr int Kept = 1024;
  std::string capability_;
  std::vector<std::optional<std::string>> answers_;
  std::string scratch_;
};

Expansions columnAddresses, rowAddresses, rightsBy, leftsBy, downsBy, upsBy;
Expansions foregrounds, backgrounds;

// The shortest way along one line or one column from `from` to `to`: `one`
// repeated, `by` counted or `toPlace`, the absolute move there already
// expanded; nullopt if the terminal has none.
std::optional<std::string> ShortestMove(int from, int to, const std::string& forwardOne,
                                        const std::string& backOne, const std::string& forwardBy,
                                        const std::string& backBy, Expansions& forwards,
                                        Expansions& backs, const std::string& toPlace) {
  if (from == to) return "";
  int n = std::abs(to - from);
  const std::string& one = to > from ? forwardOne : backOne;
  const std::string& counted = to > from ? forwards.Get(forwardBy, n) : backs.Get(backBy, n);
  // Sizes first: most candidates lose, and need not be made.
  std::size_t repeated = !one.empty() && n <= MaxRepeats ? one.size() * n : SIZE_MAX;
  std::size_t best = repeated;
  if (!counted.empty() && counted.size() < best) best = counted.size();
  if (!toPlace.empty() && toPlace.size() < best) best = toPlace.size();
  if (best == SIZE_MAX) return std::nullopt;
  if (best == repeated) {
    std::string moves;
    moves.reserve(repeated);
    for (int i = 0; i < n; ++i) moves += one;
    return moves;
  }
  return best == counted.size() && !counted.empty() ? counted : toPlace;
}

std::optional<std::string> AlongRow(const TerminfoStrings& t, int from, int to,
                                    const std::string& toColumn) {
  return ShortestMove(from, to, t.right, t.left, t.rightBy, t.leftBy, rightsBy, leftsBy, toColumn);
}

std::optional<std::string> AlongColumn(const TerminfoStrings& t, int from, int to,
                                       const std::string& toRow) {
  return ShortestMove(from, to, t.down, t.up, t.downBy, t.upBy, downsBy, upsBy, toRow);
}

bool IsSgrParameter(char c) {
  return (c >= '0' && c <= '9') || c == ';';
}

// Where the parameters of a CSI sequence that starts at `from` end.
std::size_t ParametersEnd(std::string_view s, std::size_t from) {
  while (from < s.size() && IsSgrParameter(s[from])) ++from;
  return from;
}

// Appends one SGR piece; when `out` ends with an SGR and the piece starts with
// one, the two become one sequence ("\e[38;5;16m" and "\e[48;5;145m" make
// "\e[38;5;16;48;5;145m"). Parameters apply in order, so nothing changes meaning.
void AppendSgr(std::string& out, const std::string& piece) {
  std::size_t open = out.rfind(Csi);
  bool outEndsWithSgr = !out.empty() && out.back() == 'm' && open != std::string::npos &&
                        ParametersEnd(out, open + 2) == out.size() - 1;
  std::size_t pieceEnd = ParametersEnd(piece, 2);
  bool pieceStartsWithSgr =
      piece.starts_with(Csi) && pieceEnd < piece.size() && piece[pieceEnd] == 'm';
  if (!outEndsWithSgr || !pieceStartsWithSgr) {
    out += piece;
    return;
  }
  out.pop_back();
  // An empty parameter list means 0, which must stay said once joined.
  if (out.size() == open + 2) out += '0';
  out += ';';
  if (pieceEnd == 2) out += '0';
  out.append(piece, 2);
}

// The sequences that set a pen's two colours, for the ways to it.
struct Colours {
  const std::string* foreground;
  const std::string* background;
};

// The attributes `to` has and `from` lacks, then the colours that differ.
void AppendAttributesAndColours(const TerminfoStrings& t, const Pen& from, const Pen& to,
                                const Colours& colours, std::string& out) {
  if (to.bold && !from.bold) AppendSgr(out, t.bold);
  if (to.blink && !from.blink) AppendSgr(out, t.blink);
  if (to.underline && !from.underline) AppendSgr(out, t.underline);
  if (to.reverse && !from.reverse) AppendSgr(out, t.reverse);
  if (to.foreground != from.foreground) AppendSgr(out, *colours.foreground);
  if (to.background != from.background) AppendSgr(out, *colours.background);
}

// The change without a reset, if the terminal can turn off what `to` lacks;
// there is no sequence back to a default colour short of a reset.
std::optional<std::string> ChangeInPlace(const TerminfoStrings& t, const Pen& from, const Pen& to,
                                         const Colours& colours) {
  if ((from.bold && !to.bold) || (from.blink && !to.blink)) return std::nullopt;
  if ((from.foreground != to.foreground && to.foreground == DefaultColour) ||
      (from.background != to.background && to.background == DefaultColour)) {
    return std::nullopt;
  }
  std::string out;
  if (from.underline && !to.underline) {
    if (t.underlineOff.empty()) return std::nullopt;
    AppendSgr(out, t.underlineOff);
  }
  if (from.reverse && !to.reverse) {
    if (t.reverseOff.empty()) return std::nullopt;
    AppendSgr(out, t.reverseOff);
  }
  AppendAttributesAndColours(t, from, to, colours, out);
  return out;
}

}  // namespace

std::string CursorMove(const TerminfoStrings& t, const CursorState& from, int row, int col,
                       const std::optional<Margins>& margins) {
  if (from.known && !from.wrapPending && from.row == row && from.col == col) return "";
  std::string best =
      row == 0 && col == 0 && !t.home.empty() ? t.home : Expand(t.cursorAddress, row, col);
  if (!from.known) return best;
  // A way of two or three parts replaces the best only when shorter, and is
  // only then put together.
  auto consider = [&best](const std::string& a, const std::string& b, const std::string& c = {}) {
    if (a.size() + b.size() + c.size() >= best.size()) return;
    best.assign(a).append(b).append(c);
  };
  // Down from the bottom margin or above it, a move stops at it; up likewise at the top.
  auto passesMargin = [&margins](int from, int to) {
    if (!margins) return false;
    if (to > from) return from <= margins->bottom && to > margins->bottom;
    return from >= margins->top && to < margins->top;
  };
  // Every way ends in the same column and row: their absolute moves are made once.
  const std::string& toColumn = columnAddresses.Get(t.columnAddress, col);
  const std::string& toRow = rowAddresses.Get(t.rowAddress, row);
  auto alongColumn = [&](int from) -> std::optional<std::string> {
    if (!passesMargin(from, row)) return AlongColumn(t, from, row, toRow);
    if (toRow.empty()) return std::nullopt;
    return toRow;
  };
  std::optional<std::string> fromLeft = AlongRow(t, 0, col, toColumn);
  if (std::optional<std::string> vertical = alongColumn(from.row)) {
    // A cursor waiting to wrap is at a column that terminals disagree on until a
    // carriage return or an absolute move settles it.
    if (!from.wrapPending) {
      if (std::optional<std::string> horizontal = AlongRow(t, from.col, col, toColumn)) {
        consider(*vertical, *horizontal);
      }
    }
    if (fromLeft && !t.carriageReturn.empty()) consider(t.carriageReturn, *vertical, *fromLeft);
  }
  if (fromLeft && !t.home.empty()) {
    if (std::optional<std::string> fromTop = alongColumn(0)) {
      consider(t.home, *fromTop, *fromLeft);
    }
  }
  return best;
}

std::string HyperlinkStart(std::string_view address) {
  return "\x1b]8;;" + std::string(address) + "\x1b\\";  // OSC 8 ; ; URI ST
}

bool IsSendableAddress(std::string_view address) {
  // xterm keeps at most 2083 bytes of a link, as the browsers of its day took.
  return !address.empty() && address.size() <= 2048 &&
         std::all_of(address.begin(), address.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

std::string PenChange(const TerminfoStrings& t, const std::optional<Pen>& from, const Pen& to) {
  if (from == to) return "";
  // Only a colour of the terminal's own is reached without its sequence.
  static const std::string none;
  Colours colours{&none, &none};
  if (to.foreground != DefaultColour) {
    colours.foreground = &foregrounds.Get(t.foreground, to.foreground);
  }
  if (to.background != DefaultColour) {
    colours.background = &backgrounds.Get(t.background, to.background);
  }
  std::string reset;
  if (!t.resetPen.empty()) {
    reset = t.resetPen;
    AppendAttributesAndColours(t, Pen{}, to, colours, reset);
  }
  if (!from) return reset;
  std::optional<std::string> inPlace = ChangeInPlace(t, *from, to, colours);
  if (!inPlace) return reset;
  return reset.empty() || inPlace->size() <= reset.size() ? *inPlace : reset;
}

PenChoice ChoosePen(const TerminfoStrings& t, const std::optional<Pen>& current, const Shown& cell,
                    bool mayReverse) {
  if (current && Shows(*current, cell) && (mayReverse || current->reverse == cell.pen.reverse)) {
    return {*current, ""};
  }
  Pen pen = cell.pen;
  if (IsBlank(cell) && current) {
    // Only the background shows: the rest of the pen stays as it is.
    pen = *current;
    pen.background = cell.pen.background;
    pen.underline = pen.reverse = false;
  }
  PenChoice choice{pen, PenChange(t, current, pen)};
  if (mayReverse && !IsBlank(cell) && !pen.reverse && Swappable(pen) && !t.reverse.empty()) {
    // A status row in the text's colours swapped is one attribute away.
    Pen reversed{.foreground = pen.background, .background = pen.foreground, .reverse = true};
    std::string bytes = PenChange(t, current, reversed);
    if (bytes.size() < choice.bytes.size()) choice = {reversed, std::move(bytes)};
  }
  return choice;
}

}  // namespace tome
