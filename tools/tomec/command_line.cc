/*
 * Turns an argument list into one of three jobs: compiling a source, extracting a source from an
 * image or a reader, or binding an image to a reader. Run fills one Options, refuses combinations
 * that do not go together, checks the output against the inputs named on the command line, and
 * then hands over to Compile, Extract or Bind. Each of these reads its input whole, works in
 * memory and writes near its end, returning the exit code; Fail stands for 1 and Misused for 2.
 * Compile and Bind share the handling of a help text through HelpFile, and RunTomec turns any
 * exception into a message and code 1.
 */
#include "tomec/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "format/large_image.h"
#include "format/layout.h"
#include "format/trailer.h"
#include "tomec/binder.h"
#include "tomec/compiler.h"
#include "tomec/epub.h"
#include "tomec/extractor.h"
#include "tomec/help_text.h"
#include "tomec/html_book.h"
#include "tomec/markdown.h"
#include "tomec/preview.h"
#include "tomec/terminal_text.h"

namespace tome {

namespace {

// Printed by --help on standard output and by Misused after its message on the error stream. The
// numbers in it are typed out, so a change to the image size or to the width limits that Bind and
// Run check must be repeated here by hand.
constexpr const char* Usage =
    "usage: tomec SOURCE -o READER [--reader PROGRAM] [--help-doc FILE]\n"
    "                    [--substitute] [--large]\n"
    "       tomec SOURCE --image-only -o IMAGE [--substitute] [--large]\n"
    "       tomec SOURCE --run [--reader PROGRAM] [--help-doc FILE] [--substitute]\n"
    "                    [--large] [--scheme N]\n"
    "       tomec --extract READER-or-IMAGE -o SOURCE\n"
    "       tomec --bind IMAGE -o READER [--reader PROGRAM] [--help-doc FILE]\n"
    "\n"
    "Compiles a book source into a standalone reader that carries the book. A\n"
    "source is UTF-8 text, one book line per source line, with a few directives\n"
    "(.title, .section, .info ...) and braced markup ({b}bold{/b}, {tab} ...);\n"
    "a plain text file is a valid source. docs/book-format.md describes it.\n"
    "\n"
    "  SOURCE -o READER  compile SOURCE and write READER, a reader that carries\n"
    "                    the book; then tell the book's size, plain and packed\n"
    "  --image-only      write only the raw book image instead (166880 bytes, or\n"
    "                    a large image for a book that needs more room)\n"
    "  --large           write a large image even when the classic one holds the\n"
    "                    book (as .large in a source)\n"
    "  --run             compile SOURCE and start the reader on it at once,\n"
    "                    writing nothing that stays; tomec exits as the reader does\n"
    "  --scheme N        with --run: the reader starts in colour scheme N (tome N)\n"
    "  --substitute      replace each character that code page 437 lacks by its\n"
    "                    nearest equivalent (\xE2\x80\x9C \xE2\x80\x94 \xE2\x80\xA6 as \" -- ..., "
    "\xC4\x8D as c, others as ?)\n"
    "                    and tell how many were replaced\n"
    "  --help-doc FILE   the reader's help text (H): FILE in place of the guide's,\n"
    "                    which every reader carries; in a source, .helpdoc FILE\n"
    "  --extract FILE    write a source that compiles back to the same image, from\n"
    "                    a reader that carries a book or from a raw image; the\n"
    "                    help text given with the book goes beside it, as\n"
    "                    SOURCE.help\n"
    "  --bind IMAGE      write a reader that carries the raw image IMAGE\n"
    "  -o OUT            the file to write; when anything fails, nothing is written;\n"
    "                    - is standard output (for an image or a source); a\n"
    "                    symbolic link is refused, and so is OUT when it is the\n"
    "                    same file as one tomec reads or another user's file\n"
    "  --reader PROGRAM  the tome reader to start from (default: the tome beside\n"
    "                    this tomec); any book it carries is replaced\n"
    "  --markdown        read SOURCE as Markdown (the default for names ending in\n"
    "                    .md or .markdown): headings make the sections and the\n"
    "                    contents menu, paragraphs are wrapped\n"
    "  --html            read SOURCE as an HTML page (the default for .html, .htm,\n"
    "                    .xhtml), laid out as a Markdown book\n"
    "  --epub            read SOURCE as an EPUB book (the default for .epub): its\n"
    "                    table of contents makes the sections and the menu\n"
    "  --width N         the columns Markdown, HTML and EPUB text is wrapped to,\n"
    "                    margin included (20 to 255; default 78)\n"
    "  --text            read SOURCE as text to be shown as it stands (the default\n"
    "                    for SOURCE -, standard input): no directives or markup;\n"
    "                    backspace overstrikes show as bold and underline, ANSI\n"
    "                    colours as the nearest PC colours, other control bytes\n"
    "                    as ^X, long lines folded at 80 columns\n"
    "  --view            read SOURCE as tome FILE shows it: Markdown, HTML or EPUB\n"
    "                    by its name, anything else as --text; unpacked, and\n"
    "                    warnings are not told\n"
    "  --help            this text\n"
    "  --version         tomec's version\n";

// A source holds at most what a large image does; Markdown has a bound of its own.
constexpr ReadLimit AnySource{MaxLargeImage, "larger than any book source can be (4 GiB)"};
// Compile picks the bound by the source's kind. A page or an EPUB gets a far smaller one than a
// book source: 32u << 20 is 33554432 bytes.
constexpr ReadLimit AnyPage{32u << 20, "larger than tomec reads an HTML page (32 MiB)"};
constexpr ReadLimit AnyEpub{128u << 20, "larger than tomec reads an EPUB (128 MiB)"};
// For --bind alone. Extract reads with the default limit instead, since its file may be a whole
// reader, which is larger than the image in it.
constexpr ReadLimit AnImage{MaxLargeImage, "larger than a book image can be (4 GiB)"};
// Bounds the author's help file, and also the file that PlanHelpBeside compares with: one that is
// larger counts there as other text.
constexpr ReadLimit AnyHelpText{MaxHelpSize, "larger than a help text may be (1 MiB)"};

// What the command line said. An empty string means the option was not given, and whichever of
// source, bind and extract is not empty decides the job; Run lets exactly one of them through.
struct Options {
  std::string source, bind, extract, out, reader, helpDoc, scheme;
  bool imageOnly = false;
  bool run = false;
  // Holds the flags for --substitute and --large. Compile copies it before adding the buffer to
  // free, so the options themselves stay as given.
  CompileOptions compile;
  bool markdown = false, html = false, epub = false;
  bool text = false;
  bool view = false;
  // Kept as text so that empty can mean "not given". Run lets through one to three digits within
  // the limits, so Compile can convert it without a failure.
  std::string width;
};

// What a source is read as: the option that names it, else its name's ending.
enum class SourceKind { Book, Markdown, Html, Epub, Text };

// The source "-" is standard input.
bool FromInput(const Options& o) {
  // Run lets a lone "-" through as a source because it takes a word for an option only when more
  // follows the dash.
  return o.source == "-";
}

// An option outranks the name: each test of an ending is made only when no option names another
// kind. With --markdown, page.html skips the EPUB and HTML tests and is read as Markdown. The
// order of the lines matters, as each relies on the kinds above it being ruled out.
SourceKind KindOf(const Options& o) {
  if (o.text) return SourceKind::Text;
  if (o.epub || (!o.html && !o.markdown && IsEpubName(o.source))) return SourceKind::Epub;
  if (o.html || (!o.markdown && IsHtmlName(o.source))) return SourceKind::Html;
  if (o.markdown || IsMarkdownName(o.source)) return SourceKind::Markdown;
  // --view changes nothing but this last choice: a name without a known ending is shown as text
  // instead of being compiled as a book source.
  return o.view || FromInput(o) ? SourceKind::Text : SourceKind::Book;
}

// Follows the running program's own link in /proc, so a tomec started through a symbolic link or
// the search path still finds the tome that lies beside the real file. When the link cannot be
// read, the bare name is returned.
std::string DefaultReader() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "tome";
  return (self.parent_path() / "tome").string();
}

// Both the check of the output in Run and the later binding ask here, so the reader that is
// checked is the one that is used.
std::string ReaderOf(const Options& o) {
  return o.reader.empty() ? DefaultReader() : o.reader;
}

// Returns the exit code, so that a caller can tell the error and leave in one statement.
// ReadHelpFile drops the code, because it answers with a bool.
int Fail(std::FILE* err, const std::string& message) {
  std::fprintf(err, "tomec: %s\n", message.c_str());
  return 1;
}

// For a wrong command line: the message, an empty line and the whole usage, with exit code 2 so
// that a script can tell it from a failed job.
int Misused(std::FILE* err, const std::string& message) {
  std::fprintf(err, "tomec: %s\n\n%s", message.c_str(), Usage);
  return 2;
}

// One decimal, as in 45.0% for 450 of 1000. An empty whole gives 100.0% instead of a division by
// zero, which is what an empty book reports.
std::string Percent(std::size_t part, std::size_t whole) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%", whole ? 100.0 * part / whole : 100.0);
  return text;
}

