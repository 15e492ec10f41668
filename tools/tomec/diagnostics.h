// What the book compiler tells an author: errors and warnings tied to a place
// in the source.
#pragma once

#include <string>
#include <vector>

namespace tome {

struct Diagnostic {
  int line = 0;    // 1-based source line; 0 for the book as a whole
  int column = 0;  // 1-based character of that line; 0 for the whole line
  bool warning = false;
  std::string message;
};

using Diagnostics = std::vector<Diagnostic>;

inline void AddError(Diagnostics& d, int line, int column, std::string message) {
  d.push_back({line, column, false, std::move(message)});
}
inline void AddWarning(Diagnostics& d, int line, int column, std::string message) {
  d.push_back({line, column, true, std::move(message)});
}
inline bool HasErrors(const Diagnostics& d) {
  for (const Diagnostic& x : d) {
    if (!x.warning) return true;
  }
  return false;
}

// "guide.txt:12:5: error: ..." as compilers write it.
inline std::string FormatDiagnostic(const std::string& sourceName, const Diagnostic& d) {
  std::string out = sourceName;
  if (d.line > 0) out += ":" + std::to_string(d.line);
  if (d.line > 0 && d.column > 0) out += ":" + std::to_string(d.column);
  out += d.warning ? ": warning: " : ": error: ";
  return out + d.message;
}

}  // namespace tome
