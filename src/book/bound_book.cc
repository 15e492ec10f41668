#include "book/bound_book.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "book/book_image.h"
#include "book/link_table.h"
#include "format/executable.h"
#include "format/large_image.h"
#include "format/link_block.h"
#include "format/trailer.h"
#include "platform/mapped_file.h"

namespace tome {

// What makes this program a tome reader for tomec: it binds books to nothing
// else. Kept through the linker's garbage collection of unused sections.
__attribute__((section(".tome_reader"), used, retain)) constexpr char ReaderMarkText[] =
    "tome reader: carries one book";
static_assert(ReaderMark == ReaderMarkText);

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// A reader without a book is most often one that strip has cut short.
BoundBook NoBookIn(std::FILE* f, long size) {
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  if (std::fseek(f, 0, SEEK_SET) != 0 ||
      std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
    return BoundBook::NoBook;
  ProgramFacts facts = ReadProgramFacts(bytes);
  return facts.elf && !facts.symbols ? BoundBook::Stripped : BoundBook::NoBook;
}

// The block that ends at `end` of the file, as parse judges its trailer.
HelpBlock BlockBefore(std::FILE* f, uint64_t end,
                      HelpBlock (*parse)(std::span<const uint8_t>, std::uint64_t)) {
  uint8_t tail[HelpTrailerSize];
  static_assert(HelpTrailerSize == LinkTrailerSize);
  if (end < HelpTrailerSize ||
      std::fseek(f, static_cast<long>(end - HelpTrailerSize), SEEK_SET) != 0 ||
      std::fread(tail, 1, HelpTrailerSize, f) != HelpTrailerSize) {
    return {};
  }
  return parse(std::span<const uint8_t>(tail, HelpTrailerSize), end);
}

// The author's help text, when it fits where its trailer says it lies; a
// damaged one is passed over for the reader's own.
std::optional<std::string> HelpText(std::FILE* f, const HelpBlock& block) {
  if (block.kind != TrailerKind::Valid) return std::nullopt;
  std::string text(block.size, '\0');
  if (std::fseek(f, static_cast<long>(block.offset), SEEK_SET) != 0 ||
      std::fread(text.data(), 1, text.size(), f) != text.size()) {
    return std::nullopt;
  }
  return text;
}

// The links that lie before the help text, or before the image where there
// is no help text, viewed where they lie as the image is; a damaged block is
// passed over, and so is one behind a damaged help text, whose end is unknown.
std::span<const uint8_t> LinksBefore(std::FILE* f, const HelpBlock& help, uint64_t imageOffset) {
  if (help.kind == TrailerKind::Damaged) return {};
  uint64_t end = help.kind == TrailerKind::Valid ? help.offset : imageOffset;
  HelpBlock block = BlockBefore(f, end, ParseLinkBlock);
  if (block.kind != TrailerKind::Valid) return {};
  if (uint8_t* links = MapFileCopy(fileno(f), block.offset, block.size)) return {links, block.size};
  static std::vector<uint8_t> copy;
  copy.resize(block.size);
  if (std::fseek(f, static_cast<long>(block.offset), SEEK_SET) != 0 ||
      std::fread(copy.data(), 1, copy.size(), f) != copy.size()) {
    return {};
  }
  return copy;
}

std::optional<std::string> BuiltInHelp() {
  if (&BuiltInHelpSize == nullptr) return std::nullopt;
  return std::string(BuiltInHelpText, BuiltInHelpSize);
}

// A large image is mapped whole and judged from its header; the text and the
// tables are touched only as pages and moves need them.
BoundBook LoadLargeImage(std::FILE* f, const Trailer& trailer) {
  auto length = static_cast<std::size_t>(trailer.imageLength);
  uint8_t* image = MapFileCopy(fileno(f), trailer.imageOffset, length);
  if (!image) {
    // Where the file cannot be mapped it is read, and kept for the run.
    static std::vector<uint8_t> read;
    read.resize(length);
    if (std::fseek(f, static_cast<long>(trailer.imageOffset), SEEK_SET) != 0 ||
        std::fread(read.data(), 1, length, f) != length) {
      return BoundBook::Unreadable;
    }
    image = read.data();
  }
  LargeImageCheck check = CheckLargeImage({image, length});
  if (check.kind == LargeImageKind::Newer) return BoundBook::Newer;
  if (check.kind != LargeImageKind::Valid) return BoundBook::DamagedTables;
  ViewLargeImage(image, check.header);
  return BoundBook::Loaded;
}

}  // namespace

BoundBook LoadBoundBook(const std::string& path) {
  CarriedHelp = BuiltInHelp();
  LinkBlock = {};
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) return BoundBook::Unreadable;
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return BoundBook::Unreadable;
  long size = std::ftell(f.get());
  if (size < static_cast<long>(TrailerSize)) return BoundBook::NoBook;
  // Nothing larger than any reader could be is read whole.
  constexpr long LargestReader = 64l << 20;
  uint8_t tail[TrailerSize];
  if (std::fseek(f.get(), size - static_cast<long>(TrailerSize), SEEK_SET) != 0 ||
      std::fread(tail, 1, TrailerSize, f.get()) != TrailerSize) {
    return BoundBook::Unreadable;
  }
  Trailer trailer = ParseTrailer(tail, static_cast<uint64_t>(size));
  if (trailer.kind == TrailerKind::Absent)
    return size <= LargestReader ? NoBookIn(f.get(), size) : BoundBook::NoBook;
  if (trailer.kind == TrailerKind::Damaged) return BoundBook::Damaged;
  if (trailer.kind == TrailerKind::Newer) return BoundBook::Newer;
  HelpBlock help = BlockBefore(f.get(), trailer.imageOffset, ParseHelpBlock);
  if (std::optional<std::string> text = HelpText(f.get(), help)) CarriedHelp = std::move(text);
  LinkBlock = LinksBefore(f.get(), help, trailer.imageOffset);
  // The blocks view the file where the image lies, so that start-up neither
  // reads nor copies it: only the pages that a page shows are touched. Nobody
  // may write a running program's file (ETXTBSY), and tomec replaces a reader
  // by renaming, so the pages stay as they were. The view stays for the rest
  // of the run, as pointers into the blocks may.
  if (trailer.large) return LoadLargeImage(f.get(), trailer);
  if (uint8_t* image = MapFileCopy(fileno(f.get()), trailer.imageOffset, ImageSize)) {
    ViewImage(image);
    return BoundBook::Loaded;
  }
  std::vector<uint8_t> image(ImageSize);
  if (std::fseek(f.get(), static_cast<long>(trailer.imageOffset), SEEK_SET) != 0 ||
      std::fread(image.data(), 1, image.size(), f.get()) != image.size()) {
    return BoundBook::Unreadable;
  }
  LoadImageBytes(image.data());
  return BoundBook::Loaded;
}

std::string_view BoundBookProblem(BoundBook result) {
  switch (result) {
    case BoundBook::Loaded:
      return "";
    case BoundBook::NoBook:
      return "this reader carries no book; make a reader from a book source with: "
             "tomec SOURCE -o READER";
    case BoundBook::Stripped:
      return "this reader carries no book: it has been stripped, and stripping a reader removes "
             "its book; make it again from the book source with: tomec SOURCE -o READER";
    case BoundBook::Damaged:
      return "the book bound to this reader is damaged (its trailer does not match its size); "
             "make the reader again from the book source with: tomec SOURCE -o READER";
    case BoundBook::DamagedTables:
      return "the book bound to this reader is damaged (its tables point outside it); "
             "make the reader again from the book source with: tomec SOURCE -o READER";
    case BoundBook::Newer:
      return "this book needs a newer tome reader than this one; make the reader again "
             "with a newer tomec, or read the book with a newer tome";
    case BoundBook::Unreadable:
      return "cannot read the reader's own executable to find its book";
  }
  return "";
}

}  // namespace tome
