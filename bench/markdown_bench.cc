// Markdown books: compiling a generated document (headings, paragraphs, lists,
// tables, code) that nearly fills both text stores, in-process and as a whole
// tomec run with its peak memory; and tomec refusing a 10 MB document, both at
// its read limit and past it in the layout. Goals: under 0.5 s and 64 MB for
// the full book, under 2 s and 256 MB for the refusal.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "book/book_image.h"
#include "tomec/markdown.h"

namespace tome {
namespace {

constexpr const char* Vocabulary[] = {
    "reader",  "book",    "page",   "line",     "section", "menu",   "search",  "terminal",
    "colour",  "screen",  "status", "row",      "column",  "key",    "program", "compiler",
    "source",  "heading", "entry",  "contents", "margin",  "table",  "list",    "quote",
    "code",    "block",   "text",   "word",     "letter",  "number", "window",  "output",
    "printer", "file",    "store",  "packed",   "plain",   "bytes",  "limit",   "width",
    "shows",   "finds",   "moves",  "marks",    "prints",  "sends",  "runs",    "opens",
    "closes",  "keeps",   "cuts",   "wraps",    "draws",   "reads",  "writes",  "counts",
    "the",     "a",       "of",     "and",      "to",      "in",     "with",    "from",
    "every",   "each",    "one",    "two",      "many",    "few",    "long",    "short",
    "quickly", "slowly",  "always", "never",    "before",  "after",  "above",   "below"};

struct Words {
  unsigned seed = 2024;
  std::string operator()(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
      seed = seed * 1103515245u + 12345u;
      out += (i ? " " : "") + std::string(Vocabulary[(seed >> 16) % std::size(Vocabulary)]);
    }
    return out;
  }
};

// The front matter, which every generated document starts with.
constexpr const char* FrontMatter = "---\ntitle: Generated manual\n---\n\n";

// Chapter i, in the words that follow those of the chapters before it.
void AppendChapter(std::string& md, Words& w, int i) {
  std::string n = std::to_string(i);
  if (i % 6 == 1) md += "# Part " + std::to_string(i / 6 + 1) + "\n\n" + w(30) + ".\n\n";
  md += "## Chapter " + n + "\n\n" + w(40) + " **" + w(2) + "** " + w(30) + " `" + w(1) + "` " +
        w(20) + " [" + w(2) + "](https://example.org/" + n + ").\n\n";
  md += "- " + w(12) + "\n- " + w(6) + " *" + w(2) + "*\n  - " + w(8) + "\n\n";
  md += "| Name | Value | Note |\n|:--|--:|:-:|\n| " + w(1) + " | " + n + " | " + w(2) + " |\n| " +
        w(2) + " | " + n + "0 | " + w(1) + " |\n\n";
  md += "```\nint chapter_" + n + "() {\n  return " + n + ";\n}\n```\n\n> " + w(14) + "\n\n";
}

std::string Document(int chapters) {
  Words w;
  std::string md = FrontMatter;
  for (int i = 1; i <= chapters; ++i) AppendChapter(md, w, i);
  return md;
}

// The most chapters whose book still compiles.
const std::string& NearlyFullDocument() {
  static const std::string doc = [] {
    int low = 1, high = 2000;
    while (low < high) {
      int mid = (low + high + 1) / 2;
      if (CompileMarkdown(Document(mid), {}).image.empty()) {
        high = mid - 1;
      } else {
        low = mid;
      }
    }
    return Document(low);
  }();
  return doc;
}

// The smallest generated document of a multiple of 50 chapters and at least
// this many bytes.
std::string AtLeast(std::size_t bytes) {
  Words w;
  std::string md = FrontMatter;
  for (int i = 1; i % 50 != 1 || md.size() < bytes; ++i) AppendChapter(md, w, i);
  return md;
}

const std::string& TenMegabytes() {
  static const std::string md = AtLeast(10u << 20);
  return md;
}

// Just under the size tomec reads at all, so that the layout must find the
// limit: the start of the ten megabytes, as every document is of a longer one.
std::string LargestReadable() {
  return TenMegabytes().substr(0, (8u << 20) - 1);
}

void BM_MarkdownNearlyFullBook(benchmark::State& state) {
  const std::string& md = NearlyFullDocument();
  CompileOutcome out;
  for (auto _ : state) {
    out = CompileMarkdown(md, {});
    benchmark::DoNotOptimize(out.image.data());
  }
  state.counters["markdown_bytes"] = static_cast<double>(md.size());
  state.counters["lines"] = out.stats.lines;
  state.counters["store_fill_percent"] = 100.0 * out.stats.packedBytes / (2 * StoreSize);
}
BENCHMARK(BM_MarkdownNearlyFullBook)->Unit(benchmark::kMillisecond);

// Ten megabytes in-process, past the read limit: the layout stops at the line
// that would overfill the book.
void BM_MarkdownRefusesTenMegabytes(benchmark::State& state) {
  const std::string& md = TenMegabytes();
  CompileOutcome out;
  for (auto _ : state) {
    out = CompileMarkdown(md, {});
    benchmark::DoNotOptimize(out.image.data());
  }
  if (!out.image.empty()) state.SkipWithError("a book was made");
  state.counters["markdown_bytes"] = static_cast<double>(md.size());
}
BENCHMARK(BM_MarkdownRefusesTenMegabytes)->Unit(benchmark::kMillisecond);

struct Run {
  double seconds;
  long peakKilobytes;
  int exitCode;
};

// One whole tomec process on a file, with its peak resident memory. A forked
// child's peak counts the pages of the benchmark it was copied from, so tomec
// runs under time(1), which forks it from a process of its own size.
Run RunTomec(const std::string& markdown) {
  std::filesystem::path dir = std::filesystem::temp_directory_path();
  std::string source = (dir / ("tome-bench-" + std::to_string(getpid()) + ".md")).string();
  std::string image = source + ".img";
  std::string peak = source + ".peak";
  std::ofstream(source, std::ios::binary) << markdown;
  std::string tomec =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tomec").string();
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execl("/usr/bin/time", "time", "-f", "%M", "-o", peak.c_str(), tomec.c_str(), source.c_str(),
          "--image-only", "-o", image.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The last line is the peak; a failed run says so on the line before.
  long kilobytes = -1;
  std::ifstream said(peak);
  for (std::string line; std::getline(said, line);) kilobytes = std::atol(line.c_str());
  std::filesystem::remove(source);
  std::filesystem::remove(image);
  std::filesystem::remove(peak);
  return {seconds, kilobytes, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

void ProcessBenchmark(benchmark::State& state, const std::string& markdown, int expectedExit) {
  Run run{};
  for (auto _ : state) {
    run = RunTomec(markdown);
    state.SetIterationTime(run.seconds);
  }
  if (run.exitCode != expectedExit) {
    state.SkipWithError(("tomec exited with " + std::to_string(run.exitCode)).c_str());
    return;
  }
  state.counters["markdown_bytes"] = static_cast<double>(markdown.size());
  state.counters["peak_MB"] = run.peakKilobytes / 1024.0;
}

// Whole tomec runs, timed by hand, five times over.
void WholeRuns(benchmark::internal::Benchmark* b) {
  b->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
}

void BM_TomecMarkdownNearlyFullBook(benchmark::State& state) {
  ProcessBenchmark(state, NearlyFullDocument(), 0);
}
BENCHMARK(BM_TomecMarkdownNearlyFullBook)->Apply(WholeRuns);

void BM_TomecRefusesTenMegabytesOfMarkdown(benchmark::State& state) {
  const std::string& md = TenMegabytes();
  ProcessBenchmark(state, md, 1);
}
BENCHMARK(BM_TomecRefusesTenMegabytesOfMarkdown)->Apply(WholeRuns);

void BM_TomecRefusesTheLargestReadableMarkdown(benchmark::State& state) {
  static const std::string md = LargestReadable();
  ProcessBenchmark(state, md, 1);
}
BENCHMARK(BM_TomecRefusesTheLargestReadableMarkdown)->Apply(WholeRuns);

}  // namespace
}  // namespace tome
