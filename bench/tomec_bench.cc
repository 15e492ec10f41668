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

// A line of 500,000 "{a", which looks like markup everywhere and is none:
// refused in well under 0.1 s, for no scan of it may go back over it.
void BM_RefuseALineOfBraces(benchmark::State& state) {
  std::string source;
  for (int i = 0; i < 500000; ++i) source += "{a";
  for (auto _ : state) {
    CompileOutcome out = CompileSource(source);
    if (!out.image.empty()) state.SkipWithError("a line of a million characters compiled");
  }
}
BENCHMARK(BM_RefuseALineOfBraces)->Unit(benchmark::kMillisecond);

// A changelog's worth of 3,500 lines with names, quotes and dashes that code
// page 437 lacks, compiled with substitution; the goal is under 100 ms.
void BM_CompileAChangelogWithSubstitution(benchmark::State& state) {
  const std::vector<std::string> pieces = {
      "  * Fix the “parser” so that it stops—at last—on bad input … (Closes: #",
      "  * New upstream release, thanks to Łukasz, Jiří Dvořák and Ondřej Surý.",
      "  * Don’t ship the ‘tests’ folder; it holds – among others – 林博仁's files.",
      "",
      " -- Ævar Arnfjörð Bjarmason <avarab@example.org>  Mon, 01 Jan 2024 12:00:00 +0100",
      "package (2.9.14+dfsg-1) unstable; urgency=medium",
      "  * Update the symbols file."};
  std::string source;
  for (int n = 0; n < 3500; ++n) source += pieces[n % pieces.size()] + std::to_string(n) + "\n";
  CompileOutcome out;
  for (auto _ : state) {
    out = CompileSource(source, {.substitute = true});
    benchmark::DoNotOptimize(out.image.data());
  }
  if (out.image.empty()) state.SkipWithError("the changelog does not compile");
  state.counters["replaced"] = static_cast<double>(out.substitutions.Total());
}
BENCHMARK(BM_CompileAChangelogWithSubstitution)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tome
