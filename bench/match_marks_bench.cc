// A page with every match of a search marked, against the same pages unmarked,
// on the prose book at 80 x 25, xterm-256color: the reader's drawing of a page
// down or up, and the frame's bytes and time for it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "book/moves.h"
#include "platform/scan_codes.h"
#include "platform/terminal/painter.h"
#include "platform/terminal/terminfo_strings.h"
#include "platform/video_bios.h"
#include "prose_book.h"
#include "search/match_marks.h"
#include "support/reader_run.h"

namespace tome {
namespace {

constexpr int Rows = 25;
constexpr int Pages = 10;

// What a search for each of these marks: none, a word of the book, its commonest.
constexpr const char* Searched[] = {"", "hope", "the"};

// The reader on the prose book after a search for Searched[which] (or none)
// and a page down, ready for more keys.
void StartMarked(ReaderRun& run, int which) {
  std::string text = Searched[which];
  if (!text.empty()) {
    run.Keys({Key('f')});
    for (char c : text) run.Keys({Key(c)});
    run.Keys({Key(13), Key('g')});
  }
  run.Keys({Ext(scan::PgDn)});
  run.Run();
}

void Label(benchmark::State& state, int which) {
  std::string text = Searched[which];
  state.SetLabel(text.empty() ? "unmarked" : "marked: " + text);
}

void BM_DrawPagesMarked(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  ReaderRun run(ProseBook(1500), VgaColourAnswers(), Rows);
  StartMarked(run, which);
  if (which > 0 && MarkedMatches == MarkKind::None) state.SkipWithError("nothing was marked");
  for (auto _ : state) {
    for (int i = 0; i < Pages; ++i) PageDown();
    for (int i = 0; i < Pages; ++i) PageUp();
  }
  state.SetItemsProcessed(state.iterations() * 2 * Pages);
  Label(state, which);
}
BENCHMARK(BM_DrawPagesMarked)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The screens after each of Pages page downs and as many page ups.
std::vector<std::vector<Cell>> PageScreens(int which) {
  ReaderRun run(ProseBook(1500), VgaColourAnswers(), Rows);
  std::vector<std::vector<Cell>> screens;
  auto capture = [&] {
    screens.emplace_back(TextScreen.begin(), TextScreen.begin() + Rows * ScreenColumns);
  };
  std::string text = Searched[which];
  if (!text.empty()) {
    run.Keys({Key('f')});
    for (char c : text) run.Keys({Key(c)});
    run.Keys({Key(13), Key('g')});
  }
  run.Keys({Ext(scan::PgDn)});
  for (uint8_t key : {scan::PgDn, scan::PgUp}) {
    for (int i = 0; i < Pages; ++i) {
      run.Keys({Ext(key)});
      run.Then(capture);
    }
  }
  run.Run();
  return screens;
}

void BM_FramePagesMarked(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const std::vector<std::vector<Cell>> screens = PageScreens(which);
  Painter frame(*TerminfoStringsFor("xterm-256color"));
  frame.Forget(ScreenColumns, Rows);
  const TextCursor cursor{1, 1, true, false};
  frame.Paint({screens.back(), Rows, false}, cursor, Palette::Vga256);
  frame.TakeOutput();
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& cells : screens) {
      frame.Paint({cells, Rows, false}, cursor, Palette::Vga256);
      bytes += frame.TakeOutput().size();
    }
  }
  const auto keys = static_cast<double>(state.iterations() * screens.size());
  state.SetItemsProcessed(static_cast<int64_t>(keys));
  state.counters["bytes/key"] = benchmark::Counter(static_cast<double>(bytes) / keys);
  Label(state, which);
}
BENCHMARK(BM_FramePagesMarked)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tome
