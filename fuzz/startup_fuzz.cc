// Runs the reader's start-up on its own file, and tomec's reading of a reader,
// over arbitrary programs and damaged books, classic and large: whatever the
// ELF headers, the trailer and the trailers of a help text and a link block at
// the program's end say, nothing may read outside the file, and what is found
// must lie inside it.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "book/book_image.h"
#include "book/bound_book.h"
#include "book/link_table.h"
#include "format/executable.h"
#include "format/large_image.h"
#include "format/layout.h"
#include "format/link_block.h"
#include "format/trailer.h"
#include "startup_input.h"
#include "tomec/binder.h"
#include "tomec/image_writer.h"

namespace tome {

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "startup_fuzz: %s\n", what);
  std::abort();
}

bool IsLargeTail(StartupTail tail) {
  return tail == StartupTail::LargeBook || tail == StartupTail::LargeBookDamaged ||
         tail == StartupTail::LargeBookNewer;
}

// A small large image, laid out as AssembleLargeImage lays one out: its
// classic header right after its own.
std::vector<uint8_t> LargeImage(StartupTail tail) {
  static const std::vector<uint8_t> sound = [] {
    BookLayout book;
    book.lines = {"first", "second", "third"};
    book.sectionStarts = {1, 3};
    book.menuEntries = {"One", "Two"};
    std::vector<uint8_t> image = WriteLargeImage(book).image;
    if (image.empty() || ReadLe64(&image[40]) != LargeHeaderSize) Fail("no large image");
    return image;
  }();
  std::vector<uint8_t> image = sound;
  if (tail == StartupTail::LargeBookDamaged) image[56 + 3] = 0x7F;  // the line index
  if (tail == StartupTail::LargeBookNewer) image[8] = LargeFormatVersion + 1;
  return image;
}

std::vector<uint8_t> ReaderFile(StartupTail tail, std::size_t cut, const uint8_t* program,
                                std::size_t size) {
  std::vector<uint8_t> file(program, program + size);
  if (IsLargeTail(tail)) {
    std::vector<uint8_t> image = LargeImage(tail);
    std::string trailer = MakeTrailer(static_cast<uint32_t>(image.size()), LargeTrailerFormat);
    file.insert(file.end(), image.begin(), image.end());
    file.insert(file.end(), trailer.begin(), trailer.end());
  } else if (tail != StartupTail::None) {
    file.resize(file.size() + ImageSize, 0);
    std::string trailer = MakeTrailer(static_cast<uint32_t>(ImageSize));
    if (tail == StartupTail::BookOtherLength) trailer[8] ^= 1;
    if (tail == StartupTail::BookOtherFormat) trailer[12] ^= 2;
    file.insert(file.end(), trailer.begin(), trailer.end());
  }
  file.resize(file.size() - std::min(cut, file.size()));
  return file;
}

// The reader looks at its file through a descriptor, as it does at /proc/self/exe.
BoundBook LoadFromMemory(const std::vector<uint8_t>& file, const Trailer& trailer) {
  static const int fd = ::memfd_create("reader", 0);
  if (fd < 0) Fail("memfd_create failed");
  if (::ftruncate(fd, 0) != 0 ||
      ::pwrite(fd, file.data(), file.size(), 0) != static_cast<ssize_t>(file.size()))
    Fail("cannot write the reader's file");
  const auto header = BookHeader;
  const auto first = FirstTextStore;
  const auto second = SecondTextStore;
  const auto dictionary = PackDictionary;
  BoundBook loaded = LoadBoundBook("/proc/self/fd/" + std::to_string(fd));
  if (loaded == BoundBook::Loaded && BookHeader.data() != header.data()) {
    // The view lasts a whole run of the reader; here it lasts one input. A
    // large image's classic header lies where its header says.
    uint64_t classic = 0;
    if (IsLargeBook()) {
      std::span image(file.data() + trailer.imageOffset, trailer.imageLength);
      classic = CheckLargeImage(image).header.classicHeader;
    }
    uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    uintptr_t at = reinterpret_cast<uintptr_t>(BookHeader.data()) - classic;
    ::munmap(reinterpret_cast<void*>(at / page * page), trailer.imageLength + at % page);
    LargeBook = {};
  }
  BookHeader = header;
  FirstTextStore = first;
  SecondTextStore = second;
  PackDictionary = dictionary;
  return loaded;
}

