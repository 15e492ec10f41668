// Turning a book image back into a source that compiles to the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tome {

struct ExtractOutcome {
  std::string source;
  // Empty on success; otherwise why no source gives this image back (an
  // image not made by this compiler, or an inconsistent one).
  std::string error;
};

// With helpDoc, the source names that file (.helpdoc) for the reader's help text.
ExtractOutcome ExtractSource(const std::vector<uint8_t>& image, const std::string& helpDoc = "");

}  // namespace tome
