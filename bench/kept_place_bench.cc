// CPU time of what a kept place adds to start-up: the image's identity, and
// looking for its state file, with one there and without.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "book/book_image.h"
#include "book/kept_place.h"
#include "book/view_state.h"
#include "platform/state_files.h"
#include "support/numbered_book.h"
#include "tomec/image_writer.h"

namespace tome {
namespace {

void LoadBook() {
  static const std::vector<uint8_t> image = WriteImage(NumberedBook(2000)).image;
  LoadImageBytes(image.data());
}

void BM_ImageIdentity(benchmark::State& state) {
  LoadBook();
  for (auto _ : state) benchmark::DoNotOptimize(ImageIdentity());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(ImageSize));
}
BENCHMARK(BM_ImageIdentity);

// TakeKeptPlace as start-up runs it, state.range(0) saying whether a state file is there.
void BM_TakeKeptPlace(benchmark::State& state) {
  LoadBook();
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "tome-bench-state";
  std::filesystem::remove_all(folder);
  setenv("XDG_STATE_HOME", folder.c_str(), 1);
  unsetenv("TOME_STATE");
  KeepPlaceBetweenRuns = true;
  if (state.range(0)) WriteStateFile(PlaceFileName(ImageIdentity()), PlaceText(100));
  for (auto _ : state) {
    SavedTopLine = 0;
    TakeKeptPlace();
    benchmark::DoNotOptimize(SavedTopLine);
  }
  KeepPlaceBetweenRuns = false;
  std::filesystem::remove_all(folder);
  state.SetLabel(state.range(0) ? "state file present" : "no state file");
}
BENCHMARK(BM_TakeKeptPlace)->Arg(0)->Arg(1);

}  // namespace
}  // namespace tome
