// A global search that finds nothing, in a book filled to the layout's
// limits, and grep -c -i -F over the same text repeated to about 100 MB.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "book/book_image.h"
#include "book/line_access.h"
#include "platform/keyboard.h"
#include "search/text_search.h"
#include "support/reader_run.h"
#include "support/sample_book.h"

namespace tome {
namespace {

// Not in the book's text, so every line is decoded and tested: one of rare
// letters, one of the commonest.
constexpr const char* Needles[] = {"xylophone", "intense"};

constexpr const char* Prose =
    "When the reader opens a book it shows the first page between two status rows, and every "
    "key the user presses moves the view, asks a question or starts a command. Searching is "
    "the plainest of them: the text that was asked for is looked for in each line in turn, "
    "from the start of the book or of the current section, with no index and no memory of "
    "earlier searches beyond the line where the last one stopped. A long book of short lines "
    "costs more per character than a short book of long ones, because each line is found "
    "through its entry in the line index, unpacked from its store and turned to capitals "
    "before it is compared. Nothing else would make the answer come sooner on a machine of "
    "the time; on a present one the whole book is read in the blink of an eye, and the "
    "question becomes whether the reader keeps up with the tools that people use every day "
    "to look for words in files, such as the ones that count matching lines in large logs.";

std::vector<std::string> Words() {
  std::vector<std::string> words;
  std::istringstream in(Prose);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The 128 substrings of two to six characters that save the most when packed.
std::vector<std::string> Dictionary() {
  std::map<std::string, int> counts;
  std::string text(Prose);
  for (std::size_t i = 0; i < text.size(); ++i) {
    for (std::size_t n = 2; n <= 6 && i + n <= text.size(); ++n) ++counts[text.substr(i, n)];
  }
  std::vector<std::pair<int, std::string>> scored;
  for (const auto& [s, c] : counts) scored.push_back({-c * static_cast<int>(s.size() - 1), s});
  std::sort(scored.begin(), scored.end());
  std::vector<std::string> dictionary;
  for (std::size_t i = 0; i < scored.size() && dictionary.size() < DictionaryEntries; ++i) {
    dictionary.push_back(scored[i].second);
  }
  return dictionary;
}

// 16,800 packed lines of prose, the two stores filled to within a word.
BookLayout FullBook() {
  BookLayout b;
  b.title = "Full book";
  b.packed = true;
  b.dictionary = Dictionary();
  std::vector<std::string> words = Words();
  std::size_t next = 0;
  const int linesPerStore = MaxLines / 2;
  for (int store = 0; store < 2; ++store) {
    int left = static_cast<int>(StoreSize);
    for (int n = 0; n < linesPerStore; ++n) {
      int target = left / (linesPerStore - n) - 1;
      std::string text;
      std::string packed;
      for (;;) {
        std::string longer = text.empty() ? words[next] : text + " " + words[next];
        std::string longerPacked = PackText(longer, b.dictionary);
        if (static_cast<int>(longerPacked.size()) > target && !text.empty()) break;
        text = longer;
        packed = longerPacked;
        next = (next + 1) % words.size();
        if (static_cast<int>(packed.size()) >= target) break;
      }
      packed.resize(std::min<std::size_t>(packed.size(), static_cast<std::size_t>(target)));
      b.lines.push_back(packed);
      left -= static_cast<int>(packed.size()) + 1;
    }
  }
  return b;
}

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

// The same text, repeated to about 100 MB so that grep's start-up hardly counts.
void BM_GrepCountIgnoreCase(benchmark::State& state) {
  const std::string& text = FullBookText::Get().text;
  std::filesystem::path file = std::filesystem::temp_directory_path() /
                               ("tome-search-bench-" + std::to_string(getpid()) + ".txt");
  std::size_t copies = 100'000'000 / text.size() + 1;
  {
    std::ofstream out(file, std::ios::binary);
    for (std::size_t i = 0; i < copies; ++i) out.write(text.data(), static_cast<long>(text.size()));
  }
  const char* needle = Needles[state.range(0)];
  std::string command =
      std::string("LC_ALL=C grep -c -i -F ") + needle + " " + file.string() + " > /dev/null";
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
BENCHMARK(BM_GrepCountIgnoreCase)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tome
