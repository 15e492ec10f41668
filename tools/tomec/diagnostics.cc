/*
 * Collects a compile's errors and warnings and turns them into the lines an author reads. Each
 * diagnostic is counted as it comes in but kept only while its cap has room, so the counts, and
 * not the kept list, tell how many there were. Reporting walks the kept list twice, errors first,
 * and fills in from the counts what was not kept. It takes the list in the order it finds it, so
 * sorting belongs before reporting.
 */
#include "tomec/diagnostics.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string_view>

namespace tome {

namespace {

// Errors and warnings each get this many lines, for ReportLines starts its count afresh in each
// pass.
constexpr std::size_t ShownLines = 50;
constexpr std::size_t LinesNamed = 5;

// One sentence for a whole group; count is at least 2.
std::string GroupSummary(Group g, std::size_t count) {
  std::string n = std::to_string(count);
  switch (g) {
    case Group::TooWide:
      return n +
             " lines reach past column 273 (margin included), the last the reader can bring "
             "into view; it cannot show the rest of them, and searches, prints and sends only "
             "their first 255 characters";
    case Group::TooLong:
      return n +
             " lines are longer than 255 characters; the reader searches, prints and sends "
             "only the first 255 of each";
    case Group::NotDirective:
      return n +
             " lines look like directives but name none, so they are text; write .text "
             "before such a line to say so";
    case Group::MenuColumns:
      return "with 33 or more entries the menu shows only the first 22 characters of each, and " +
             n + " entries are longer";
    case Group::ColourInText:
      return n +
             " colour tags in lines of text are shown as written: colours are for rows of "
             "cells (.cells); text uses {b}, {i} and {u}";
    case Group::BraceInCells:
      return n +
             " braces in rows of cells are not markup, so the rows show them as written; "
             "write {{ for a brace";
    // ReportLines prints members of these two one by one and asks for no summary of them, so they
    // fall through to the empty string.
    case Group::Unencodable:
    case Group::None:
      break;
  }
  return {};
}

// A message may carry source text however it was put together: what would move
// or recolour a terminal is written out (\x1b), and a message is one line of
// reasonable length.
std::string Printable(std::string_view message) {
  // Measured on the output, where one escaped byte takes four characters.
  constexpr std::size_t Longest = 1000;
  std::string out;
  for (std::size_t i = 0; i < message.size(); ++i) {
    auto b = static_cast<uint8_t>(message[i]);
    // The control characters U+0080 to U+009F are two bytes in UTF-8, C2 and then 80 to 9F; the
    // pair C2 9B comes out as the single code \x9b.
    bool c1 = b == 0xC2 && i + 1 < message.size() && static_cast<uint8_t>(message[i + 1]) >= 0x80 &&
              static_cast<uint8_t>(message[i + 1]) < 0xA0;
    // The cut waits for a byte that does not continue a character, so no UTF-8 sequence is split:
    // one begun at byte 999 is still written whole.
    if (out.size() >= Longest && (b & 0xC0) != 0x80) return out + "...";
    if (b < 0x20 || b == 0x7F || c1) {
      if (c1) b = static_cast<uint8_t>(message[++i]);
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", b);
      out += code;
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

std::string Lines(const std::vector<int>& lines, std::size_t count) {
  std::string s = lines.size() == 1 ? "line " : "lines ";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    s += (i ? ", " : "") + std::to_string(lines[i]);
  }
  return count > lines.size() ? s + ", ..." : s;
}

}  // namespace

// Counting comes before the caps, so the 21st of a group is dropped from the list yet still
// counted. A group has one cap for errors and warnings together; diagnostics without a group have
// a cap for each.
void Diagnostics::Add(Diagnostic d) {
  (d.warning ? warnings_ : errors_)++;
  std::size_t& inGroup = counts_[static_cast<std::size_t>(d.group)];
  ++inGroup;
  if (d.group != Group::None) {
    if (inGroup <= KeptPerGroup) kept_.push_back(std::move(d));
    return;
  }
  std::size_t& alone = d.warning ? keptWarningsAlone_ : keptErrorsAlone_;
  if (alone < KeptAlone) {
    ++alone;
    kept_.push_back(std::move(d));
  }
}

void Diagnostics::Sort() {
  std::stable_sort(kept_.begin(), kept_.end(), [](const Diagnostic& a, const Diagnostic& b) {
    return (a.line == 0 ? INT_MAX : a.line) < (b.line == 0 ? INT_MAX : b.line);
  });
}

// The caps are not applied again: two lists with 20 of a group each make 40. The sums of lone
// diagnostics may pass KeptAlone, after which Add keeps no more of that kind.
void Diagnostics::Merge(const Diagnostics& other) {
  kept_.insert(kept_.end(), other.kept_.begin(), other.kept_.end());
  for (std::size_t g = 0; g < GroupCount; ++g) counts_[g] += other.counts_[g];
  keptErrorsAlone_ += other.keptErrorsAlone_;
  keptWarningsAlone_ += other.keptWarningsAlone_;
  errors_ += other.errors_;
  warnings_ += other.warnings_;
}

std::string FormatDiagnostic(const std::string& sourceName, const Diagnostic& d) {
  std::string out = sourceName;
  if (d.line > 0) out += ":" + std::to_string(d.line);
  if (d.line > 0 && d.column > 0) out += ":" + std::to_string(d.column);
  out += d.warning ? ": warning: " : ": error: ";
  return out + Printable(d.message);
}

std::vector<std::string> ReportLines(const std::string& sourceName, const Diagnostics& d) {
  std::vector<std::string> out;
  for (bool warnings : {false, true}) {
    std::size_t shown = 0, told = 0;  // lines printed; diagnostics they cover
    std::array<bool, GroupCount> summarised{};
    for (const Diagnostic& x : d) {
      if (x.warning != warnings) continue;
      std::size_t g = static_cast<std::size_t>(x.group);
      // This counts dropped members too, so a group is summed up by its true size; a group of one
      // keeps its own message.
      std::size_t inGroup = d.Count(x.group);
      if (x.group == Group::Unencodable || x.group == Group::None || inGroup == 1) {
        if (shown >= ShownLines) continue;
        out.push_back(FormatDiagnostic(sourceName, x));
        ++shown;
        ++told;
        continue;
      }
      // Later members of a summarised group are already in told. Those passed over because the
      // lines ran out are not, and end up in the closing "more" line.
      if (summarised[g] || shown >= ShownLines) continue;
      summarised[g] = true;
      std::vector<int> lines;
      for (const Diagnostic& y : d) {
        // Only neighbours are compared, so a line number is named once only if the list is sorted.
        if (y.group == x.group && lines.size() < LinesNamed &&
            (lines.empty() || lines.back() != y.line)) {
          lines.push_back(y.line);
        }
      }
      Diagnostic summary = x;
      summary.column = 0;
      summary.message = GroupSummary(x.group, inGroup) + " (" + Lines(lines, inGroup) + ")";
      out.push_back(FormatDiagnostic(sourceName, summary));
      ++shown;
      told += inGroup;
    }
    std::size_t all = warnings ? d.Warnings() : d.Errors();
    std::size_t unencodable = warnings ? 0 : d.Count(Group::Unencodable);
    // With 30 unencodable characters and nothing else, Add keeps 20, which are printed; this line
    // then tells of 10 more errors, and the one after it gives the full 30.
    if (all > told) {
      out.push_back(sourceName + ": ... and " + std::to_string(all - told) + " more " +
                    (warnings ? "warnings" : "errors"));
    }
    if (unencodable > 0) {
      out.push_back(sourceName + ": " + std::to_string(unencodable) +
                    (unencodable == 1 ? " character" : " characters") +
                    " that code page 437 lacks; --substitute replaces each by its nearest "
                    "equivalent");
    }
  }
  return out;
}

}  // namespace tome
