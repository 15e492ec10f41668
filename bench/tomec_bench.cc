// Time to compile a book at the line limit: 16,800 lines in 140 sections,
// packed. The goal is well under a second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "book/book_image.h"
#include "tomec/compiler.h"

namespace tome {
namespace {

// Short lines of prose with colour codes, tabs and accents here and there, so
// that the packed book still fits the two stores.
std::string LimitBook() {
  const std::vector<std::string> words = {
      "the",   "reader", "shows", "a",    "book",  "page", "by",   "line",  "and",
      "finds", "text",   "in",    "its",  "own",   "one",  "of",   "them",  "with",
      "menu",  "keys",   "move",  "mark", "print", "file", "café", "left",  "right",
      "up",    "down",   "to",    "from", "where", "what", "when", "every", "section"};
  std::string source = ".title A book at the line limit\n.margin 2\n";
  unsigned seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  for (int n = 1; n <= MaxLines; ++n) {
    if (n % 120 == 1) {
      int section = n / 120 + 1;
      source += section <= MaxMenuEntries ? ".section Part " + std::to_string(section) + "\n"
                                          : ".section\n";
    }
    if (n % 6 == 0) {
      source += "\n";
      continue;
    }
    std::string line;
    for (unsigned w = 0, count = 1 + next() % 2; w < count; ++w) {
      const std::string& word = words[next() % words.size()];
      line += w == 0 ? "" : " ";
      line += next() % 9 == 0 ? "{b}" + word + "{/b}" : word;
    }
    if (n % 50 == 0) line = "\t" + line;
    source += line + "\n";
  }
  return source;
}

void BM_CompileBookAtLineLimit(benchmark::State& state) {
  const std::string source = LimitBook();
  CompileOutcome out;
  for (auto _ : state) {
    out = CompileSource(source);
    benchmark::DoNotOptimize(out.image.data());
  }
  if (out.image.empty()) {
    state.SkipWithError("the benchmark book does not compile");
    return;
  }
  state.counters["lines"] = out.stats.lines;
  state.counters["plain_bytes"] = static_cast<double>(out.stats.plainBytes);
  state.counters["packed_bytes"] = static_cast<double>(out.stats.packedBytes);
}
BENCHMARK(BM_CompileBookAtLineLimit)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tome
