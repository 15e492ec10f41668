/*
 * Expands stored book lines into the plain text that patterns match, and tells from the stored
 * bytes alone whether a line may hold a long enough row of one class. Both jobs look each byte up
 * in a table, one for plain lines and one that adds the dictionary for packed lines. The tables
 * depend on the loaded book, so the two Prepare functions must run before lines are read, and
 * again once another book is loaded.
 */
#include "search/pattern_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "book/book_image.h"
#include "book/line_access.h"
#include "platform/short_string.h"

namespace tome {

namespace {

constexpr int MaxCharacters = 255;

// What one byte of a text line gives, as whole slots copied alike (see
// upper_line.cc): a tab's eight blanks at most.
struct Piece {
  char text[8];
  uint8_t length;
};
// SetPiece would silently cut an entry longer than the slot.
static_assert(DictionaryEntryCapacity <= sizeof Piece::text);
using PieceTable = std::array<Piece, 256>;

PieceTable plainPieces{};
PieceTable packedPieces{};

void SetPiece(Piece& p, std::string_view cp437) {
  std::memset(p.text, 0, sizeof p.text);
  p.length = static_cast<uint8_t>(cp437.copy(p.text, sizeof p.text));
}

// For the digits, "1a234" gives lead 1, tail 3, best 3 and not whole. Empty text gives zeros but
// counts as whole, so a colour code inside a row does not end it.
ClassRun::Step StepOf(std::string_view cp437, const ClassRun& run) {
  ClassRun::Step s;
  std::size_t n = cp437.size(), lead = 0, tail = 0, row = 0, best = 0;
  while (lead < n && run.member[static_cast<uint8_t>(cp437[lead])]) ++lead;
  while (tail < n && run.member[static_cast<uint8_t>(cp437[n - 1 - tail])]) ++tail;
  for (char c : cp437) {
    row = run.member[static_cast<uint8_t>(c)] ? row + 1 : 0;
    best = std::max(best, row);
  }
  s.lead = static_cast<uint8_t>(lead);
  s.tail = static_cast<uint8_t>(tail);
  s.best = static_cast<uint8_t>(best);
  s.whole = lead == n;
  return s;
}

bool IsBreak(const ClassRun::Step& s) {
  return !s.whole && s.lead == 0 && s.tail == 0 && s.best == 0;
}

// The fewest bytes that can give length characters, rounded up: a row of 7 needs 7 bytes when each
// gives one digit, but 3 when some entry gives three.
int StrideOf(const std::array<ClassRun::Step, 256>& steps, int length) {
  int most = 0;
  for (const ClassRun::Step& s : steps) most = std::max({most, +s.lead, +s.tail, +s.best});
  return most == 0 ? 0 : (length + most - 1) / most;
}

// Whether bytes p..end, the byte before them giving no character of the
// class, hold the row: it grows over whole bytes, and starts again from the
// tail of any other.
bool HoldsRowIn(const uint8_t* p, const uint8_t* end, const ClassRun& run,
                const std::array<ClassRun::Step, 256>& steps) {
  int row = 0;
  for (; p < end; ++p) {
    ClassRun::Step s = steps[*p];
    // A whole byte's lead is its full length, 0 for a colour code, so the row just grows.
    if (s.whole) {
      row += s.lead;
      continue;
    }
    if (row + s.lead >= run.length || s.best >= run.length) return true;
    row = s.tail;
  }
  return row >= run.length;
}

// Whether the line from p to its end at `end` may hold the row. A row takes
// `stride` bytes in a row that are no breaks, so one of every stride-th byte
// from where a break ends: only the bytes around such a one are read.
bool MayHoldRowIn(const uint8_t* p, const uint8_t* end, const ClassRun& run,
                  const std::array<ClassRun::Step, 256>& steps,
                  const std::array<bool, 256>& breaks, int stride) {
  if (stride == 0) return false;
  // The first stride - 1 bytes are too few for a row by themselves. With stride 7 the first look
  // is at index 6, and a break there moves it to 13.
  for (const uint8_t* q = p + stride - 1; q < end;) {
    if (breaks[*q]) {
      q += stride;
      continue;
    }
    // Widened back to the nearest break, since the row may have begun before q; HoldsRowIn can
    // then count from 0.
    const uint8_t* from = q;
    while (from > p && !breaks[from[-1]]) --from;
    const uint8_t* to = q + 1;
    while (to < end && !breaks[*to]) ++to;
    if (HoldsRowIn(from, to, run, steps)) return true;
    // Past the break at `to`.
    q = to + stride;
  }
  return false;
}

}  // namespace

void PrepareClassRun(ClassRun& run) {
  if (run.length == 0) return;
  for (int c = 0; c < 256; ++c) {
    char byte = static_cast<char>(c);
    run.plain[c] = StepOf(IsColourCode(static_cast<uint8_t>(c)) ? std::string_view()
                          : c == 9                               ? std::string_view("        ")
                                                                 : std::string_view(&byte, 1),
                          run);
  }
  // Packed lines share the plain steps except from byte 127 up, where dictionary entries replace
  // them; the 256 slots leave room for at most 129 entries.
  run.packed = run.plain;
  for (int k = 0; k < DictionaryEntries; ++k) run.packed[127 + k] = StepOf(DictionaryEntry(k), run);
  run.plainStride = StrideOf(run.plain, run.length);
  run.packedStride = StrideOf(run.packed, run.length);
  for (int c = 0; c < 256; ++c) {
    run.plainBreaks[c] = IsBreak(run.plain[c]);
    run.packedBreaks[c] = IsBreak(run.packed[c]);
  }
}

bool MayHoldRun(std::span<const uint8_t> bytes, const ClassRun& run) {
  if (bytes.empty()) return false;
  uint8_t first = bytes[0];
  // These lines get their text from GetLineText, not from the tables, so the bytes cannot rule
  // them out.
  if (first == 0 || first == 27) return true;
  const std::array<ClassRun::Step, 256>* steps = &run.plain;
  const std::array<bool, 256>* breaks = &run.plainBreaks;
  int stride = run.plainStride;
  if (PackedText()) {
    // In a packed book a leading 1 marks a line stored plain: it is skipped, and the plain tables
    // serve.
    if (first == 1) {
      bytes = bytes.subspan(1);
    } else {
      steps = &run.packed;
      breaks = &run.packedBreaks;
      stride = run.packedStride;
    }
  }
  return MayHoldRowIn(bytes.data(), bytes.data() + bytes.size(), run, *steps, *breaks, stride);
}

void PreparePatternText() {
  for (int c = 0; c < 256; ++c) {
    char byte = static_cast<char>(c);
    SetPiece(plainPieces[c], IsColourCode(static_cast<uint8_t>(c)) ? std::string_view()
                                                                   : std::string_view(&byte, 1));
  }
  // Set before the copy below, so that packed lines get the eight blanks too.
  SetPiece(plainPieces[9], "        ");
  packedPieces = plainPieces;
  for (int k = 0; k < DictionaryEntries; ++k) {
    SetPiece(packedPieces[127 + k], DictionaryEntry(k));
  }
}

void AppendPatternText(unsigned line, PatternText& out) {
  if (line == 0 || line > static_cast<unsigned>(LineCount)) return;
  std::span<const uint8_t> bytes = StoreBytesFrom(LineStart(line));
  uint8_t first = bytes.empty() ? LineEnd : bytes[0];
  if (first == 0 || first == 27) {
    String255 s;
    GetLineText(line, s, false);
    std::memcpy(out.bytes.get() + out.size, s.View().data(), s.Length());
    out.size += s.Length();
    return;
  }
  const PieceTable* table = &plainPieces;
  if (PackedText()) {
    if (first == 1) {
      bytes = bytes.subspan(1);
    } else {
      table = &packedPieces;
    }
  }
  char* const start = out.bytes.get() + out.size;
  // The copy moves 8 bytes whatever the piece's length. The last may start at offset 254 and write
  // up to 261, within LineRoom.
  char* const stop = start + MaxCharacters;
  char* at = start;
  for (auto b = bytes.begin(); at < stop && b != bytes.end() && *b != LineEnd; ++b) {
    const Piece& p = (*table)[*b];
    std::memcpy(at, p.text, sizeof p.text);
    at += p.length;
  }
  // A tab at offset 250 takes the text to 258; the size counts only 255 of them.
  out.size += static_cast<std::size_t>(std::min(at, stop) - start);
}

}  // namespace tome