// A view, not a copy: it holds only while the vector is neither changed nor freed. Compile depends
// on this, since the compiler may empty the vector it was given a view of.
std::string_view Text(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// What the author sends to readers.
void ReportReaderSize(const std::string& reader, std::FILE* out) {
  // A size that cannot be read just leaves its line out of the report; the reader is already
  // written, so this is no failure.
  std::error_code ec;
  std::uintmax_t size = std::filesystem::file_size(reader, ec);
  if (!ec) std::fprintf(out, "  reader:     %ju bytes\n", size);
}

// An author's help text: the file's text as the reader shows it, or nothing
// with what is wrong told on err.
struct HelpFile {
  std::string path;  // empty for none: the reader keeps its own
  // Stays unset until ReadHelpFile has accepted the file. BindReader and RunReaderOn are given it
  // as it is, and an unset one leaves the reader its own text.
  std::optional<std::string> text;
};

// No path is a success that leaves the text unset. On failure the reason has been told on err and
// the caller needs only to return. The count of replaced characters goes to report, which is the
// error stream under --run and standard output otherwise.
bool ReadHelpFile(HelpFile& help, const Options& o, std::FILE* report, std::FILE* err) {
  if (help.path.empty()) return true;
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(help.path, bytes, error, AnyHelpText)) {
    Fail(err, "the help text: " + error);
    return false;
  }
  // As the book's own text: a Markdown book's is always fitted to code page 437.
  bool substitute = o.compile.substitute || (!o.source.empty() && KindOf(o) != SourceKind::Book);
  // Counted apart from the book's own replacements, so that each file gets its own line in the
  // report. A null pointer in the next call asks for no replacing at all.
  Substitutions substitutions;
  HelpTextOutcome h = ReadHelpText(Text(bytes), substitute ? &substitutions : nullptr);
  // Told before the result is looked at, so warnings on an accepted text are shown as well as the
  // errors of a refused one.
  for (const std::string& line : ReportLines(help.path, h.diagnostics)) {
    std::fprintf(err, "%s\n", line.c_str());
  }
  if (!h.text) {
    Fail(err, "no reader written");
    return false;
  }
  if (std::string said = SubstitutionReport(substitutions); !said.empty()) {
    std::fprintf(report, "%s: %s\n", help.path.c_str(), said.c_str());
  }
  // Moved out of the outcome only now, after every check, so a HelpFile with a text is one that
  // has been accepted.
  help.text = std::move(h.text);
  return true;
}