// Every link the reader would read from its link block, read from an exact
// copy of the block: a read past it is outside the copy's allocation.
void ReadEveryLink(std::span<const uint8_t> block) {
  const std::vector<uint8_t> copy(block.begin(), block.end());
  const uint32_t count = std::min<uint32_t>(LinkCountIn(copy), 4096);
  for (uint32_t i = 0; i <= count; ++i) {
    std::optional<LinkView> link = LinkIn(copy, i);
    if (!link) continue;
    if (!link->address.empty() &&
        (link->address.data() < reinterpret_cast<const char*>(copy.data()) ||
         link->address.data() + link->address.size() >
             reinterpret_cast<const char*>(copy.data() + copy.size())))
      Fail("a link's address lies outside its block");
    // Records out of order only mislead the search, which stays among them.
    if (FirstLinkFrom(copy, link->line) > LinkCountIn(copy))
      Fail("a link is found past the records");
  }
}

// The mapped link block lasts one input, as the image's view does.
void ForgetLinks() {
  if (LinkBlock.empty()) return;
  uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  uintptr_t at = reinterpret_cast<uintptr_t>(LinkBlock.data());
  ::munmap(reinterpret_cast<void*>(at / page * page), LinkBlock.size() + at % page);
  LinkBlock = {};
}

}  // namespace

}  // namespace tome

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace tome;
  if (size < StartupControlBytes) return -1;
  auto tail = static_cast<StartupTail>(data[0] % StartupTailCount);
  std::size_t cut = data[1];
  // An exact copy: a read one byte past the program is outside its allocation.
  const std::vector<uint8_t> program(data + StartupControlBytes, data + size);
  ProgramFacts facts = ReadProgramFacts(program);
  if (facts.elf && facts.programEnd > program.size()) Fail("the program ends past its file");

  const std::vector<uint8_t> file = ReaderFile(tail, cut, program.data(), program.size());
  Trailer trailer = ParseTrailer(file, file.size());
  if (trailer.kind == TrailerKind::Valid &&
      trailer.imageOffset + trailer.imageLength + TrailerSize != file.size())
    Fail("the trailer puts the image outside the file");
  HelpBlock help;
  if (trailer.kind == TrailerKind::Valid) {
    help = ParseHelpBlock(std::span(file.data(), trailer.imageOffset), trailer.imageOffset);
  }
  if (help.kind == TrailerKind::Valid &&
      help.offset + help.size + HelpTrailerSize != trailer.imageOffset)
    Fail("the help trailer puts its text outside the file");
  HelpBlock links;
  if (trailer.kind == TrailerKind::Valid && help.kind != TrailerKind::Damaged) {
    uint64_t end = help.kind == TrailerKind::Valid ? help.offset : trailer.imageOffset;
    links = ParseLinkBlock(std::span(file.data(), end), end);
    if (links.kind == TrailerKind::Valid && links.offset + links.size + LinkTrailerSize != end)
      Fail("the link trailer puts its block outside the file");
  }
  BoundBook loaded = LoadFromMemory(file, trailer);
  // A large image must also be sound by its header, as its own check judges it.
  bool sound =
      trailer.kind == TrailerKind::Valid &&
      (!trailer.large ||
       CheckLargeImage(std::span(file).subspan(trailer.imageOffset, trailer.imageLength)).kind ==
           LargeImageKind::Valid);
  if ((loaded == BoundBook::Loaded) != sound)
    Fail("the reader loaded a book the trailer and the image do not promise");
  if (LinkBlock.empty() != (links.kind != TrailerKind::Valid))
    Fail("the reader took links the link trailer does not promise");
  if (!LinkBlock.empty()) {
    if (LinkBlock.size() != links.size ||
        !std::equal(LinkBlock.begin(), LinkBlock.end(), file.begin() + links.offset))
      Fail("the reader's links are not the block the trailer names");
    ReadEveryLink(LinkBlock);
  }
  ForgetLinks();
  // This program carries no help of its own: only a sound help block gives one.
  if (CarriedHelp.has_value() != (help.kind == TrailerKind::Valid))
    Fail("the reader took a help text the help trailer does not promise");

  std::string error;
  std::optional<std::vector<uint8_t>> reader = ReaderProgram(file, "reader", error);
  if (reader && reader->size() > file.size()) Fail("tomec's program is longer than its file");
  std::optional<std::vector<uint8_t>> image = CarriedImage(file);
  if (image.has_value() != (trailer.kind == TrailerKind::Valid))
    Fail("tomec found a book the trailer does not promise");
  CarriedText text = CarriedHelpText(file);
  if (text.kind != help.kind || (CarriedHelp && text.text != *CarriedHelp))
    Fail("tomec and the reader read the help text differently");
  return 0;
}
