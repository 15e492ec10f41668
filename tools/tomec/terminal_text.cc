/*
 * Turns what programs write to a terminal, with its colour sequences, backspaces and control
 * bytes, into book source. LineMaker reads the bytes into lines of characters that each carry
 * their look, and TerminalLines hands these out as they are. TerminalTextToSource goes on to fit
 * them to code page 437, folds long lines and has BookLine write each piece, noting which input
 * line it came from. CompileTerminalText compiles that source and uses the noted lines to point
 * its diagnostics back at the input.
 */
#include "tomec/terminal_text.h"

#include <algorithm>
#include <array>
#include <optional>

#include "format/cp437.h"
#include "format/layout.h"
#include "tomec/markdown_text.h"
#include "tomec/markup.h"

namespace tome {

namespace {

// The VGA's sixteen colours, as the reader shows them.
constexpr std::array<std::array<int, 3>, 16> PcRgb{{{0x00, 0x00, 0x00},
                                                    {0x00, 0x00, 0xAA},
                                                    {0x00, 0xAA, 0x00},
                                                    {0x00, 0xAA, 0xAA},
                                                    {0xAA, 0x00, 0x00},
                                                    {0xAA, 0x00, 0xAA},
                                                    {0xAA, 0x55, 0x00},
                                                    {0xAA, 0xAA, 0xAA},
                                                    {0x55, 0x55, 0x55},
                                                    {0x55, 0x55, 0xFF},
                                                    {0x55, 0xFF, 0x55},
                                                    {0x55, 0xFF, 0xFF},
                                                    {0xFF, 0x55, 0x55},
                                                    {0xFF, 0x55, 0xFF},
                                                    {0xFF, 0xFF, 0x55},
                                                    {0xFF, 0xFF, 0xFF}}};

// ANSI numbers its colours red first, the PC blue first.
constexpr std::array<uint8_t, 8> PcOfAnsi{0, 4, 2, 6, 1, 5, 3, 7};

// The parameters of an SGR sequence, each with its sub-parameters (38:5:208).
std::vector<std::vector<int>> SgrParameters(std::string_view params) {
  // A number left out counts as 0: no parameters at all give a single 0, which resets the look,
  // and "1;;31" gives 1, 0 and 31.
  std::vector<std::vector<int>> groups{{0}};
  for (char ch : params) {
    if (ch == ';') {
      groups.push_back({0});
    } else if (ch == ':') {
      groups.back().push_back(0);
    } else if (ch >= '0' && ch <= '9') {
      // Capped, so that a long run of digits cannot overflow the int.
      groups.back().back() = std::min(groups.back().back() * 10 + (ch - '0'), 99999);
    }
  }
  return groups;
}

// An extended colour (38 or 48) at groups[i]: "38;5;N" and "38;2;R;G;B", with
// i moved to its last group, or "38:5:N", "38:2::R:G:B" and "38:2:R:G:B" in
// one group.
std::optional<uint8_t> ExtendedColour(const std::vector<std::vector<int>>& groups, std::size_t& i) {
  std::vector<int> n = groups[i];
  if (n.size() == 1) {
    // Takes up to four groups, more than "5;N" needs, but i moves only over those that belong to
    // the colour. For "38;5;208;1" it moves by 2, to the 208, and the caller's next step reaches
    // the 1.
    for (std::size_t k = i + 1; k < groups.size() && k < i + 5; ++k) n.push_back(groups[k][0]);
    std::size_t used = n.size() > 1 && n[1] == 5 ? 2 : 4;
    // A sequence cut short must not carry i past the last group.
    i = std::min(i + used, groups.size() - 1);
  } else if (n.size() == 6 && n[1] == 2) {
    n.erase(n.begin() + 2);  // the colour space
  }
  if (n.size() >= 3 && n[1] == 5) return PcColourOfXterm(n[2]);
  if (n.size() >= 5 && n[1] == 2) return NearestPcColour(n[2], n[3], n[4]);
  return std::nullopt;
}

// Plays the terminal for one line at a time: line_ is what shows so far, at_ the cursor and look_
// the look that new characters take. Line resets the first two but not look_, so a colour left on
// at the end of one line goes on in the next.
class LineMaker {
 public:
  // Calls each(line) for each line of bytes, one line held at a time.
  template <typename Each>
  void Run(std::string_view bytes, Each each) {
    while (!bytes.empty()) {
      // A newline ends a line and does not start another: "a\n" is one line, "a\n\n" two.
      std::size_t end = bytes.find('\n');
      std::string_view raw = bytes.substr(0, end);
      bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
      if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
      Line(raw);
      // line_ is filled anew for the next line, so each must copy what it wants to keep.
      each(line_);
    }
  }