void ReportHelp(const HelpFile& help, std::FILE* out) {
  if (help.text)
    std::fprintf(out, "  help text:  %zu bytes, from %s\n", help.text->size(), help.path.c_str());
}

// The help file the command line names, else the one the source names, which
// lies beside the source unless its name is absolute.
std::string HelpPathOf(const Options& o, const CompileOutcome& c) {
  // For the source books/guide.txt, ".helpdoc help.txt" gives books/help.txt; for guide.txt, which
  // has no folder, it stays help.txt, and /srv/help.txt stays as it is. The test for an empty name
  // comes first because the last line looks at the name's first character. Standard input has no
  // folder either, so its help file is sought from the current one.
  if (!o.helpDoc.empty()) return o.helpDoc;
  if (c.helpDoc.empty()) return "";
  std::filesystem::path folder = std::filesystem::path(o.source).parent_path();
  return c.helpDoc.front() == '/' || folder.empty() ? c.helpDoc : (folder / c.helpDoc).string();
}

// The output is in place by now; a report that cannot be written still fails
// the run, as a script that reads it would otherwise go on without it.
int ReportWritten(const Options& o, std::FILE* out, std::FILE* err) {
  // Both tests are needed: a write that failed earlier may leave nothing to flush, so that fflush
  // succeeds while the stream's error mark is still set.
  if (std::fflush(out) == 0 && !std::ferror(out)) return 0;
  return Fail(err, o.out + " is written, but its report is not: cannot write to standard output: " +
                       std::strerror(errno));
}

