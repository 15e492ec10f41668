// A small book that shows every kind of line the reader draws; bound into the
// reader until the sample guide can be compiled.
#pragma once

#include <string>
#include <vector>

#include "tomec/image_writer.h"

namespace tome {

BookLayout SampleBook();
// A longer book with a contents menu of three sections and headings.
BookLayout SectionedBook();
// A book of some 4 MB that only the large image holds: 120,000 lines in 200
// sections, chapters and their notes a level below, one line with a needle.
BookLayout LargeTestBook();
// Replaces dictionary entries in text by their codes, longest entry first.
std::string PackText(const std::string& text, const std::vector<std::string>& dictionary);

}  // namespace tome
