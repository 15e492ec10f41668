// The long prose book that the benchmarks measure, and that others are
// measured on beside tome.
#pragma once

#include <cstdint>
#include <string>

#include "support/sample_book.h"

namespace tome {

// Lines of words drawn by a fixed pseudo-random sequence, so that no two pages
// look alike, with a highlighted phrase now and then.
inline BookLayout ProseBook(int lines) {
  BookLayout b;
  b.title = "Measured book";
  b.packed = true;
  b.dictionary = {"the ", "and ", "ing ", "tion", " of ", "er ", "ed ", " to ", "in", "re"};
  const char* words[] = {"it",         "was",    "the",    "best",    "of",     "times",
                         "worst",      "age",    "wisdom", "season",  "light",  "darkness",
                         "spring",     "hope",   "winter", "despair", "we",     "had",
                         "everything", "before", "us",     "nothing", "going",  "direct",
                         "heaven",     "other",  "way",    "short",   "period", "present"};
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int i = 0; i < lines; ++i) {
    std::string line = next() % 9 == 0 ? "\t" : "";
    int target = 50 + static_cast<int>(next() % 28);
    bool highlighted = false;
    while (static_cast<int>(line.size()) < target) {
      if (!highlighted && next() % 11 == 0) {
        line += "\x06";
        highlighted = true;
      }
      line += words[next() % (sizeof words / sizeof *words)];
      if (highlighted && next() % 3 == 0) {
        line += "\x05";
        highlighted = false;
      }
      line += next() % 8 == 0 ? ", " : " ";
    }
    b.lines.push_back(PackText(line, b.dictionary));
  }
  return b;
}

}  // namespace tome
