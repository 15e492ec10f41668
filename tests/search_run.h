// Running the reader for the search tests: a backend that also keeps what the
// bottom row showed whenever the screen was presented or the reader paused,
// and whose clock can move on while the reader scans.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_screen.h"
#include "screen/adapter.h"
#include "search/text_search.h"
#include "support/numbered_book.h"
#include "support/reader_run.h"

namespace tome {

struct WatchingBackend : FakeBackend {
  struct Shown {
    uint64_t at;
    std::string bottomRow;
  };
  std::vector<Shown> presented;
  // The bottom row while the reader paused, characters and attributes.
  std::string pausedRow;
  std::vector<uint8_t> pausedAttrs;
  int pausedMs = 0;
  // Milliseconds that pass each time the reader reads the clock.
  uint64_t msPerClockRead = 0;

  static const Cell* BottomCells() { return &TextScreen[(ScreenRows - 1) * ScreenColumns]; }

  void Present(const ScreenContents& screen, const TextCursor& cursor) override {
    FakeBackend::Present(screen, cursor);
    std::string row;
    for (int c = 0; c < ScreenColumns; ++c) row.push_back(static_cast<char>(BottomCells()[c].ch));
    presented.push_back({now, row});
  }
  void Pause(int ms) override {
    pausedMs += ms;
    pausedRow.clear();
    pausedAttrs.clear();
    for (int c = 0; c < ScreenColumns; ++c) {
      pausedRow.push_back(static_cast<char>(BottomCells()[c].ch));
      pausedAttrs.push_back(BottomCells()[c].attr);
    }
  }
  uint64_t Milliseconds() override {
    now += msPerClockRead;
    return now;
  }
};

// The reader on a WatchingBackend, with keys and checks queued on it.
class SearchRun {
 public:
  explicit SearchRun(const BookLayout& book, int rows = 25, ImageKind format = ImageKind::Classic)
      : run(book, VgaColourAnswers(), rows, format) {
    watch.size = run.backend.size;
    ActiveBackend = &watch;
  }
  ~SearchRun() { ActiveBackend = &run.backend; }
  SearchRun(const SearchRun&) = delete;
  SearchRun& operator=(const SearchRun&) = delete;

  WatchingBackend watch;
  ReaderRun run;

  void Keys(const std::vector<KeyEvent>& keys) {
    for (KeyEvent k : keys) watch.script.push_back({k, {}});
  }
  void Then(std::function<void()> check) { watch.script.push_back({{}, std::move(check)}); }
  // The whole reader; -1 when the keys ran out.
  int Run() { return run.Run(); }
};

// F, the text typed, Enter, and the answer to the global/local question.
inline std::vector<KeyEvent> Find(std::string_view text, char answer = 13) {
  return std::vector{Key('f')} + Typed(text) + std::vector{Key(13), Key(answer)};
}

// The line the last search found, or 0 when none was found since start.
inline int FoundLine() {
  return ResumeLine - 1;
}

}  // namespace tome
