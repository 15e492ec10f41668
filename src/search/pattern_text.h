// The text a pattern search matches: a book line's plain text as the search
// of F sees it (colour codes left out, tabs as eight blanks, dictionary codes
// expanded), in its own case, as code page 437 bytes, one a character. Every
// byte is a character (10 too), so the lines of a scan's text are told apart
// by where each starts, not by a byte between them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tome {

// The text of many lines one after another, as a scan matches them at once.
struct PatternText {
  static constexpr std::size_t Capacity = std::size_t{1} << 16;
  // 255 characters, and a whole slot more (see .cc).
  static constexpr std::size_t LineRoom = 255 + 8;
  std::unique_ptr<char[]> bytes{new char[Capacity + LineRoom]};
  std::size_t size = 0;

  bool Full() const { return size >= Capacity; }
  std::string_view View() const { return {bytes.get(), size}; }
};

// Takes in the dictionary of the book now loaded; before a scan.
void PreparePatternText();
// Appends line's text, up to 255 characters, to out, which is not Full().
void AppendPatternText(unsigned line, PatternText& out);
// Characters of one class that every match holds `length` of in a row
// ("[0-9]{7}"), for passing over lines without such a row unread.
struct ClassRun {
  int length = 0;  // 0: none
  std::array<bool, 256> member{};  // by code page 437 character
  // What each byte of a line gives: the class characters its text starts and
  // ends with, the longest row inside it, and whether it is all of the class
  // (a colour code, which gives no text, is).
  struct Step {
    uint8_t lead = 0, tail = 0, best = 0;
    bool whole = false;
  };
  std::array<Step, 256> plain{}, packed{};
  // A row holds one byte of every `stride` in a row, as no byte gives more
  // than so many of the class (0: the class is in no byte).
  int plainStride = 0, packedStride = 0;
  // The bytes that give no character of the class and are not all of it.
  std::array<bool, 256> plainBreaks{}, packedBreaks{};
};

// Fills run's steps for the book now loaded; before a scan.
void PrepareClassRun(ClassRun& run);
// Whether the text of a line stored as `stored` (to its line end, left out)
// may hold run.length characters of run's class in a row; a cell line always may.
bool MayHoldRun(std::span<const uint8_t> stored, const ClassRun& run);

}  // namespace tome