// The source as messages name it.
std::string SourceName(const Options& o) {
  return FromInput(o) ? "standard input" : o.source;
}

// What a reader of the book need not hear: only the errors.
Diagnostics ErrorsOf(const Diagnostics& all) {
  Diagnostics errors;
  for (const Diagnostic& d : all) {
    if (!d.warning) errors.Add(d);
  }
  return errors;
}

// Reads the source, compiles it by its kind, tells the diagnostics, loads the help text, and then
// either starts the reader or writes the output and reports on it. The help text comes after the
// compile because the source itself may name its file. An error at any step before the writing
// leaves the output untouched.
int Compile(const Options& o, std::FILE* out, std::FILE* err) {
  std::vector<uint8_t> bytes;
  std::string error;
  SourceKind kind = KindOf(o);
  const ReadLimit& limit = kind == SourceKind::Epub   ? AnyEpub
                           : kind == SourceKind::Html ? AnyPage
                                                      : AnySource;
  if (!ReadWholeFile(FromInput(o) ? "/dev/stdin" : o.source, bytes, error, limit))
    return Fail(err, error);
  MarkdownOptions markdown;
  // Cannot throw, since Run has already refused anything but a short number.
  if (!o.width.empty()) markdown.width = std::stoi(o.width);
  markdown.large = o.compile.format == ImageFormat::Large;
  markdown.packed = !o.view;
  markdown.name = o.source;
  CompileOptions compile = o.compile;
  // Lets the compiler free the source while it lays out a large book. From the compile on, bytes
  // may be empty, so nothing below may read it.
  compile.freeAfterReading = &bytes;
  CompileOutcome c;
  if (kind == SourceKind::Text) {
    // A text's title is its file name without the folder; standard input has no name to give.
    std::string title = FromInput(o) ? "" : std::filesystem::path(o.source).filename().string();
    c = CompileTerminalText(Text(bytes), title, SourceName(o), compile, !o.view);
  } else {
    c = kind == SourceKind::Epub       ? CompileEpub(Text(bytes), markdown)
        : kind == SourceKind::Html     ? CompileHtml(Text(bytes), markdown)
        : kind == SourceKind::Markdown ? CompileMarkdown(Text(bytes), markdown)
                                       : CompileSource(Text(bytes), compile, o.source);
  }
  // Told before the image is looked at, so that the reasons stand above the closing "no book
  // written". With --view the warnings are dropped but errors still show.
  for (const std::string& line :
       ReportLines(SourceName(o), o.view ? ErrorsOf(c.diagnostics) : c.diagnostics)) {
    std::fprintf(err, "%s\n", line.c_str());
  }
  // An empty image is the mark of a failed compile; the diagnostics just told say why.
  if (c.image.empty()) return Fail(err, "no book written");
  // The preview's own output would only stand in the reader's way.
  std::FILE* report = o.run ? err : out;
  if (std::string said = SubstitutionReport(c.substitutions); !said.empty() && !o.view) {
    std::fprintf(report, "%s: %s\n", SourceName(o).c_str(), said.c_str());
  }
  // An image has no room for a help text.
  HelpFile help{o.imageOnly ? "" : HelpPathOf(o, c), {}};
  // A bad help text stops the job here, before any reader is written or started.
  if (!ReadHelpFile(help, o, report, err)) return 1;
  // Run has checked the output against a --help-doc file, but a file named by .helpdoc is known
  // only after the compile. Without this check an output that is that same file would be replaced.
  // Under --run there is no output, so the check is skipped.
  if (!help.path.empty() && !o.out.empty() && !CheckOutput(o.out, {help.path}, error))
    return Fail(err, error);
  if (o.run) {
    // Messages still held in the buffer must come out before the reader takes over the terminal.
    std::fflush(err);
    // Piped text is read once: a kept place would leave a state file for every
    // log and manual page ever shown.
    if (FromInput(o)) ::setenv("TOME_STATE", "off", 1);
    return RunReaderOn(ReaderOf(o), c.image, err,
                       std::filesystem::path(o.source).parent_path().string(), help.text, c.links,
                       o.scheme);
  }
  // Told before the writing, and only for a raw image; a reader gets the links passed to
  // BindReader below.
  if (o.imageOnly && !c.links.empty()) {
    std::fprintf(err,
                 "%s: warning: the book's links are left out: a raw image has no room for them, "
                 "a reader carries them beside its image\n",
                 o.source.c_str());
  }
  // Both calls explain a failure in error, so one test serves the two.
  bool written = o.imageOnly ? WriteOutput(o.out, Text(c.image), OutputKind::Data, out, error)
                             : BindReader(ReaderOf(o), c.image, o.out, error, help.text, c.links);
  if (!written) return Fail(err, error);
  // With "-" the image itself went to standard output, and a report would be mixed into its bytes.
  // A reader cannot get here this way, as Run refuses "-" for it.
  if (o.out == "-") return 0;
  const CompileStats& st = c.stats;
  std::fprintf(out, "%s: %d lines in %d sections%s\n", o.out.c_str(), st.lines, st.sections,
               st.large ? ", as a large image" : "");
  // A raw image has no such line, since its size is not the size of anything a reader receives.
  if (!o.imageOnly) ReportReaderSize(o.out, out);
  ReportHelp(help, out);
  std::fprintf(out, "  all lines:  %zu bytes as written, %zu packed (%s)\n", st.plainBytes,
               st.packedBytes, Percent(st.packedBytes, st.plainBytes).c_str());
  std::fprintf(out, "  text lines: %zu bytes as written, %zu packed (%s)\n", st.textPlainBytes,
               st.textPackedBytes, Percent(st.textPackedBytes, st.textPlainBytes).c_str());
  return ReportWritten(o, out, err);
}