 private:
  void Line(std::string_view raw) {
    line_.clear();
    at_ = 0;
    std::size_t i = 0;
    while (i < raw.size()) {
      uint8_t byte = static_cast<uint8_t>(raw[i]);
      if (byte == 27) {
        i = Escape(raw, i);
      } else if (byte == '\b') {
        // At the start of the line there is nothing to go back over, so the backspace is shown
        // instead.
        if (at_ > 0) {
          --at_;
        } else {
          Notation(U"^H");
        }
        ++i;
      } else if (byte == '\t') {
        // A tab goes on from the end of the line, even after backspaces, and adds at least one
        // blank: 5 from column 3, 8 from column 8.
        at_ = line_.size();
        do line_.push_back({' ', look_});
        while (line_.size() % 8 != 0);
        at_ = line_.size();
        ++i;
      } else if (byte < 32 || byte == 127) {
        // Flipping this bit gives the letter of the caret notation: 13 becomes 77, "M", and 127
        // becomes 63, "?".
        Notation(std::u32string{'^', static_cast<char32_t>(byte ^ 0x40)});
        ++i;
      } else {
        i = Character(raw, i);
      }
    }
  }

  // A character at i, shown or struck over one before it; where the next starts.
  std::size_t Character(std::string_view raw, std::size_t i) {
    if (static_cast<uint8_t>(raw[i]) < 0x80) {
      Put(static_cast<char32_t>(raw[i]));
      return i + 1;
    }
    std::size_t length = Utf8Length(static_cast<uint8_t>(raw[i]));
    std::u32string c;
    std::size_t badAt = 0;
    if (length == 0 || i + length > raw.size() || !DecodeUtf8(raw.substr(i, length), c, badAt) ||
        c.size() != 1) {
      // Only the first byte of a bad sequence is used up, so that a good character right after it
      // is still found.
      Notation(U"<" + Hex(static_cast<uint8_t>(raw[i])) + U">");
      return i + 1;
    }
    // The C1 controls have no shape of their own; U+009B shows as <U+009B>.
    if (c[0] >= 0x80 && c[0] < 0xA0) {
      Notation(U"<U+00" + Hex(static_cast<uint8_t>(c[0])) + U">");
      return i + length;
    }
    Put(c[0]);
    return i + length;
  }

  // c at the place backspaces have gone back to, or after the line.
  void Put(char32_t c) {
    // Only a character added at the end takes look_. One struck over another leaves that place its
    // colours and at most adds bold or underline.
    if (at_ >= line_.size()) {
      line_.push_back({c, look_});
      at_ = line_.size();
      return;
    }
    // As man writes them: c BS c is bold, _ BS c (or c BS _) underlined; any
    // other pair shows the later character.
    LookedChar& under = line_[at_++];
    // Tested before the underscore cases, so an underscore struck over an underscore is bold, not
    // underlined.
    if (under.c == c) {
      under.look.bold = true;
    } else if (under.c == '_') {
      under.c = c;
      under.look.underline = true;
    } else if (c == '_') {
      under.look.underline = true;
    } else {
      under.c = c;
    }
  }

  void Notation(std::u32string_view text) {
    // Goes to the end of the line, so a notation never strikes over text. The control mark is set
    // on a copy, which leaves look_ as it was for the text that follows.
    at_ = line_.size();
    TextLook look = look_;
    look.control = true;
    for (char32_t c : text) line_.push_back({c, look});
    at_ = line_.size();
  }

  // The escape at i: a colour sequence sets the look, an erase to the end of
  // the line (which grep --color writes) and an operating system command (a
  // title, a hyperlink) show nothing, anything else shows as ESC and goes on
  // as text. Where what follows starts.
  std::size_t Escape(std::string_view raw, std::size_t i) {
    if (i + 1 < raw.size() && raw[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < raw.size() && raw[end] >= 0x30 && raw[end] <= 0x3F) ++end;
      std::size_t params = end;
      while (end < raw.size() && raw[end] >= 0x20 && raw[end] <= 0x2F) ++end;
      if (end < raw.size() && raw[end] >= 0x40 && raw[end] <= 0x7E) {
        std::string_view p = raw.substr(i + 2, params - i - 2);
        // Neither intermediate bytes nor a private marker in front: "ESC[>4m" ends in m too but
        // sets no colour, so it must not reach ApplySgr.
        bool plain = params == end && (p.empty() || (p[0] >= '0' && p[0] <= ';'));
        if (plain && raw[end] == 'm') {
          ApplySgr(p, look_);
          return end + 1;
        }
        if (plain && raw[end] == 'K') return end + 1;
      }
    } else if (i + 1 < raw.size() && raw[i + 1] == ']') {
      // Ended by BEL or by ESC backslash.
      for (std::size_t end = i + 2; end < raw.size(); ++end) {
        if (raw[end] == '\a') return end + 1;
        if (raw[end] == 27 && end + 1 < raw.size() && raw[end + 1] == '\\') return end + 2;
      }
    }
    // Reached also by a command that does not end within its line. Only the ESC byte is used up,
    // so the rest, such as "[2J", shows as ordinary text.
    Notation(U"ESC");
    return i + 1;
  }

