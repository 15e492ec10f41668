#include "tomec/line_encoder.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "format/cp437.h"
#include "tomec/image_writer.h"

namespace tome {

namespace {

std::string Glyph(uint8_t b) {
  std::string s = "'";
  AppendUtf8(s, Cp437ToUnicode(b));
  return s + "'";
}

bool StartsWith(const std::vector<MarkedByte>& bytes, std::string_view prefix) {
  if (bytes.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (bytes[i].code || bytes[i].byte != static_cast<uint8_t>(prefix[i])) return false;
  }
  return true;
}

// Why the reader would not show this character of a text line as itself.
std::optional<std::string> MisreadCharacter(const MarkedByte& b, bool first) {
  if (b.code) return std::nullopt;
  switch (b.byte) {
    case 3:
    case 4:
    case 5:
    case 6:
    case 16:
    case 17:
      return "the reader takes " + Glyph(b.byte) + " for a colour code";
    case 9:
      return "the reader takes " + Glyph(9) + " for a tab";
    case 12:
      return "the reader takes " + Glyph(12) + " for a form feed";
    case 13:
      return Glyph(13) + " would end the line";
    case 126:
      return "the reader hides '~' in text (it marks a place for a page break)";
    case 27:
      if (first) return "a line that starts with " + Glyph(27) + " is taken for a row of cells";
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::string RunLengths(const std::vector<Cell>& cells, bool attributes) {
  std::vector<CellRun> runs;
  for (const Cell& c : cells) {
    if (!runs.empty() && runs.back().ch == c.ch && runs.back().count < 255 &&
        (!attributes || runs.back().attr == c.attr)) {
      ++runs.back().count;
    } else {
      runs.push_back({attributes ? c.attr : uint8_t{0x07}, c.ch, 1});
    }
  }
  return EncodeCellLine(runs, attributes);
}

// The view shifts at most 193 columns right, so the 80-column screen can
// bring columns up to 273 into view and no further.
constexpr std::size_t LastViewableColumn = 273;

// Warns of what the reader cannot take of a line of length characters that
// stands width columns wide.
void WarnIfCut(std::size_t length, std::size_t width, const SourceLine& line, Diagnostics& diags) {
  if (width > LastViewableColumn) {
    AddWarning(diags, line.number, 0,
               "the line reaches column " + std::to_string(width) +
                   " (margin included), but the reader can bring only columns up to 273 into "
                   "view; it cannot show the rest, and searches, prints and sends only its first "
                   "255 characters",
               Group::TooWide);
  } else if (length > LineTextCapacity) {
    AddWarning(diags, line.number, 0,
               "the line comes to " + std::to_string(length) +
                   " characters; the reader searches, prints and sends only its first 255",
               Group::TooLong);
  }
}

// The line's text as the reader's line access gives it, codes kept: tabs as
// eight blanks, cut at 255 characters; with the source column of each.
struct ReaderText {
  std::string text;
  std::vector<int> columns;
};

ReaderText TextAsRead(const std::vector<MarkedByte>& bytes) {
  ReaderText r;
  for (const MarkedByte& b : bytes) {
    int copies = b.code && b.byte == 9 ? 8 : 1;
    for (int k = 0; k < copies && r.text.size() < LineTextCapacity; ++k) {
      r.text.push_back(static_cast<char>(copies == 8 ? ' ' : b.byte));
      r.columns.push_back(b.column);
    }
  }
  return r;
}

// Follows the reader's reading of a program line ("[X", two option slots,
// anything up to ":", the command up to "]") and refuses every line on which
// that reading would run past the line or show the command on the page.
bool CheckProgramLine(const SourceLine& line, Diagnostics& diags) {
  ReaderText r = TextAsRead(line.marked.bytes);
  const std::string& s = r.text;
  auto column = [&](std::size_t i) { return i < r.columns.size() ? r.columns[i] : 0; };
  auto fail = [&](std::size_t i, const std::string& message) {
    AddError(diags, line.number, column(i), message);
    return false;
  };
  std::size_t i = 2;
  for (int slot = 0; slot < 2; ++slot) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i < s.size() && s[i] == '-') {
      char letter = i + 1 < s.size()
                        ? static_cast<char>(std::toupper(static_cast<unsigned char>(s[i + 1])))
                        : '\0';
      if (letter < 'A' || letter > 'Z')
        return fail(i, "'-' in a program line needs an option letter, P or S");
      if (letter != 'P' && letter != 'S') {
        AddWarning(
            diags, line.number, column(i + 1),
            std::string("option -") + s[i + 1] + " has no effect (the options are -P and -S)");
      }
      i += 2;
    }
  }
  std::size_t colon = s.find(':', i);
  if (colon == std::string::npos) {
    return fail(0, "a program line needs ':' before its command, as in [X -P :date]Show the date");
  }
  std::size_t command = colon + 1;
  if (command >= s.size() || s[command] == ']')
    return fail(colon, "the program line's command is empty");
  if (s[command] == ' ') return fail(command, "the program name must follow ':' at once");
  std::size_t close = s.find(']', command + 1);
  if (close == std::string::npos) {
    return fail(command,
                "a program line needs ']' after its command, within its first 255 characters");
  }
  if (s.find(']') < close) {
    return fail(s.find(']'),
                "a ']' before the command ends the hidden part early, so the page would show "
                "the command; only the ']' after the command may come first");
  }
  for (std::size_t k = 0; k < close; ++k) {
    auto b = static_cast<uint8_t>(s[k]);
    if (b < 32 || b == 126) {
      return fail(k, "the hidden part of a program line, up to its ']', cannot hold codes");
    }
  }
  return true;
}

bool PrepareCells(const std::vector<Cell>& cells, bool attributes, const SourceLine& line,
                  PreparedLine& out, Diagnostics& diags) {
  out.bytes = RunLengths(cells, attributes);
  out.unpackedSize = out.bytes.size();
  WarnIfCut(cells.size(), cells.size(), line, diags);
  return true;
}

}  // namespace

std::size_t LeastStoredBytes(const SourceLine& line) {
  const std::vector<MarkedByte>& bytes = line.marked.bytes;
  // A run of up to 255 cells takes two bytes; packing one byte for up to six characters.
  std::size_t asCells = 2 + 2 * ((bytes.size() + 254) / 255);
  bool mayBeCells = line.role != LineRole::Text;
  for (std::size_t i = 0; i < bytes.size() && !mayBeCells; ++i) {
    mayBeCells = MisreadCharacter(bytes[i], i == 0).has_value();
  }
  std::size_t asText = 1 + (bytes.size() + MaxEntryLength - 1) / MaxEntryLength;
  return mayBeCells ? std::min(asCells, asText) : asText;
}

bool PrepareLine(const SourceLine& line, const LineSettings& settings, PreparedLine& out,
                 Diagnostics& diags) {
  const std::size_t margin = settings.leftMargin;
  out = {};
  if (line.role == LineRole::Cells) {
    std::vector<Cell> cells;
    cells.reserve(line.marked.bytes.size());
    for (const MarkedByte& b : line.marked.bytes) cells.push_back({b.attr, b.byte});
    return PrepareCells(cells, line.marked.attributes, line, out, diags);
  }
  const std::vector<MarkedByte>& bytes = line.marked.bytes;
  const bool screenOnly = line.role == LineRole::Text && StartsWith(bytes, "-C-");
  const bool program = line.role == LineRole::Text && StartsWith(bytes, "[X");

  std::optional<std::string> misread;
  int misreadColumn = 0;
  if (line.role == LineRole::Literal && (StartsWith(bytes, "-C-") || StartsWith(bytes, "[X"))) {
    misread = StartsWith(bytes, "[X") ? "a line that starts with [X is taken for a program line"
                                      : "a line that starts with -C- is shown without it";
    misreadColumn = bytes[0].column;
  }
  for (std::size_t i = 0; i < bytes.size() && !misread; ++i) {
    misread = MisreadCharacter(bytes[i], i == 0);
    misreadColumn = bytes[i].column;
  }
  if (misread) {
    // Shown as a row of cells instead, which draws every character as it is;
    // only a line with nothing but characters and tabs can be.
    std::optional<int> codeColumn;
    for (const MarkedByte& b : bytes) {
      if (b.code && b.byte != 9 && !codeColumn) codeColumn = b.column;
    }
    if (screenOnly || program || codeColumn) {
      std::string where = screenOnly ? "a screen-only line"
                          : program  ? "a program line"
                                     : "a line with colour codes, form feeds or page marks";
      AddError(diags, line.number, misreadColumn,
               "this cannot stand in " + where + ": " + *misread);
      return false;
    }
    std::vector<Cell> cells(margin, Cell{});
    for (const MarkedByte& b : bytes)
      cells.insert(cells.end(), b.code ? 8 : 1, Cell{0x07, b.code ? uint8_t{' '} : b.byte});
    return PrepareCells(cells, false, line, out, diags);
  }

  if (program && !CheckProgramLine(line, diags)) return false;
  std::string text;
  std::size_t length = 0;
  for (const MarkedByte& b : bytes) {
    text.push_back(static_cast<char>(b.byte));
    length += b.code && b.byte == 9 ? 8 : 1;
  }
  WarnIfCut(length, margin + length, line, diags);
  out.textLine = true;
  out.unpackedSize = text.size();
  // In a packed book a leading 1 marks a line stored plain.
  if (settings.packed && !bytes.empty() && bytes[0].byte == 1) {
    out.bytes = "\x01" + text;
    return true;
  }
  out.bytes = std::move(text);
  out.packable = settings.packed;
  // The reader looks for these prefixes in the stored bytes, not in the text.
  if (screenOnly) out.keptPrefix = 3;
  if (program) out.keptPrefix = out.bytes.find(']') + 1;
  return true;
}

std::string StoredBytes(const PreparedLine& line, const DictionaryIndex& dictionary) {
  if (!line.packable) return line.bytes;
  if (std::optional<std::string> packed = dictionary.Pack(line.bytes, line.keptPrefix))
    return *packed;
  // Characters from 127 up that no entry covers would read as codes.
  return "\x01" + line.bytes;
}

}  // namespace tome
