// CPU time of the terminal frame for the keys a reader presses most, on the
// screens that the reader itself draws for the prose book, xterm-256color.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/scan_codes.h"
#include "platform/terminal/painter.h"
#include "platform/terminal/terminfo_strings.h"
#include "platform/video_bios.h"
#include "prose_book.h"
#include "support/reader_run.h"

namespace tome {
namespace {

constexpr int Rows = 25;

// What one key left: the screen, and the scrolls the reader asked for on the way.
struct Step {
  std::vector<Cell> cells;
  std::vector<ScrollCall> scrolls;
  TextCursor cursor;
};

// The steps of the keys, pressed after a page down from the start, and that
// page's step first where `withStart`; the keys of the repeated benchmarks end
// where they began.
std::vector<Step> Steps(const std::vector<uint8_t>& scans, bool withStart = false) {
  ReaderRun run(ProseBook(1500), VgaColourAnswers(), Rows);
  std::vector<Step> steps;
  auto capture = [&] {
    const VideoBiosState& bios = VideoBios;
    steps.push_back(
        {std::vector<Cell>(TextScreen.begin(), TextScreen.begin() + Rows * ScreenColumns),
         run.backend.scrolls,
         {bios.cursorRow, bios.cursorCol, bios.cursorHidden, false}});
    run.backend.scrolls.clear();
  };
  run.Keys({Ext(scan::PgDn)});
  run.Then(capture);
  for (uint8_t s : scans) {
    run.Keys({Ext(s)});
    run.Then(capture);
  }
  run.Run();
  if (!withStart) steps.erase(steps.begin());
  return steps;
}

// Touches `bytes` of other memory, as the rest of the system does while a
// reader waits for a key, so that the next step starts with colder caches.
void Evict(std::size_t bytes) {
  static std::vector<char> other;
  other.resize(bytes);
  for (std::size_t i = 0; i < bytes; i += 64) other[i] = static_cast<char>(other[i] + 1);
  benchmark::ClobberMemory();
}

// Keys painted as items, and the bytes each sent.
void ReportKeys(benchmark::State& state, std::size_t keys, std::size_t bytes) {
  state.SetItemsProcessed(static_cast<int64_t>(keys));
  state.counters["bytes/key"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(keys));
}

std::size_t Paint(Painter& frame, const Step& s) {
  for (const auto& c : s.scrolls) frame.Scroll(c.firstRow, c.lastRow, c.insertAtTop);
  frame.Paint({s.cells, Rows, false}, s.cursor, Palette::Vga256);
  return frame.TakeOutput().size();
}

void PaintSteps(benchmark::State& state, const std::vector<Step>& steps) {
  Painter frame(*TerminfoStringsFor("xterm-256color"));
  frame.Forget(ScreenColumns, Rows);
  Paint(frame, steps.back());
  std::size_t bytes = 0;
  const auto evicted = static_cast<std::size_t>(state.range(0)) << 20;
  for (auto _ : state) {
    for (const Step& s : steps) {
      if (evicted != 0) {
        state.PauseTiming();
        Evict(evicted);
        state.ResumeTiming();
      }
      bytes += Paint(frame, s);
    }
  }
  ReportKeys(state, state.iterations() * steps.size(), bytes);
}

// `count` presses of `there`, then as many of `back`.
std::vector<uint8_t> ThereAndBack(uint8_t there, uint8_t back, std::size_t count) {
  std::vector<uint8_t> scans(count, there);
  scans.insert(scans.end(), count, back);
  return scans;
}

void BM_FrameLineDownAndUp(benchmark::State& state) {
  static const std::vector<Step> steps = Steps(ThereAndBack(scan::Down, scan::Up, 40));
  PaintSteps(state, steps);
}
// Hot, and after 2 MB (caches but the last level cold) or 64 MB of other work,
// whose touching takes far longer than the paints it cools.
BENCHMARK(BM_FrameLineDownAndUp)->Arg(0);
BENCHMARK(BM_FrameLineDownAndUp)->Arg(2)->Arg(64)->Iterations(20);

void BM_FramePageDownAndUp(benchmark::State& state) {
  static const std::vector<Step> steps = Steps(ThereAndBack(scan::PgDn, scan::PgUp, 10));
  PaintSteps(state, steps);
}
BENCHMARK(BM_FramePageDownAndUp)->Arg(0);
BENCHMARK(BM_FramePageDownAndUp)->Arg(2)->Arg(64)->Iterations(50);

// A reader's first keys, by a frame that has painted one page and answered
// no other question yet: Down, Up and PgDn, as bench/versus_less.py presses them.
void BM_FrameFirstKeys(benchmark::State& state) {
  static const std::vector<Step> steps = Steps({scan::Down, scan::Up, scan::PgDn}, true);
  const TerminfoStrings strings = *TerminfoStringsFor("xterm-256color");
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto frame = std::make_unique<Painter>(strings);
    frame->Forget(ScreenColumns, Rows);
    Paint(*frame, steps.front());
    state.ResumeTiming();
    for (std::size_t i = 1; i < steps.size(); ++i) bytes += Paint(*frame, steps[i]);
  }
  ReportKeys(state, state.iterations() * (steps.size() - 1), bytes);
}
BENCHMARK(BM_FrameFirstKeys);

}  // namespace
}  // namespace tome
