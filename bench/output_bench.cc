// Sending a layout-full book to a file and printing it to a file destination:
// time per command, and how many write calls it takes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "book/line_access.h"
#include "output/printing.h"
#include "output/send_to_file.h"
#include "support/full_book.h"
#include "support/reader_run.h"

namespace tome {
namespace {

// Write system calls this process has made so far.
long WriteCalls() {
  std::ifstream io("/proc/self/io");
  for (std::string key; io >> key;) {
    long value = 0;
    io >> value;
    if (key == "syscw:") return value;
  }
  return -1;
}

std::string ScratchFile(const char* what) {
  return (std::filesystem::temp_directory_path() /
          ("tome-output-bench-" + std::to_string(getpid()) + "-" + what))
      .string();
}

void SetCounters(benchmark::State& state, long writes, const std::string& path) {
  std::error_code ec;
  auto bytes = static_cast<double>(std::filesystem::file_size(path, ec));
  if (ec || bytes < 100000) state.SkipWithError("the command did not write the whole book");
  state.counters["bytes"] = bytes;
  state.counters["write_calls"] = static_cast<double>(writes);
  state.counters["bytes_per_write"] = writes > 0 ? bytes / static_cast<double>(writes) : 0;
  state.SetLabel(std::to_string(LineCount) + " lines");
}

void BM_SendWholeBookToFile(benchmark::State& state) {
  static const BookLayout book = FullBook();
  ReaderRun run(book);
  run.Start();
  // The name prompt takes 37 characters: a short name in the scratch folder.
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  const std::string name = "tome-bench-" + std::to_string(getpid()) + ".txt";
  const std::string path = std::filesystem::absolute(name).string();
  long writes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(path);
    run.Keys(std::vector{Key('w')} + Typed(name) + std::vector{Key(13)});
    long before = WriteCalls();
    state.ResumeTiming();
    SendToFile();
    state.PauseTiming();
    writes = WriteCalls() - before;
    state.ResumeTiming();
  }
  SetCounters(state, writes, path);
  std::filesystem::remove(path);
  std::filesystem::current_path(home);
}
BENCHMARK(BM_SendWholeBookToFile)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_PrintWholeBookToFile(benchmark::State& state) {
  static const BookLayout book = FullBook();
  ReaderRun run(book);
  run.Start();
  run.backend.recordPrinter = false;
  const std::string path = ScratchFile("job.prn");
  setenv("TOME_PRINTER", path.c_str(), 1);
  long writes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(path);
    // Epson, the whole book, page length 66, no pauses, line drawing as it is.
    run.Keys({Key('e'), Key('w'), Key(13), Key(13), Key(13)});
    long before = WriteCalls();
    state.ResumeTiming();
    PrintText();
    state.PauseTiming();
    writes = WriteCalls() - before;
    state.ResumeTiming();
  }
  SetCounters(state, writes, path);
  unsetenv("TOME_PRINTER");
  std::filesystem::remove(path);
}
BENCHMARK(BM_PrintWholeBookToFile)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tome
