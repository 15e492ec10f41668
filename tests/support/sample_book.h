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
// Replaces dictionary entries in text by their codes, longest entry first.
std::string PackText(const std::string& text, const std::vector<std::string>& dictionary);

}  // namespace tome