// Whether a file can stand beside out: not beside standard output, a device,
// a pipe or a descriptor's link.
bool WritesAFile(const std::string& out) {
  // lstat looks at the name itself, so a symbolic link such as /dev/stdout is not taken for the
  // file it leads to. A name that lstat cannot find counts as a file still to be made.
  struct stat st;
  return out != "-" && (::lstat(out.c_str(), &st) != 0 || S_ISREG(st.st_mode));
}

// Where an extracted source's help text goes: beside it, named after it.
struct HelpBeside {
  // PlanHelpBeside fills this in before anything is written, and Extract acts on it.
  std::string path, name;  // name: as the source's .helpdoc gives it
  std::string text;        // as UTF-8
  bool there = false;      // the file holds that text already
};

// Refuses (with error) a help file that would replace one that is not the
// same text: tomec replaces only the file it is told to write.
bool PlanHelpBeside(const Options& o, const std::string& help, HelpBeside& beside,
                    std::string& error) {
  // For -o books/guide.txt the path is books/guide.txt.help and the name guide.txt.help. The name
  // goes into the source without the folder, because a compile looks for it beside the source;
  // with the folder it would be sought in books/books.
  beside.path = o.out + ".help";
  beside.name = std::filesystem::path(beside.path).filename().string();
  beside.text = HelpTextAsUtf8(help);
  std::u32string name;
  std::size_t badAt = 0;
  // The name becomes part of a line in a UTF-8 source. A line break in it would end the directive
  // early, and bytes that are not UTF-8 would make the extracted source fail to compile.
  if (!DecodeUtf8(beside.name, name, badAt) ||
      std::any_of(name.begin(), name.end(), [](char32_t c) { return c < 0x20 || c == 0x7F; })) {
    error = o.out + " is no name a source can give for its help text (it is not UTF-8 text); " +
            "extract to another name";
    return false;
  }
  // Run checked only the name given with -o; this second file has to be kept apart from the file
  // being extracted as well.
  if (!CheckOutput(beside.path, {o.extract}, error)) return false;
  struct stat st;
  // Nothing stands there, so the file can be written, and there stays false.
  if (::lstat(beside.path.c_str(), &st) != 0) return true;
  std::vector<uint8_t> there;
  std::string ignored;
  // The types are tested first, so a link or a device is not read. One that cannot be read, or is
  // too large, counts as different text; why it could not be read is not told.
  beside.there = S_ISREG(st.st_mode) && ReadWholeFile(beside.path, there, ignored, AnyHelpText) &&
                 Text(there) == beside.text;
  // The same text is left alone. Extracting twice to the same name therefore works, and a later
  // failure does not remove a file that this run did not make.
  if (beside.there) return true;
  error = beside.path +
          " is there already, with other text than the reader's help; tomec replaces only "
          "the file -o names, so remove it or extract to another name";
  return false;
}

