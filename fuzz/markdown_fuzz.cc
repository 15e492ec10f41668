// Lays out arbitrary bytes as Markdown, and as text a terminal shows. Whatever
// the input, each layout must end, stay within its bounds (AddressSanitizer,
// UndefinedBehaviorSanitizer), and give a source whose every line names a line
// of the input and is UTF-8.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tomec/markdown.h"
#include "tomec/markup.h"
#include "tomec/terminal_text.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "markdown_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the width, whether the document's first line is also
  // its file name, whether the parser has so little memory that it may run
  // out (and must give all of it back), and whether it is laid out for a large
  // image; the rest is the document.
  tome::MarkdownOptions options;
  options.width = tome::MinMarkdownWidth + data[0] % 80;
  std::string_view doc(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 0x80) options.name = doc.substr(0, doc.find('\n'));
  if (data[0] & 0x40) options.limits.parserBytes = std::size_t{1024} << (data[0] % 8);
  options.large = (data[0] & 0x20) != 0;
  tome::MarkdownSource md = tome::MarkdownToSource(doc, options);

  std::size_t docLines = 1;
  for (char c : doc) docLines += c == '\n' || c == '\r';
  std::size_t sourceLines = 0;
  for (char c : md.source) sourceLines += c == '\n';
  if (sourceLines != md.origins.size()) Fail("a source line without its Markdown line");
  for (int origin : md.origins) {
    if (origin < 0 || static_cast<std::size_t>(origin) > docLines)
      Fail("a source line names no line of the input");
  }
  for (const tome::Diagnostic& d : md.diagnostics) {
    if (d.line < 0 || static_cast<std::size_t>(d.line) > docLines)
      Fail("a diagnostic names no line of the input");
  }
  std::u32string decoded;
  std::size_t badAt = 0;
  if (!tome::DecodeUtf8(md.source, decoded, badAt)) Fail("the source is not UTF-8");

  tome::TextSource text = tome::TerminalTextToSource(doc, options.name);
  std::size_t textLines = 0;
  for (char c : doc) textLines += c == '\n';
  sourceLines = 0;
  for (char c : text.source) sourceLines += c == '\n';
  if (sourceLines != text.origins.size()) Fail("a line of text without its input line");
  for (int origin : text.origins) {
    if (origin < 0 || static_cast<std::size_t>(origin) > textLines + 1)
      Fail("a line of text names no line of the input");
  }
  if (!tome::DecodeUtf8(text.source, decoded, badAt)) Fail("the text's source is not UTF-8");
  return 0;
}
