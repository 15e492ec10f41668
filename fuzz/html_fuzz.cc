// Lays out arbitrary bytes as an HTML page or an EPUB container. Whatever the
// input, the work must end, stay within its bounds (AddressSanitizer,
// UndefinedBehaviorSanitizer), and write Markdown that names a document's
// line for each of its lines and that the Markdown layout takes without an
// error: what tomec writes never trips the bounds kept for what people write.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tomec/epub.h"
#include "tomec/html_book.h"
#include "tomec/markup.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "html_fuzz: %s\n", what);
  std::abort();
}

std::size_t Lines(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += c == '\n' || c == '\r';
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks an EPUB or a page, XHTML or HTML, and whether the
  // parser has so little memory that it may run out (and must give all of it
  // back); the rest is the input.
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  tome::HtmlLimits html;
  if (data[0] & 0x20) html.parserBytes = std::size_t{16} << (10 + data[0] % 8);
  tome::HtmlMarkdown written;
  tome::Diagnostics diagnostics;
  std::size_t documents = 1, mostLines = Lines(input) + 1;
  if (data[0] & 0x80) {
    tome::EpubLimits limits;
    limits.html = html;
    tome::EpubMarkdown md = tome::EpubToMarkdown(input, "fuzz.epub", limits);
    written = std::move(md.written);
    diagnostics = std::move(md.diagnostics);
    documents = md.documents.size();
    mostLines = SIZE_MAX;
  } else {
    written = tome::HtmlPageToMarkdown(input, data[0] & 0x40 ? "fuzz.xhtml" : "fuzz.html",
                                       diagnostics, html);
  }
  if (tome::HasErrors(diagnostics)) {
    if (!written.markdown.empty()) Fail("Markdown written for refused input");
    return 0;
  }
  if (Lines(written.markdown) != written.origins.size()) Fail("a Markdown line without its origin");
  for (const tome::HtmlOrigin& o : written.origins) {
    if (o.document >= static_cast<int>(documents) || o.line < 0 ||
        static_cast<std::size_t>(o.line) > mostLines)
      Fail("a Markdown line names no line of the input");
  }
  tome::MarkdownOptions options;
  options.name = "fuzz";
  tome::MarkdownSource source = tome::MarkdownToSource(written.markdown, options);
  for (const tome::Diagnostic& d : source.diagnostics) {
    if (!d.warning) {
      std::fprintf(stderr, "%s\n", tome::FormatDiagnostic("written.md", d).c_str());
      Fail("the Markdown layout refuses the Markdown written");
    }
  }
  std::u32string decoded;
  std::size_t badAt = 0;
  if (!tome::DecodeUtf8(written.markdown, decoded, badAt)) Fail("the Markdown is not UTF-8");
  return 0;
}
