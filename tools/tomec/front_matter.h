// A YAML front matter block at the top of a Markdown file ("---" lines around
// "key: value" lines and lists), read as far as a book's settings need.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tomec/diagnostics.h"

namespace tome {

struct FrontMatterValue {
  std::u32string text;
  int line = 0;
};

struct FrontMatterEntry {
  std::string key;
  int line = 0;
  std::vector<FrontMatterValue> values;  // one for a scalar, any number for a list
};

struct FrontMatter {
  std::vector<FrontMatterEntry> entries;
  int lines = 0;  // lines the block takes, its fences included; 0 when there is none
};

// The front matter of a document (without a byte order mark); a "---" with no
// closing line is no front matter, but a thematic break.
FrontMatter ReadFrontMatter(std::string_view document, Diagnostics& diags);

}  // namespace tome
