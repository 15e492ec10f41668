// CPU time of drawing a whole page from the packed image.
#include <benchmark/benchmark.h>

#include "book/page.h"
#include "book/view_state.h"
#include "support/reader_run.h"
#include "support/sample_book.h"

namespace tome {
namespace {

// Prose-like lines with colour codes and tabs, packed with a dictionary of common pieces.
BookLayout ProseBook() {
  BookLayout b;
  b.packed = true;
  b.dictionary = {"the ", "and ", "ing ", "tion", " of ", "er ", "ed ", " to ",
                  "in",   "re",   "on",   "es",   "st",   "en",  "at",  "ou"};
  const std::string sentences[] = {
      "The reader draws \x06"
      "every line\x05 of the page straight from the packed text,",
      "\tdecoding the dictionary codes and the \x10"
      "colour changes\x11 as it goes along.",
      "Nothing is kept between pages: each move decodes again what it needs to show, and",
      "the station of the \x03"
      "marked block\x04 is tested for every row that is drawn.",
  };
  for (int i = 0; i < 2000; ++i) b.lines.push_back(PackText(sentences[i % 4], b.dictionary));
  return b;
}

void BM_ShowPage(benchmark::State& state) {
  ReaderRun run(ProseBook(), VgaColourAnswers(), 50);
  run.Start();
  int top = 1;
  for (auto _ : state) {
    TopLine = top;
    ShowPage();
    top = top > 1900 ? 1 : top + 48;
    benchmark::ClobberMemory();
  }
  state.SetLabel("48 text rows");
}
BENCHMARK(BM_ShowPage)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tome

BENCHMARK_MAIN();
