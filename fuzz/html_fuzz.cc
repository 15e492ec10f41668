// Lays out arbitrary bytes as an HTML page or an EPUB container. Whatever the
// input, the work must end, stay within its bounds (AddressSanitizer,
// UndefinedBehaviorSanitizer), and write Markdown that names a document's
// line for each of its lines and that the Markdown layout takes without an
// error: what tomec writes never trips the bounds kept for what people write.
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "tomec/epub.h"
#include "tomec/html_book.h"
#include "tomec/markup.h"

namespace {

// A zip container written to memory, for inputs that give an EPUB's parts.
struct Written {
  std::string bytes;
  std::size_t at = 0;
};

voidpf Open(voidpf opaque, const void*, int) {
  return opaque;
}
uLong Read(voidpf, voidpf stream, void* buf, uLong size) {
  auto& w = *static_cast<Written*>(stream);
  std::size_t n = std::min<std::size_t>(size, w.bytes.size() - std::min(w.at, w.bytes.size()));
  std::memcpy(buf, w.bytes.data() + w.at, n);
  w.at += n;
  return static_cast<uLong>(n);
}
uLong Write(voidpf, voidpf stream, const void* buf, uLong size) {
  auto& w = *static_cast<Written*>(stream);
  if (w.bytes.size() < w.at + size) w.bytes.resize(w.at + size);
  std::memcpy(w.bytes.data() + w.at, buf, size);
  w.at += size;
  return size;
}
ZPOS64_T Tell(voidpf, voidpf stream) {
  return static_cast<Written*>(stream)->at;
}
long Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto& w = *static_cast<Written*>(stream);
  w.at = static_cast<std::size_t>(offset + (origin == ZLIB_FILEFUNC_SEEK_CUR   ? w.at
                                            : origin == ZLIB_FILEFUNC_SEEK_END ? w.bytes.size()
                                                                               : 0));
  return 0;
}
int Close(voidpf, voidpf) {
  return 0;
}
int Error(voidpf, voidpf) {
  return 0;
}

// An EPUB of the parts the input gives, split at each 0x01: the package file,
// its navigation document, its NCX, a style sheet and two chapters.
std::string EpubOfParts(std::string_view input) {
  const char* names[] = {"OEBPS/content.opf", "OEBPS/nav.xhtml", "OEBPS/toc.ncx",
                         "OEBPS/style.css",   "OEBPS/c1.xhtml",  "OEBPS/c2.xhtml"};
  Written w;
  zlib_filefunc64_def functions{Open, Read, Write, Tell, Seek, Close, Error, &w};
  zipFile zip = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &functions);
  auto add = [&](const char* name, std::string_view bytes) {
    zip_fileinfo info{};
    zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0);
    zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
    zipCloseFileInZip(zip);
  };
  add("META-INF/container.xml",
      "<container><rootfiles><rootfile full-path=\"OEBPS/content.opf\"/></rootfiles></container>");
  for (const char* name : names) {
    std::size_t end = std::min(input.find('\x01'), input.size());
    add(name, input.substr(0, end));
    input.remove_prefix(std::min(end + 1, input.size()));
  }
  zipClose(zip, nullptr);
  return w.bytes;
}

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
  // The first byte picks an EPUB (its container, or its parts) or a page,
  // XHTML or HTML, and whether the parser has so little memory that it may run
  // out (and must give all of it back); the rest is the input.
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  tome::HtmlLimits html;
  if (data[0] & 0x20) html.parserBytes = std::size_t{16} << (10 + data[0] % 8);
  tome::HtmlMarkdown written;
  tome::Diagnostics diagnostics;
  std::size_t documents = 1, mostLines = Lines(input) + 1;
  if (data[0] & 0x80) {
    tome::EpubLimits limits;
    limits.html = html;
    std::string parts;
    if (data[0] & 0x10) {
      parts = EpubOfParts(input);
      input = parts;
    }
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
