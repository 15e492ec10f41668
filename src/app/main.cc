// The reader's entry: answer what the command line asks instead of reading, hand
// a file to show over to tomec, find the book in our own executable, then run on
// the terminal.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/file_view.h"
#include "app/fresh_machine.h"
#include "app/start_up.h"
#include "book/bound_book.h"
#include "book/kept_place.h"
#include "platform/book_compiler.h"
#include "platform/dos_services.h"
#include "platform/own_executable.h"
#include "platform/terminal/terminal_backend.h"

// The reader throws nothing; the C++ library's own handler for an exception
// nobody catches would bring its name demangler, 50 KB, into every reader.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
  std::abort();
}
}  // namespace __gnu_cxx

int main(int argc, char** argv) {
  std::vector<std::string> args;
  if (argc > 0) args.assign(argv + 1, argv + argc);
  if (std::optional<tome::CommandLineAnswer> answer = tome::AnswerCommandLine(args)) {
    std::fputs(answer->out.c_str(), stdout);
    std::fputs(answer->err.c_str(), stderr);
    return answer->exitCode;
  }
  std::string problem;
  if (!tome::FindOwnExecutable(argc > 0 ? argv[0] : nullptr, problem)) {
    std::fprintf(stderr, "tome: %s\n", problem.c_str());
    return 1;
  }
  if (std::optional<tome::DocumentView> view =
          tome::DocumentToShow(args, tome::StandardInputIsText(),
                               tome::OwnExecutableName().has_value())) {
    std::fprintf(stderr, "tome: %s\n", tome::ShowDocument(*view).c_str());
    return 1;
  }
  tome::BoundBook loaded = tome::LoadBoundBook(tome::OwnExecutable->path);
  if (loaded != tome::BoundBook::Loaded) {
    std::fprintf(stderr, "tome: %s\n", tome::BoundBookProblem(loaded).data());
    return 1;
  }
  std::unique_ptr<tome::Backend> backend = tome::MakeTerminalBackend();
  tome::StartFreshMachine(*backend);
  tome::CommandLine = std::move(args);
  tome::KeepPlaceBetweenRuns = true;
  tome::ProgramEntry();
}
