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

ExtractOutcome ExtractSource(const std::vector<uint8_t>& image);

}  // namespace tome
