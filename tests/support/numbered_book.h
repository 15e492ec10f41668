// The book most tests read: "line 1", "line 2" ..., with chosen lines replaced
// and, where a test needs them, menu entries "Entry 1" ... with their sections.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tomec/image_writer.h"

namespace tome {

// The texts of lines from..to of a NumberedBook.
inline std::vector<std::string> NumberedLines(int from, int to) {
  std::vector<std::string> l;
  for (int i = from; i <= to; ++i) l.push_back("line " + std::to_string(i));
  return l;
}

inline BookLayout NumberedBook(int lines,
                               const std::vector<std::pair<int, std::string>>& replaced = {}) {
  BookLayout b;
  b.lines = NumberedLines(1, lines);
  for (const auto& [line, text] : replaced) b.lines[static_cast<std::size_t>(line - 1)] = text;
  return b;
}

// Entry i starts its section at line i * every; a width pads or cuts its name with dots.
inline BookLayout WithEntries(BookLayout b, int entries, int every, int width = 0) {
  for (int i = 1; i <= entries; ++i) {
    std::string name = "Entry " + std::to_string(i);
    if (width > 0) name.resize(static_cast<std::size_t>(width), '.');
    b.menuEntries.push_back(name);
    b.sectionStarts.push_back(i * every);
  }
  return b;
}

inline BookLayout Titled(BookLayout b, std::string title) {
  b.title = std::move(title);
  return b;
}

}  // namespace tome