// Takes either a raw image or a reader. It settles everything about the help text first, then
// makes the source in memory, and then writes the help file and the source in that order.
int Extract(const Options& o, std::FILE* out, std::FILE* err) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(o.extract, bytes, error)) return Fail(err, error);
  CarriedText help;
  // A file of exactly the classic size, or one recognised as a large image, is taken as the image
  // itself, even when that large image is damaged or newer; ExtractSource then deals with it.
  // Anything else has to be a reader.
  if (bytes.size() != ImageSize && CheckLargeImage(bytes).kind == LargeImageKind::NotLarge) {
    std::optional<std::vector<uint8_t>> image = CarriedImage(bytes);
    if (!image)
      return Fail(err, o.extract + " is neither a book image nor a reader that carries one");
    // The help text and the links must be looked for before bytes is replaced by the image alone,
    // for they lie outside it in the reader.
    help = CarriedHelpText(bytes);
    if (CarriesLinks(bytes)) {
      std::fprintf(err,
                   "%s: warning: the book's links are left out: the source gives its lines "
                   "without {link} and {anchor} tags\n",
                   o.extract.c_str());
    }
    bytes = std::move(*image);
  }
  // A damaged help text does not stop the extraction: the kind is not Valid, so no file is planned
  // and the source is given an empty name for it.
  if (help.kind == TrailerKind::Damaged) {
    std::fprintf(err,
                 "%s: warning: the reader's help text is damaged (its trailer does not fit the "
                 "file), so the source names none\n",
                 o.extract.c_str());
  }
  bool beside = help.kind == TrailerKind::Valid && WritesAFile(o.out);
  if (help.kind == TrailerKind::Valid && !beside) {
    std::fprintf(err,
                 "%s: warning: the reader's help text is left out: it goes beside a source "
                 "written to a file, as SOURCE.help\n",
                 o.extract.c_str());
  }
  HelpBeside helpFile;
  // Planned before the source is made, so that a refusal comes while nothing has been written yet.
  if (beside && !PlanHelpBeside(o, help.text, helpFile, error)) return Fail(err, error);
  ExtractOutcome x = ExtractSource(bytes, helpFile.name);
  if (!x.error.empty()) return Fail(err, o.extract + ": " + x.error);
  // Remembers that this run makes the help file, which decides whether a failure further on may
  // remove it.
  bool helpWritten = beside && !helpFile.there;
  // The help file goes first, so that the source does not appear in place naming a file that could
  // not be written.
  if (helpWritten && !WriteOutput(helpFile.path, helpFile.text, OutputKind::Data, out, error))
    return Fail(err, error);
  if (!WriteOutput(o.out, x.source, OutputKind::Data, out, error)) {
    // Takes back the half of the job that succeeded. A file that held the same text beforehand
    // stays, as helpWritten is false for it.
    if (helpWritten) ::unlink(helpFile.path.c_str());
    return Fail(err, error);
  }
  return 0;
}

