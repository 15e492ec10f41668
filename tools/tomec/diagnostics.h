// What the book compiler tells an author: errors and warnings tied to a place
// in the source, each kind of mistake said once however often it is made.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace tome {

// Mistakes that tend to come many at a time; the others stand alone.
enum class Group {
  None,
  Unencodable,   // a character that code page 437 lacks (an error)
  TooWide,       // a line past the last column the reader can show
  TooLong,       // a line past what search, print and send take
  NotDirective,  // a line shaped like a directive that names none
  MenuColumns,   // an entry longer than a three-column menu shows
  ColourInText,  // a colour tag in a line of text
  BraceInCells,  // a brace in a row of cells that looks like a tag
};
inline constexpr std::size_t GroupCount = static_cast<std::size_t>(Group::BraceInCells) + 1;

struct Diagnostic {
  int line = 0;    // 1-based source line; 0 for the book as a whole
  int column = 0;  // 1-based character of that line; 0 for the whole line
  bool warning = false;
  std::string message;
  Group group = Group::None;
};

// The diagnostics of one compile. It keeps the first few of each group and a
// bounded number of the rest and counts all of them, so that a source made of
// one mistake costs no more than a handful.
class Diagnostics {
 public:
  void Add(Diagnostic d);
  // Into source order; what concerns the book as a whole comes last.
  void Sort();
  // Takes in the diagnostics of another pass over the same book, counts and all.
  void Merge(const Diagnostics& other);
  // For a source laid out from another text: each line placed on the line of
  // that text it came from, which `origin` gives; columns no longer apply.
  template <class Origin>
  void MoveToOrigins(Origin origin) {
    for (Diagnostic& d : kept_) {
      if (d.line <= 0) continue;
      d.line = origin(d.line);
      d.column = 0;
    }
  }

  bool HasErrors() const { return errors_ > 0; }
  // How many there were of a group, kept or not.
  std::size_t Count(Group g) const { return counts_[static_cast<std::size_t>(g)]; }
  std::size_t Errors() const { return errors_; }
  std::size_t Warnings() const { return warnings_; }

  // What is kept.
  auto begin() const { return kept_.begin(); }
  auto end() const { return kept_.end(); }
  std::size_t size() const { return kept_.size(); }
  bool empty() const { return kept_.empty(); }
  const Diagnostic& operator[](std::size_t i) const { return kept_[i]; }

  static constexpr std::size_t KeptPerGroup = 20;
  static constexpr std::size_t KeptAlone = 100;  // of errors, and of warnings

 private:
  std::vector<Diagnostic> kept_;
  std::array<std::size_t, GroupCount> counts_{};
  std::size_t keptErrorsAlone_ = 0, keptWarningsAlone_ = 0;
  std::size_t errors_ = 0, warnings_ = 0;
};

inline void AddError(Diagnostics& d, int line, int column, std::string message,
                     Group group = Group::None) {
  d.Add({line, column, false, std::move(message), group});
}
inline void AddWarning(Diagnostics& d, int line, int column, std::string message,
                       Group group = Group::None) {
  d.Add({line, column, true, std::move(message), group});
}
inline bool HasErrors(const Diagnostics& d) {
  return d.HasErrors();
}

// "guide.txt:12:5: error: ..." as compilers write it.
std::string FormatDiagnostic(const std::string& sourceName, const Diagnostic& d);

// What tomec prints of a compile's diagnostics: every kind of error before any
// warning; the first 20 unencodable characters and a line that names the way
// through; a group of warnings as one line with its count and first lines; at
// most 50 lines of each, and then how many more there are.
std::vector<std::string> ReportLines(const std::string& sourceName, const Diagnostics& d);

}  // namespace tome
