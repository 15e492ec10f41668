// tomec's reading of an EPUB or an HTML page without the compile: the time
// the container, the markup and the Markdown written from it take, then the
// Markdown layout's, and the peak memory of all of it.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tomec/epub.h"
#include "tomec/html_book.h"

// Loads the whole input into memory, turns it into Markdown by the EPUB or the HTML path, and lays
// that Markdown out under raised limits. Three clock readings split the run into two timed spans.
// An error from the reading ends the run with exit code 1, while a layout that stops is only
// reported and still exits with 0.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: epub_layout BOOK.epub|PAGE.html\n");
    return 2;
  }
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  std::ifstream in(argv[1], std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  tome::Diagnostics diagnostics;
  tome::HtmlMarkdown written;
  if (tome::IsEpubName(argv[1])) {
    tome::EpubMarkdown md = tome::EpubToMarkdown(bytes, argv[1]);
    written = std::move(md.written);
    diagnostics = std::move(md.diagnostics);
  } else {
    written = tome::HtmlPageToMarkdown(bytes, argv[1], diagnostics);
  }
  auto read = Clock::now();
  for (const tome::Diagnostic& d : diagnostics)
    std::fprintf(stderr, "%s\n", tome::FormatDiagnostic(argv[1], d).c_str());
  if (tome::HasErrors(diagnostics)) return 1;
  tome::MarkdownOptions options;
  options.name = argv[1];
  // One above the text's own length: 5000 bytes of Markdown get a limit of 5001.
  options.limits.bytes = written.markdown.size() + 1;
  // In effect no limit, yet four such values still add up without wrapping round.
  options.limits.pieces = options.limits.nestedPieces = options.limits.headerCells =
      options.limits.addressScans = options.limits.mailCopies = options.limits.imageWalks =
          SIZE_MAX / 4;
  tome::MarkdownSource source = tome::MarkdownToSource(written.markdown, options);
  auto laid = Clock::now();
  std::size_t lines = 0;
  // The comparison adds 1 for a line end and 0 otherwise, so a last line without one is not
  // counted.
  for (char c : source.source) lines += c == '\n';
  bool stopped = false;
  for (const tome::Diagnostic& d : source.diagnostics) {
    if (d.warning) continue;
    stopped = true;
    std::printf("layout stopped: %s\n", d.message.c_str());
  }
  // ru_maxrss is the process's high-water mark, in kilobytes on Linux: 204800 prints as 200 MB.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
  std::printf(
      "%s: %zu bytes in, %zu bytes of Markdown written in %.0f ms; "
      "parsed and laid out in %.0f ms%s; peak %ld MB\n",
      argv[1], bytes.size(), written.markdown.size(), ms(start, read), ms(read, laid),
      stopped ? " up to where the layout stopped"
              : (" to " + std::to_string(lines) + " book lines").c_str(),
      usage.ru_maxrss / 1024);
  return 0;
}
