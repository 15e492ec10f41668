/*
 * Decides whether the command line asks for a document instead of the carried book, and hands the
 * process to tomec to show it. DocumentToShow only sorts the parameters; ShowDocument takes its
 * answer and does the checks that need no new process first, so that each obstacle gets its own
 * message.
 */
#include "app/file_view.h"

#include <cstring>

#include "app/colours.h"
#include "platform/book_compiler.h"
#include "platform/dos_services.h"
#include "platform/own_executable.h"

namespace tome {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Shaped as the whole numbers a colour scheme is read from, whatever its value.
bool LooksLikeNumber(std::string_view param) {
  // Blanks, one sign and a $ may come before the digits: " -$1F" passes, while "-", "$" and "5 "
  // do not.
  std::size_t i = param.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  if (param[i] == '+' || param[i] == '-') ++i;
  bool hex = i < param.size() && param[i] == '$';
  if (hex) ++i;
  if (i == param.size()) return false;
  for (; i < param.size(); ++i) {
    if (!(hex ? IsHexDigit(param[i]) : IsDigit(param[i]))) return false;
  }
  return true;
}

}  // namespace

bool IsDocumentName(std::string_view param) {
  // Has to come before the next test, which turns down whatever starts with a minus.
  if (param == "-") return true;
  return !param.empty() && param[0] != '-' && !LooksLikeNumber(param);
}

std::optional<DocumentView> DocumentToShow(const std::vector<std::string>& args, bool inputIsText,
                                           bool hasOwnFile) {
  // A named file is looked for first, so it wins over text on standard input.
  if (args.size() == 1 && IsDocumentName(args[0])) return DocumentView{args[0], ""};
  if (!inputIsText || !hasOwnFile) return std::nullopt;
  if (args.empty()) return DocumentView{"-", ""};
  if (args.size() == 1 && ColourOption(args[0])) return DocumentView{"-", args[0]};
  return std::nullopt;
}

std::string ShowDocument(const DocumentView& view) {
  if (!StandardOutputIsTerminal())
    return "standard output is not a terminal; tome shows text full screen on one";
  std::optional<std::string> self = OwnExecutableName();
  if (!self) return "cannot tell which file this reader is, which a book is made from";
  std::string tomec = FindBookCompiler(DirectoryOf(*self));
  if (tomec.empty()) {
    return "tomec makes a book of a file for tome to show, and there is none in " +
           DirectoryOf(*self) + " or along PATH";
  }
  std::vector<std::string> argv{tomec, "--view", "--run", "--reader", *self, view.document};
  if (!view.scheme.empty()) argv.insert(argv.end(), {"--scheme", view.scheme});
  int error = ReplaceProcess(tomec, argv);
  // Reached only when the process was not replaced.
  return "cannot start " + tomec + ": " + std::strerror(error);
}

}  // namespace tome
