// Showing any file, or the text on standard input, at once: the book compiler
// installed beside the reader makes a book of it in memory and runs a reader
// on it, in place of this one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tome {

// A lone parameter that names a file to show ("-" for standard input): not a
// number, which is always a colour scheme, and no option.
bool IsDocumentName(std::string_view param);
struct DocumentView {
  std::string document;  // a file, or "-" for standard input
  std::string scheme;    // the parameter that names a colour scheme, or empty
};
// What the reader is asked to show instead of its book: the file a lone
// parameter names; with no parameter or a colour scheme's, standard input
// when it is a pipe or a file and the reader has a file of its own (one that
// tomec runs from memory is showing the book it was made for); else nothing.
std::optional<DocumentView> DocumentToShow(const std::vector<std::string>& args, bool inputIsText,
                                           bool hasOwnFile);
// Hands the process over to tomec to show it; returns only when that cannot be
// done, with what stands in the way.
std::string ShowDocument(const DocumentView& view);

}  // namespace tome