  static std::u32string Hex(uint8_t byte) {
    constexpr char32_t Digits[] = U"0123456789ABCDEF";
    return {Digits[byte >> 4], Digits[byte & 15]};
  }

  // 0 for a byte that cannot start a character: 80 to BF only continue one, C0 and C1 would start
  // overlong forms, and F5 and up lie past U+10FFFF.
  static std::size_t Utf8Length(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
  }

  LookedLine line_;
  std::size_t at_ = 0;  // where the next character goes; before the end after backspaces
  TextLook look_;
};

// Whether a character needs a cell of its own colours. Bold, underline and control do not count,
// since StyleOf has styles for them.
bool Coloured(const LookedChar& c) {
  return c.look.fg >= 0 || c.look.bg >= 0 || c.look.reverse;
}

// Background in the high four bits, foreground in the low four, with 7 on 0 where none is set.
// Bold red on the default background is 4 + 8 on 0, so 0x0C.
uint8_t AttributeOf(const TextLook& look) {
  uint8_t fg = look.fg < 0 ? 7 : static_cast<uint8_t>(look.fg);
  uint8_t bg = look.bg < 0 ? 0 : static_cast<uint8_t>(look.bg);
  if (look.bold && fg < 8) fg += 8;
  // Either mark swaps the colours and both together do not, so a control notation stands out
  // within reversed text too.
  if (look.reverse != look.control) std::swap(fg, bg);
  return static_cast<uint8_t>(bg << 4 | fg);
}

// A character gets one style only, so bold wins over underline, and underline over control.
Style StyleOf(const TextLook& look) {
  if (look.bold) return Style::Bold;
  if (look.underline) return Style::Code;
  if (look.control) return Style::Italic;
  return Style::Plain;
}

// One book line of characters already fitted to code page 437.
std::string BookLine(const LookedLine& chars) {
  // One coloured character turns the whole line into cells, where underline is lost, as
  // AttributeOf does not look at it. Blanks at the end of such a line are cut only when grey on
  // black, for others show their background.
  if (std::none_of(chars.begin(), chars.end(), Coloured)) {
    StyledText text;
    for (const LookedChar& c : chars) text.push_back({c.c, StyleOf(c.look)});
    return SourceLineFor(text);
  }
  std::vector<Cell> cells;
  for (const LookedChar& c : chars) {
    cells.push_back({AttributeOf(c.look), UnicodeToCp437(c.c, true).value_or('?')});
  }
  while (!cells.empty() && cells.back().ch == ' ' && cells.back().attr == 0x07) cells.pop_back();
  return ".cells " + RenderCells(cells, true);
}

}  // namespace

// By the smallest squared distance; on a tie the lower number stays. 255, 135, 0 lies 9725 from
// both colour 6 and colour 12, and gives 6.
uint8_t NearestPcColour(int red, int green, int blue) {
  uint8_t best = 0;
  long bestDistance = -1;
  for (uint8_t i = 0; i < PcRgb.size(); ++i) {
    long dr = red - PcRgb[i][0], dg = green - PcRgb[i][1], db = blue - PcRgb[i][2];
    long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

uint8_t PcColourOfXterm(int index) {
  // Reached by sequences with a number too large, which get the default light grey.
  if (index < 0 || index > 255) return 7;
  // The low three bits pick the hue and the fourth makes it bright: 9 is PcOfAnsi[1] + 8, so 12.
  if (index < 16) return static_cast<uint8_t>(PcOfAnsi[index & 7] + (index & 8));
  if (index >= 232) {
    // The grey ramp runs in steps of 10, from 8 for 232 to 238 for 255.
    int grey = 8 + 10 * (index - 232);
    return NearestPcColour(grey, grey, grey);
  }
  constexpr int Level[] = {0, 95, 135, 175, 215, 255};
  // Three base-6 digits, red first: 208 leaves 192, which is 5, 2, 0 and so 255, 135, 0.
  int cube = index - 16;
  return NearestPcColour(Level[cube / 36], Level[cube / 6 % 6], Level[cube % 6]);
}

// Changes look by each parameter in turn, so a 0 clears only what came before it: "1;0;31" ends
// red but not bold. Numbers not listed here are passed over.
void ApplySgr(std::string_view params, TextLook& look) {
  std::vector<std::vector<int>> groups = SgrParameters(params);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    int p = groups[i][0];
    if (p == 0) {
      look = TextLook{};
    } else if (p == 1) {
      look.bold = true;
    } else if (p == 4 || p == 21) {
      // 4:0 is no underline.
      look.underline = groups[i].size() == 1 || groups[i][1] != 0;
    } else if (p == 7) {
      look.reverse = true;
    } else if (p == 22) {
      look.bold = false;
    } else if (p == 24) {
      look.underline = false;
    } else if (p == 27) {
      look.reverse = false;
    } else if (p >= 30 && p <= 37) {
      look.fg = static_cast<int8_t>(PcOfAnsi[p - 30]);
    } else if (p >= 90 && p <= 97) {
      look.fg = static_cast<int8_t>(PcOfAnsi[p - 90] + 8);
    } else if (p >= 40 && p <= 47) {
      look.bg = static_cast<int8_t>(PcOfAnsi[p - 40]);
    } else if (p >= 100 && p <= 107) {
      look.bg = static_cast<int8_t>(PcOfAnsi[p - 100] + 8);
    } else if (p == 39) {
      look.fg = -1;
    } else if (p == 49) {
      look.bg = -1;
    } else if (p == 38 || p == 48) {
      // i moves on even when no colour comes back; otherwise the 1 in "38;5;1" would be read as
      // bold.
      if (std::optional<uint8_t> colour = ExtendedColour(groups, i)) {
        (p == 38 ? look.fg : look.bg) = static_cast<int8_t>(*colour);
      }
    }
  }
}

std::vector<LookedLine> TerminalLines(std::string_view bytes) {
  std::vector<LookedLine> lines;
  LineMaker().Run(bytes, [&](const LookedLine& line) { lines.push_back(line); });
  return lines;
}

TextSource TerminalTextToSource(std::string_view bytes, std::string_view title) {
  TextSource out;
  CodePageFitter fitter;
  auto addLine = [&](const std::string& line, int origin) {
    // origins[k] belongs to source line k + 1, so a line passed in must hold no newline of its
    // own, or the two would drift apart. The title has origin 0, as it comes from no input line.
    out.source += line;
    out.source += '\n';
    out.origins.push_back(origin);
  };
  if (!title.empty()) {
    std::u32string shown;
    // A newline in the title would end the .title command early, so control characters are
    // replaced.
    for (char32_t c : Utf32(title)) shown.push_back(c < 32 || c == 127 ? U'?' : c);
    shown = fitter.Fit(shown);
    // Cut after fitting, which can change the length.
    if (shown.size() > header::TitleCapacity) shown.resize(header::TitleCapacity);
    addLine(".title " + Utf8(shown), 0);
  }
  int number = 0;
  LookedLine fitted;
  LineMaker().Run(bytes, [&](const LookedLine& line) {
    ++number;
    // Fitted one character at a time, so that each keeps its look.
    fitted.clear();
    for (const LookedChar& c : line) {
      if (c.c < 0x80) {
        fitted.push_back(c);
        continue;
      }
      // One character may turn into several or none; those that come take its look, and the
      // folding below counts them, not the original.
      for (char32_t f : fitter.Fit(std::u32string(1, c.c))) fitted.push_back({f, c.look});
    }
    std::size_t start = 0;
    // Runs once even for an empty line, which keeps blank lines in the book. A line one character
    // longer than twice TextFoldWidth gives three source lines, all with the same number.
    do {
      std::size_t end = std::min(fitted.size(), start + TextFoldWidth);
      addLine(BookLine(LookedLine(fitted.begin() + static_cast<std::ptrdiff_t>(start),
                                  fitted.begin() + static_cast<std::ptrdiff_t>(end))),
              number);
      start = end;
    } while (start < fitted.size());
  });
  out.replaced = fitter.Replaced();
  if (out.replaced > 0) out.replacedSummary = fitter.Summary();
  return out;
}

CompileOutcome CompileTerminalText(std::string_view bytes, std::string_view title,
                                   std::string_view name, const CompileOptions& options,
                                   bool packed) {
  TextSource text = TerminalTextToSource(bytes, title);
  const std::size_t before = packed ? 0 : 1;
  CompileOutcome c =
      CompileSource(packed ? text.source : ".pack off\n" + text.source, options, name);
  c.diagnostics.MoveToOrigins([&](int line) {
    std::size_t at = static_cast<std::size_t>(line) - before;
    return line > static_cast<int>(before) && at <= text.origins.size() ? text.origins[at - 1] : 0;
  });
  if (text.replaced > 0) AddWarning(c.diagnostics, 0, 0, text.replacedSummary);
  // Comes last, since the moved lines and the added warning may both be out of order.
  c.diagnostics.Sort();
  return c;
}

}  // namespace tome