// Checks the image before the reader is touched. A large image is known by its header, and
// anything without one must have exactly the classic size, as a classic image is recognised here
// by nothing else.
int Bind(const Options& o, std::FILE* out, std::FILE* err) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(o.bind, bytes, error, AnImage)) return Fail(err, error);
  LargeImageKind kind = CheckLargeImage(bytes).kind;
  if (kind == LargeImageKind::Newer)
    return Fail(err, o.bind + " is a large image of a newer format than this tomec knows");
  if (kind == LargeImageKind::Damaged)
    return Fail(err, o.bind + " is a damaged large image: its header points outside it");
  if (kind == LargeImageKind::NotLarge && bytes.size() != ImageSize)
    return Fail(err, o.bind + " is no book image: a classic one is " + std::to_string(ImageSize) +
                         " bytes, and a large one starts with " + std::string(LargeMagic));
  HelpFile help{o.helpDoc, {}};
  // There is no source in this job and --substitute is refused without one, so a character that
  // the help text cannot hold is not replaced here.
  if (!ReadHelpFile(help, o, out, err)) return 1;
  // No links are passed: a raw image has none to give.
  if (!BindReader(ReaderOf(o), bytes, o.out, error, help.text)) return Fail(err, error);
  std::fprintf(out, "%s:\n", o.out.c_str());
  ReportReaderSize(o.out, out);
  ReportHelp(help, out);
  return ReportWritten(o, out, err);
}

