// Counting every match of a pattern in the full book, as "match N of M" does:
// each line the sifting lets through is matched, and the lines with a match
// are matched again for where each one lies.
#include <benchmark/benchmark.h>

#include <string>

#include "book/line_access.h"
#include "search/pattern.h"
#include "search/pattern_text.h"
#include "search/upper_line.h"
#include "support/full_book.h"
#include "support/reader_run.h"

namespace tome {
namespace {

// A literal with a choice, a class repeated, words of an alternation, words by
// \b and \w, and an alternation that is nowhere (nothing to sift with).
constexpr const char* Patterns[] = {"line(s|)", "[a-z]{7}", "book|line|page", "\\b\\w+ing\\b",
                                    "quartz|xylophone"};

void BM_PatternCountInFullBook(benchmark::State& state) {
  ReaderRun run(FullBook());
  run.Start();
  const char* pattern = Patterns[state.range(0)];
  if (!CompilePattern(pattern).empty()) return state.SkipWithError("the pattern does not compile");
  MarkLastPattern();
  int64_t matches = 0;
  for (auto _ : state) {
    PrepareUpperLines();
    PreparePatternText();
    matches = CountPatternMatches(1, LineCount);
    benchmark::DoNotOptimize(matches);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * LineCount);
  state.SetLabel(std::string(pattern) + "; " + std::to_string(matches) + " matches in " +
                 std::to_string(LineCount) + " lines");
}
BENCHMARK(BM_PatternCountInFullBook)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tome
