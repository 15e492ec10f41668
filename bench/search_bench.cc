// A global search that finds nothing, in a book filled to the layout's
// limits, and grep -c -i -F over the same text repeated to about 100 MB; and
// the same for a pattern search, against grep -c -i -E.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "book/book_image.h"
#include "book/line_access.h"
#include "platform/keyboard.h"
#include "search/pattern_search.h"
#include "search/text_search.h"
#include "support/full_book.h"
#include "support/reader_run.h"
#include "support/sample_book.h"

namespace tome {
namespace {

// Not in the book's text, so every line is decoded and tested: one of rare
// letters, one of the commonest.
constexpr const char* Needles[] = {"xylophone", "intense"};

// Patterns that match nothing there: with a rare literal, with common letters
// only, with no letter every match must hold, and with a rare one among classes.
constexpr const char* Patterns[] = {"xylo(phone|graph)", "intens(e|ity)", "[0-9]{2,}",
                                    "\\bq[a-z]*ing\\b"};

// The full book and its decoded text, a line end after each line; made once.
struct FullBookText {
  BookLayout book = FullBook();
  std::string text;
  std::size_t storeBytes[2] = {0, 0};

  FullBookText() {
    ReaderRun run(book);
    run.Start();
    for (std::size_t i = 0; i < book.lines.size(); ++i) {
      storeBytes[i < FirstStoreLines() ? 0 : 1] += book.lines[i].size() + 1;
    }
    for (int n = 1; n <= LineCount; ++n) {
      String255 s;
      GetLineText(static_cast<unsigned>(n), s, false);
      text.append(s.View());
      text.push_back('\n');
    }
  }
  static const FullBookText& Get() {
    static const FullBookText full;
    return full;
  }
};

void BM_GlobalSearchFindingNothing(benchmark::State& state) {
  const FullBookText& full = FullBookText::Get();
  // Other benchmarks load their own books: this one starts the reader on its own.
  ReaderRun run(full.book);
  run.Start();
  const char* needle = Needles[state.range(0)];
  std::vector<KeyEvent> keys{Key('f')};
  for (const char* c = needle; *c; ++c) keys.push_back(Key(*c));
  keys.push_back(Key(13));  // the text
  keys.push_back(Key('g'));
  for (auto _ : state) {
    run.Keys(keys);
    SearchBook(false);
    if (ResumeLine != 1) state.SkipWithError("the needle was found");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(full.text.size()));
  state.SetLabel(std::string(needle) + "; " + std::to_string(LineCount) + " lines, stores " +
                 std::to_string(full.storeBytes[0]) + " + " + std::to_string(full.storeBytes[1]) +
                 " of " + std::to_string(StoreSize) + " bytes, " +
                 std::to_string(full.text.size()) + " bytes decoded");
}
BENCHMARK(BM_GlobalSearchFindingNothing)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_PatternSearchFindingNothing(benchmark::State& state) {
  const FullBookText& full = FullBookText::Get();
  ReaderRun run(full.book);
  run.Start();
  const char* pattern = Patterns[state.range(0)];
  std::vector<KeyEvent> keys{Key('/')};
  for (const char* c = pattern; *c; ++c) keys.push_back(Key(*c));
  keys.push_back(Key(13));
  for (auto _ : state) {
    run.Keys(keys);
    FindPatternForward();
    if (PatternMatchLine != 0) state.SkipWithError("the pattern was found");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(full.text.size()));
  state.SetLabel(std::string(pattern) + "; " + std::to_string(LineCount) + " lines, " +
                 std::to_string(full.text.size()) + " bytes decoded");
}
BENCHMARK(BM_PatternSearchFindingNothing)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The same text, repeated to about 100 MB so that grep's start-up hardly counts.
void RunGrep(benchmark::State& state, const std::string& options, const char* needle) {
  const std::string& text = FullBookText::Get().text;
  std::filesystem::path file = std::filesystem::temp_directory_path() /
                               ("tome-search-bench-" + std::to_string(getpid()) + ".txt");
  std::size_t copies = 100'000'000 / text.size() + 1;
  {
    std::ofstream out(file, std::ios::binary);
    for (std::size_t i = 0; i < copies; ++i) out.write(text.data(), static_cast<long>(text.size()));
  }
  std::string command =
      "LC_ALL=C grep -c -i " + options + " '" + needle + "' " + file.string() + " > /dev/null";
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    int status = std::system(command.c_str());
    auto end = std::chrono::steady_clock::now();
    // grep -c exits with 1 when no line matched, as here.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) state.SkipWithError("grep did not run");
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  std::filesystem::remove(file);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(copies * text.size()));
  state.SetLabel(needle);
}

void BM_GrepCountIgnoreCase(benchmark::State& state) {
  RunGrep(state, "-F", Needles[state.range(0)]);
}
BENCHMARK(BM_GrepCountIgnoreCase)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_GrepExtendedCountIgnoreCase(benchmark::State& state) {
  RunGrep(state, "-E", Patterns[state.range(0)]);
}
BENCHMARK(BM_GrepExtendedCountIgnoreCase)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tome