// Works in two passes: the loop only collects options, and the tests after it judge how they go
// together, so the order of the arguments does not matter. The exceptions are --help and
// --version, which answer at once whatever follows. An option with a value that is given twice
// keeps the last value.
int Run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument whatever it looks like and moves i past it, so in "-o -" the dash is
    // the value and is not read again as a source. At the end of the list it returns false and
    // leaves the string as it was.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(Usage, out);
      return std::fflush(out) == 0 ? 0 : Fail(err, "cannot write to standard output");
    } else if (arg == "--version") {
      std::fputs("tomec " TOME_VERSION "\n", out);
      return std::fflush(out) == 0 ? 0 : Fail(err, "cannot write to standard output");
    } else if (arg == "--bind") {
      if (!value(o.bind)) return Misused(err, "--bind needs an image file");
    } else if (arg == "--extract") {
      if (!value(o.extract)) return Misused(err, "--extract needs a reader or an image");
    } else if (arg == "-o") {
      if (!value(o.out)) return Misused(err, "-o needs an output file");
    } else if (arg == "--reader") {
      if (!value(o.reader)) return Misused(err, "--reader needs a reader program");
    } else if (arg == "--help-doc") {
      // An empty name is refused, because further on an empty string means that the option was not
      // given.
      if (!value(o.helpDoc) || o.helpDoc.empty())
        return Misused(err, "--help-doc needs the file of the reader's help text");
    } else if (arg == "--markdown") {
      o.markdown = true;
    } else if (arg == "--html") {
      o.html = true;
    } else if (arg == "--epub") {
      o.epub = true;
    } else if (arg == "--text") {
      o.text = true;
    } else if (arg == "--view") {
      o.view = true;
    } else if (arg == "--width") {
      // The order of the tests matters: length and digits are checked before the conversion, which
      // would otherwise throw on "abc" or on a number too long for an int. "078" passes as 78.
      if (!value(o.width) || o.width.empty() || o.width.size() > 3 ||
          o.width.find_first_not_of("0123456789") != std::string::npos ||
          std::stoi(o.width) < MinMarkdownWidth || std::stoi(o.width) > MaxMarkdownWidth)
        return Misused(err, "--width needs a number of columns from 20 to 255");
    } else if (arg == "--image-only") {
      o.imageOnly = true;
    } else if (arg == "--run") {
      o.run = true;
    } else if (arg == "--large") {
      o.compile.format = ImageFormat::Large;
    } else if (arg == "--scheme") {
      if (!value(o.scheme) || o.scheme.empty())
        return Misused(err, "--scheme needs the number of a colour scheme");
    } else if (arg == "--substitute") {
      o.compile.substitute = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" does not come here, since an option needs something after the dash; it goes on
      // to the next branch and becomes the source.
      return Misused(err, "unknown option " + arg);
    } else if (o.source.empty()) {
      o.source = arg;
    } else {
      return Misused(err, "one source at a time: " + arg);
    }
  }
  // Each test counts as 0 or 1. "book.txt --bind x.img" makes 2 and is refused; exactly one job
  // must be left, which the choice at the end of this function relies on.
  int modes = !o.source.empty() + !o.bind.empty() + !o.extract.empty();
  if (modes != 1)
    return Misused(
        err, modes == 0 ? "nothing to do" : "give a source, --bind or --extract, not several");
  if (o.run && (!o.out.empty() || o.imageOnly))
    return Misused(err, "--run writes nothing, so it takes no -o and no --image-only");
  if (o.out.empty() && !o.run) return Misused(err, "-o is missing");
  if (!o.scheme.empty() && !o.run) return Misused(err, "--scheme goes with --run");
  // These flags change how a source is compiled or what becomes of it, so with --bind or --extract
  // they would be ignored in silence.
  if ((o.imageOnly || o.run || o.compile.substitute || o.compile.format == ImageFormat::Large) &&
      o.source.empty())
    return Misused(err, "--image-only, --run, --substitute and --large go with a source");
  if (!o.reader.empty() && (!o.extract.empty() || o.imageOnly))
    return Misused(err, "--reader goes with a reader to write");
  if (!o.helpDoc.empty() && (!o.extract.empty() || o.imageOnly))
    return Misused(err, "--help-doc goes with a reader to write or to run");
  if ((o.markdown || o.html || o.epub || o.text || o.view || !o.width.empty()) &&
      o.source.empty())
    return Misused(err, "--markdown, --html, --epub, --text, --view and --width go with a source");
  // Must come before KindOf is asked below: KindOf would quietly pick one of several kinds instead
  // of refusing them.
  if (o.markdown + o.html + o.epub + o.text > 1)
    return Misused(err,
                   "--markdown, --html, --epub and --text name what a source is: one of them at "
                   "most");
  // Asks for the kind the source will really be read as, so a file name ending in .md is enough
  // and --markdown need not be given.
  if (!o.width.empty() && (KindOf(o) == SourceKind::Book || KindOf(o) == SourceKind::Text))
    return Misused(err,
                   "--width goes with a Markdown, HTML or EPUB source (.md, .html, .epub, or "
                   "--markdown, --html, --epub)");
  if (o.compile.substitute && KindOf(o) == SourceKind::Text)
    return Misused(err, "--substitute goes with a book source; text is always fitted");
  // True under --run as well, where the reader is started and not written; the output is empty
  // there, so the tests that follow do not trouble it.
  bool writesReader = o.extract.empty() && !o.imageOnly;
  if (o.out == "-" && writesReader)
    return Misused(err,
                   "a reader is a program and goes to a file; -o - is for an image or a source");

  // The files this job may read, as far as the command line tells. Names that were not given, and
  // standard input, stand in the list as empty strings.
  std::vector<std::string> inputs = {FromInput(o) ? "" : o.source, o.bind, o.extract, o.helpDoc};
  if (writesReader) inputs.push_back(ReaderOf(o));
  std::string error;
  // Done before anything is read, so a long compile does not end in a refusal that was certain
  // from the start.
  if (!o.out.empty() && !CheckOutput(o.out, inputs, error)) return Fail(err, error);
  // Exactly one of the three is set by now, so falling through to Compile means that there is a
  // source.
  if (!o.bind.empty()) return Bind(o, out, err);
  if (!o.extract.empty()) return Extract(o, out, err);
  return Compile(o, out, err);
}

}  // namespace

// The outer edge of the program: no exception passes it. Running out of memory is caught first,
// since bad_alloc is itself a std::exception and the second handler would take it with a less
// useful message.
int RunTomec(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  try {
    return Run(args, out, err);
  } catch (const std::bad_alloc&) {
    return Fail(err, "ran out of memory; nothing written");
  } catch (const std::exception& e) {
    return Fail(err, std::string("stopped: ") + e.what());
  } catch (...) {
    return Fail(err, "stopped by an unexpected failure");
  }
}

}  // namespace tome
