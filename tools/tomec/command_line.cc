#include "tomec/command_line.h"

#include <filesystem>

#include "book/book_image.h"
#include "tomec/binder.h"
#include "tomec/compiler.h"
#include "tomec/extractor.h"
#include "tomec/markdown.h"

namespace tome {

namespace {

constexpr const char* Usage =
    "usage: tomec SOURCE -o READER [--reader PROGRAM]\n"
    "       tomec SOURCE --image-only -o IMAGE\n"
    "       tomec --extract READER-or-IMAGE -o SOURCE\n"
    "       tomec --bind IMAGE -o READER [--reader PROGRAM]\n"
    "\n"
    "Compiles a book source into a standalone reader that carries the book. A\n"
    "source is UTF-8 text, one book line per source line, with a few directives\n"
    "(.title, .section, .info ...) and braced markup ({b}bold{/b}, {tab} ...);\n"
    "a plain text file is a valid source. docs/book-format.md describes it.\n"
    "\n"
    "  SOURCE -o READER  compile SOURCE and write READER, a reader that carries\n"
    "                    the book; then tell the book's size, plain and packed\n"
    "  --image-only      write only the raw book image (166880 bytes) instead\n"
    "  --extract FILE    write a source that compiles back to the same image, from\n"
    "                    a reader that carries a book or from a raw image\n"
    "                    (-o - writes it to standard output)\n"
    "  --bind IMAGE      write a reader that carries the raw image IMAGE\n"
    "  -o OUT            the file to write; when anything fails, nothing is written\n"
    "  --reader PROGRAM  the reader to start from (default: the tome beside this\n"
    "                    tomec); any book it carries is replaced\n"
    "  --markdown        read SOURCE as Markdown (the default for names ending in\n"
    "                    .md or .markdown): headings make the sections and the\n"
    "                    contents menu, paragraphs are wrapped\n"
    "  --width N         the columns Markdown text is wrapped to, margin included\n"
    "                    (20 to 255; default 78)\n"
    "  --help            this text\n";

struct Options {
  std::string source, bind, extract, out, reader;
  bool imageOnly = false;
  bool markdown = false;
  std::string width;
};

std::string DefaultReader() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "tome";
  return (self.parent_path() / "tome").string();
}

int Fail(std::FILE* err, const std::string& message) {
  std::fprintf(err, "tomec: %s\n", message.c_str());
  return 1;
}

int Misused(std::FILE* err, const std::string& message) {
  std::fprintf(err, "tomec: %s\n\n%s", message.c_str(), Usage);
  return 2;
}

std::string Percent(std::size_t part, std::size_t whole) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%", whole ? 100.0 * part / whole : 100.0);
  return text;
}

int Compile(const Options& o, std::FILE* out, std::FILE* err) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(o.source, bytes, error)) return Fail(err, error);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  MarkdownOptions markdown;
  if (!o.width.empty()) markdown.width = std::stoi(o.width);
  CompileOutcome c = o.markdown || IsMarkdownName(o.source) ? CompileMarkdown(text, markdown)
                                                            : CompileSource(text);
  int shown = 0;
  for (const Diagnostic& d : c.diagnostics) {
    if (++shown > 50) {
      std::fprintf(err, "%s: and %zu more\n", o.source.c_str(), c.diagnostics.size() - 50);
      break;
    }
    std::fprintf(err, "%s\n", FormatDiagnostic(o.source, d).c_str());
  }
  if (c.image.empty()) return Fail(err, "no book written");
  bool written =
      o.imageOnly
          ? WriteFileAtomically(
                o.out,
                std::string_view(reinterpret_cast<const char*>(c.image.data()), c.image.size()),
                0644, error)
          : BindReader(o.reader.empty() ? DefaultReader() : o.reader, c.image, o.out, error);
  if (!written) return Fail(err, error);
  const CompileStats& st = c.stats;
  std::fprintf(out, "%s: %d lines in %d sections\n", o.out.c_str(), st.lines, st.sections);
  std::fprintf(out, "  all lines:  %zu bytes as written, %zu packed (%s)\n", st.plainBytes,
               st.packedBytes, Percent(st.packedBytes, st.plainBytes).c_str());
  std::fprintf(out, "  text lines: %zu bytes as written, %zu packed (%s)\n", st.textPlainBytes,
               st.textPackedBytes, Percent(st.textPackedBytes, st.textPlainBytes).c_str());
  return 0;
}

int Extract(const Options& o, std::FILE* out, std::FILE* err) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(o.extract, bytes, error)) return Fail(err, error);
  if (bytes.size() != ImageSize) {
    std::optional<std::vector<uint8_t>> image = CarriedImage(bytes);
    if (!image)
      return Fail(err, o.extract + " is neither a book image nor a reader that carries one");
    bytes = std::move(*image);
  }
  ExtractOutcome x = ExtractSource(bytes);
  if (!x.error.empty()) return Fail(err, o.extract + ": " + x.error);
  if (o.out == "-") {
    std::fwrite(x.source.data(), 1, x.source.size(), out);
    return 0;
  }
  if (!WriteFileAtomically(o.out, x.source, 0644, error)) return Fail(err, error);
  return 0;
}

int Bind(const Options& o, std::FILE* err) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(o.bind, bytes, error)) return Fail(err, error);
  if (!BindReader(o.reader.empty() ? DefaultReader() : o.reader, bytes, o.out, error)) {
    return Fail(err, error);
  }
  return 0;
}

}  // namespace

int RunTomec(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(Usage, out);
      return 0;
    } else if (arg == "--bind") {
      if (!value(o.bind)) return Misused(err, "--bind needs an image file");
    } else if (arg == "--extract") {
      if (!value(o.extract)) return Misused(err, "--extract needs a reader or an image");
    } else if (arg == "-o") {
      if (!value(o.out)) return Misused(err, "-o needs an output file");
    } else if (arg == "--reader") {
      if (!value(o.reader)) return Misused(err, "--reader needs a reader program");
    } else if (arg == "--markdown") {
      o.markdown = true;
    } else if (arg == "--width") {
      if (!value(o.width) || o.width.empty() || o.width.size() > 3 ||
          o.width.find_first_not_of("0123456789") != std::string::npos ||
          std::stoi(o.width) < MinMarkdownWidth || std::stoi(o.width) > MaxMarkdownWidth)
        return Misused(err, "--width needs a number of columns from 20 to 255");
    } else if (arg == "--image-only") {
      o.imageOnly = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Misused(err, "unknown option " + arg);
    } else if (o.source.empty()) {
      o.source = arg;
    } else {
      return Misused(err, "one source at a time: " + arg);
    }
  }
  int modes = !o.source.empty() + !o.bind.empty() + !o.extract.empty();
  if (modes != 1)
    return Misused(
        err, modes == 0 ? "nothing to do" : "give a source, --bind or --extract, not several");
  if (o.out.empty()) return Misused(err, "-o is missing");
  if (o.imageOnly && o.source.empty()) return Misused(err, "--image-only goes with a source");
  if ((o.markdown || !o.width.empty()) && o.source.empty())
    return Misused(err, "--markdown and --width go with a source");
  if (!o.width.empty() && !o.markdown && !IsMarkdownName(o.source))
    return Misused(err, "--width goes with a Markdown source (.md, .markdown or --markdown)");
  if (!o.reader.empty() && !o.extract.empty())
    return Misused(err, "--reader does not go with --extract");
  if (!o.bind.empty()) return Bind(o, err);
  if (!o.extract.empty()) return Extract(o, out, err);
  return Compile(o, out, err);
}

}  // namespace tome
