// Runs the whole reader on a patched book image and a key script (the input's
// layout is in fuzz_input.h). Whatever the image holds, the reader must stay
// inside its four blocks (AddressSanitizer watches each as its own object) or
// inside a large image (a heap block of its own), write none of them but the
// header bytes it is allowed to change, and end only where the process would
// end or where the keys run out. A large image that the start-up check
// refuses ends the run there, as the reader would.
#include <sanitizer/asan_interface.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/fresh_machine.h"
#include "app/start_up.h"
#include "book/book_image.h"
#include "book/line_access.h"
#include "book/link_table.h"
#include "format/large_image.h"
#include "format/link_block.h"
#include "fuzz_input.h"
#include "input/keys.h"
#include "platform/dos_services.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/video_bios.h"
#include "screen/adapter.h"
#include "support/fake_backend.h"
#include "support/sample_book.h"
#include "tomec/image_writer.h"

namespace tome {

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "reader_fuzz: %s\n", what);
  std::abort();
}

// Appends lines to a store that already holds `used` bytes until it is full to
// its last byte, `last` ending there; returns the number of the line `last` became.
int FillStore(std::vector<std::string>& lines, std::size_t used, const std::string& last) {
  const std::string filler =
      "\x06"
      "filler\x05\tpacked \x7f\x85\x9a\xfe, \x10green\x11 and ~tilde~ text "
      "that runs past the right edge of the screen so shifting has something to show";
  std::size_t room = StoreSize - used - (last.size() + 1);
  for (int n = 1; room > 2 * filler.size(); ++n) {
    std::string line = std::to_string(n) + " " + filler;
    lines.push_back(line);
    room -= line.size() + 1;
  }
  lines.push_back(std::string(room - 1, 'f'));
  lines.push_back(last);
  return static_cast<int>(lines.size());
}

std::size_t StoredBytes(const std::vector<std::string>& lines, std::size_t from) {
  std::size_t n = 0;
  for (std::size_t i = from; i < lines.size(); ++i) n += lines[i].size() + 1;
  return n;
}

// A book with every kind of line, both stores full to their last byte, and
// store ends that one patch turns into a cut line, cut run or cut escape.
BookLayout FuzzBook() {
  BookLayout b;
  b.leftMargin = 3;
  b.colourScheme = 1;
  b.bookColours = {0x4F, 0x17, 0x1E, 0x1A, 0x9B};
  b.menuColours = {0x2F, 0x4E};
  b.title = std::string(header::TitleCapacity, 'T');
  b.headings = {"Contents", std::string(header::MenuTextCapacity, 'H'), ""};
  b.menuStyle = 27;
  b.packed = true;
  for (int k = 0; k < DictionaryEntries; ++k) {
    b.dictionary.push_back(std::string(k % 7, static_cast<char>('a' + k % 26)));
  }
  b.dictionary[3] = "\t~\x06x";
  b.dictionary[4] = "\r\x0c";
  for (int i = 1; i <= MaxInfoLines; ++i) b.infoLines.push_back(std::string(48 + i, 'i'));

  const std::string nul(1, '\0');
  std::vector<std::string>& l = b.lines;
  l = {
      EncodeCellLine({{0x1F, 0xC9, 1}, {0x1F, 0xCD, 78}, {0x1F, 0xBB, 1}}, true),
      EncodeCellLine({{0, 0, 1}, {9, 9, 9}, {10, 10, 10}, {13, 13, 13}, {26, 26, 26}, {27, 27, 27}},
                     true),
      EncodeCellLine({{0x07, 'x', 0}, {0x70, 'y', 255}, {0x4E, 'z', 200}}, true),
      EncodeCellLine({{0, 'n', 5}, {0, 13, 13}, {0, ' ', 70}}, false),
      "\x01" + EncodeCellLine({{0x2A, 'p', 3}}, true),
      "",
      "Tabs\tand\tcolours: \x06six\x05 \x10sixteen\x11 \x03three\x04 ~tilde~ \x0c form feed",
      "Packed codes \x7f\x80\x81\x82\x83\x84\x85 and the last \xfe; \xff is none",
      "\x01Plain: \x7f\x80\xfe are characters here, \xb3\xc4\xda",
      "-C-Screen only, with a \x06colour",
      "-C",
      "[X -P date]Program line with text after the bracket]",
      "[X no closing bracket on this program line",
      "[X]",
      "[X",
      "[",
      std::string(80, 'w'),
      std::string(81, 'w'),
      std::string(82, 'w'),
      std::string(300, 'L'),
      std::string(70, '.') + "\t\t\tafter tabs past the edge",
      "Codes past the edge " + std::string(60, '\x85'),
      std::string(11, '\t'),
      "Raw controls \x0a\x1a" + nul + " in text",
      std::string(120, '~'),
  };
  std::vector<int> starts = {1, 6, 7, 10, 12, 17, 20, 24, 30, 60, 100, 150, 200};
  int firstStoreEnd =
      FillStore(l, StoredBytes(l, 0), EncodeCellLine({{0x1E, '#', 40}, {0x1E, '=', 13}}, true));
  starts.push_back(firstStoreEnd);

  std::size_t second = l.size();
  l.insert(l.end(), {
                        "Second store \x06starts\x05 here",
                        EncodeCellLine({{0x5F, 0xB0, 90}}, true),
                        "[X -P a]",
                        "-C-\t\x7f",
                        "\x01\x01\x1b",
                    });
  starts.push_back(firstStoreEnd + 1);
  starts.push_back(firstStoreEnd + 3);
  int secondStoreEnd =
      FillStore(l, StoredBytes(l, second), "[X -P the store ends before any bracket");
  starts.push_back(secondStoreEnd - 1);
  starts.push_back(secondStoreEnd);
  b.sectionStarts = starts;
  for (std::size_t i = 1; i < starts.size(); ++i) {
    b.menuEntries.push_back("Section " + std::to_string(i) + std::string(i % 4, ' '));
  }
  b.menuEntries.push_back(std::string(header::MenuTextCapacity, 'E'));
  return b;
}

std::vector<uint8_t> ImageOf(const BookLayout& book) {
  ImageOutcome out = WriteImage(book);
  if (!out.error.empty()) Fail(out.error.c_str());
  return out.image;
}

// The book as a large image, with an entry for every section and every
// other entry a level deeper.
std::vector<uint8_t> LargeImageOf(BookLayout book) {
  book.menuEntries.resize(book.sectionStarts.size(), "Section");
  book.menuLevels.clear();
  for (std::size_t i = 0; i < book.menuEntries.size(); ++i) {
    book.menuLevels.push_back(static_cast<uint8_t>(1 + i % 2 + i % 5 / 4));
  }
  if (!book.menuEntries.empty()) book.menuEntries.back() = std::string(300, 'E');
  ImageOutcome out = WriteLargeImage(book);
  if (!out.error.empty()) Fail(out.error.c_str());
  return out.image;
}

const std::vector<uint8_t>& Base(BaseImage which) {
  static const std::vector<std::vector<uint8_t>> bases = {
      std::vector<uint8_t>(ImageSize, 0x00),
      std::vector<uint8_t>(ImageSize, 0xFF),
      ImageOf(FuzzBook()),
      ImageOf(SampleBook()),
      LargeImageOf(FuzzBook()),
      LargeImageOf(SampleBook()),
  };
  return bases[static_cast<std::size_t>(which)];
}

// Reads the input front to back; reads past its end give nothing.
class InputReader {
 public:
  InputReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t Word() {
    uint16_t lo = Byte();
    return static_cast<uint16_t>(lo | Byte() << 8);
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct ImageSpan {
  std::size_t at, end;  // end: the end of the block `at` lies in
};

uint16_t ImageWord(const std::vector<uint8_t>& image, std::size_t at) {
  return static_cast<uint16_t>(image[at] | image[at + 1] << 8);
}

ImageSpan InHeader(std::size_t at) {
  return {at, HeaderSize};
}
ImageSpan InStore(std::size_t store, std::size_t at) {
  return {store + at, store + StoreSize};
}

// Where a patch begins, or nothing when it points at no byte of the image.
std::optional<ImageSpan> PatchSpan(const std::vector<uint8_t>& image, uint8_t target,
                                   uint16_t value) {
  unsigned lo = value & 0xFF, hi = value >> 8;
  switch (static_cast<PatchTarget>(target % PatchTargetCount)) {
    case PatchTarget::HeaderAt:
      return InHeader(value % HeaderSize);
    case PatchTarget::FirstStoreAt:
      return InStore(FirstStoreOffset, value % StoreSize);
    case PatchTarget::SecondStoreAt:
      return InStore(SecondStoreOffset, value % StoreSize);
    case PatchTarget::DictionaryAt:
      return ImageSpan{DictionaryOffset + value % DictionarySize, ImageSize};
    case PatchTarget::FirstStoreEnd:
      return InStore(FirstStoreOffset, StoreSize - 1 - value % StoreSize);
    case PatchTarget::SecondStoreEnd:
      return InStore(SecondStoreOffset, StoreSize - 1 - value % StoreSize);
    case PatchTarget::Field:
      return InHeader(PatchFields[lo % PatchFieldCount] + hi);
    case PatchTarget::LineIndexEntry:
      return InHeader(LineIndexOffset(value % (MaxLines + 1)));
    case PatchTarget::SectionStart:
      return InHeader(SectionStartOffset(value % (MaxSections + 1)));
    case PatchTarget::MenuText:
      return InHeader(MenuEntryOffset(lo % (MaxMenuEntries + 1)) + hi % MenuRecordSize);
    case PatchTarget::InfoText:
      return InHeader(InfoLineOffset(lo % (MaxInfoLines + 1)) + hi % InfoRecordSize);
    case PatchTarget::DictionaryText:
      return ImageSpan{DictionaryOffset + DictionaryEntryOffset(lo % DictionaryEntries) +
                           hi % DictionaryRecordSize,
                       ImageSize};
    case PatchTarget::LineText: {
      unsigned line = value % (MaxLines + 1);
      std::size_t pos = ImageWord(image, LineIndexOffset(line));
      if (pos >= StoreSize) return std::nullopt;
      bool first = line <= ImageWord(image, header::FirstStoreLines);
      return InStore(first ? FirstStoreOffset : SecondStoreOffset, pos);
    }
  }
  return std::nullopt;
}

// Where a patch of a large image begins. Its tables are found where the
// unpatched header says; the patches so far may have moved them.
std::optional<ImageSpan> LargePatchSpan(const std::vector<uint8_t>& image, uint8_t target,
                                        uint16_t value) {
  LargeImageCheck base = CheckLargeImage(image);
  if (base.kind != LargeImageKind::Valid) base.header = {};
  const LargeHeader& h = base.header;
  std::size_t size = image.size();
  auto at = [&](uint64_t offset) -> std::optional<ImageSpan> {
    if (offset >= size) return std::nullopt;
    return ImageSpan{static_cast<std::size_t>(offset), size};
  };
  unsigned lo = value & 0xFF, hi = value >> 8;
  switch (static_cast<LargePatchTarget>(target % LargePatchTargetCount)) {
    case LargePatchTarget::HeaderAt:
      return ImageSpan{value % LargeHeaderSize, size};
    case LargePatchTarget::LineIndexEntry:
      return at(h.lineIndex + 4 * (value % (uint64_t{h.lines} + 1)));
    case LargePatchTarget::SectionEntry:
      return at(h.sectionTable + 4 * (value % (uint64_t{h.sections} + 1)));
    case LargePatchTarget::MenuRecord:
      return at(h.menuTable + LargeMenuRecordSize * (lo % (uint64_t{h.sections} + 1)) +
                hi % LargeMenuRecordSize);
    case LargePatchTarget::ImageAt:
      return at(uint64_t{value} * size / 65536);
    case LargePatchTarget::LineText: {
      if (h.lines == 0) return std::nullopt;
      uint64_t entry = h.lineIndex + 4 * (value % uint64_t{h.lines});
      if (entry + 4 > size) return std::nullopt;
      return at(h.text + ReadLe32(&image[entry]));
    }
  }
  return std::nullopt;
}

void ApplyPatches(InputReader& in, int count, bool large, std::vector<uint8_t>& image) {
  for (int p = 0; p < count && !in.Empty(); ++p) {
    uint8_t target = in.Byte();
    uint16_t value = in.Word();
    int length = in.Byte();
    bool fill = (target & FillPatch) != 0;
    uint8_t fillByte = fill ? in.Byte() : 0;
    uint8_t which = target & ~FillPatch;
    std::optional<ImageSpan> span =
        large ? LargePatchSpan(image, which, value) : PatchSpan(image, which, value);
    for (int i = 0; i < length; ++i) {
      uint8_t b = fill ? fillByte : in.Byte();
      if (span && span->at + i < span->end) image[span->at + i] = b;
    }
  }
}

int RowsFrom(uint8_t b) {
  return FuzzMinRows + b % FuzzRowChoices;
}

// Every key may make the reader read each line once (a search does), and a
// damaged image can hold 16,800 lines that each run to the end of a store. The
// key script is cut where those reads would pass this many bytes, so that such
// an image makes a short run rather than one of minutes.
constexpr std::size_t ReadBudget = std::size_t{32} << 20;

// The bytes one pass over every line reads: each line from its start to its
// line end or its store's end. The harness's own loop is left out of coverage.
__attribute__((no_sanitize("coverage"))) std::size_t LargeBookBytes() {
  std::size_t total = 0;
  std::size_t lastAt = SIZE_MAX, lastLength = 0;
  for (int n = 1; n <= LargeBook.lines && total <= ReadBudget; ++n) {
    std::size_t pos = LineIndex(n);
    if (pos >= LargeBook.textSize) continue;
    if (pos != lastAt) {
      const void* end = std::memchr(LargeBook.text + pos, LineEnd, LargeBook.textSize - pos);
      lastLength = end ? static_cast<const uint8_t*>(end) - (LargeBook.text + pos) + 1
                       : LargeBook.textSize - pos;
      lastAt = pos;
    }
    total += lastLength;
  }
  return total;
}

__attribute__((no_sanitize("coverage"))) std::size_t BookBytes(const std::vector<uint8_t>& image) {
  if (IsLargeBook()) return LargeBookBytes();
  int lines = std::min<int>(ImageWord(image, header::LineCount), MaxLines);
  int firstStoreLines = ImageWord(image, header::FirstStoreLines);
  std::size_t total = 0;
  // Damaged indexes often give every line the same start.
  std::size_t lastAt = ImageSize, lastLength = 0;
  for (int n = 1; n <= lines && total <= ReadBudget; ++n) {
    std::size_t pos = ImageWord(image, LineIndexOffset(n));
    if (pos >= StoreSize) continue;
    std::size_t at = (n <= firstStoreLines ? FirstStoreOffset : SecondStoreOffset) + pos;
    if (at != lastAt) {
      const void* end = std::memchr(&image[at], LineEnd, StoreSize - pos);
      lastLength = end ? static_cast<const uint8_t*>(end) - &image[at] + 1 : StoreSize - pos;
      lastAt = at;
    }
    total += lastLength;
  }
  return total;
}

void QueueKeys(InputReader& in, std::size_t maxSteps, FakeBackend& backend) {
  while (!in.Empty() && backend.script.size() < maxSteps) {
    uint8_t b = in.Byte();
    if (b == ResizePrefix) {
      if (in.Empty()) return;
      int rows = RowsFrom(in.Byte());
      backend.script.push_back({{}, [rows, &backend] { backend.size.rows = rows; }});
      continue;
    }
    KeyEvent key;
    if (b == CharPrefix || b == ScanPrefix) {
      if (in.Empty()) return;
      uint8_t next = in.Byte();
      key = b == CharPrefix ? KeyEvent{next, 0} : KeyEvent{0, next};
    } else if (b >= FirstExtendedKeyByte) {
      key = KeyEvent{0, static_cast<uint8_t>(b - ExtendedKeyBias)};
    } else {
      key = KeyEvent{b, 0};
    }
    // Without a slash, a file name typed at random names a file in the scratch
    // folder, never one elsewhere.
    if (key.ch == '/' && key.scan == 0) continue;
    backend.script.push_back({key, {}});
  }
}

std::vector<std::string> Arguments(uint8_t settings, uint8_t value) {
  static const char* const HexDigits = "0123456789abcdef";
  switch (static_cast<ArgumentKind>(settings / FuzzAdapterCount % ArgumentKindCount)) {
    case ArgumentKind::None:
      return {};
    case ArgumentKind::Decimal:
      return {std::to_string(value % DecimalArgumentRange)};
    case ArgumentKind::Hex:
      return {std::string{'$', HexDigits[value >> 4], HexDigits[value & 15]}};
    case ArgumentKind::Character:
      return {std::string(1, static_cast<char>(value))};
  }
  return {};
}

AdapterAnswers Adapter(uint8_t settings) {
  switch (static_cast<FuzzAdapter>(settings % FuzzAdapterCount)) {
    case FuzzAdapter::Vga:
      return VgaColourAnswers();
    case FuzzAdapter::Mda:
      return MdaAnswers();
    case FuzzAdapter::Cga:
      return CgaAnswers();
  }
  return VgaColourAnswers();
}

// The header bytes the reader may change: the colour scheme, the menu style,
// and the length byte of an entry it sets or the blanks that lengthening adds.
// All of them lie before the end of the last menu entry.
constexpr std::size_t ChangeableHeaderEnd = MenuEntryOffset(MaxMenuEntries + 1);

bool HeaderChangeAllowed(std::size_t at) {
  if (at == header::ColourScheme || at == header::MenuStyle) return true;
  if (at < header::MenuEntriesBase) return false;
  std::size_t entry = (at - header::MenuEntriesBase) / MenuRecordSize;
  std::size_t byte = (at - header::MenuEntriesBase) % MenuRecordSize;
  if (entry < 1 || entry > static_cast<std::size_t>(MenuEntryCount())) return false;
  return byte == 0 || BookHeader[at] == ' ';
}

// A large image stays as it was loaded, but for the two header bytes the
// reader changes in memory (its menu entries are never rewritten).
void CheckLargeImageKept(const std::vector<uint8_t>& loaded, const std::vector<uint8_t>& now) {
  std::size_t header = static_cast<std::size_t>(BookHeader.data() - now.data());
  for (std::size_t at = 0; at < now.size(); ++at) {
    if (now[at] == loaded[at]) continue;
    if (at == header + header::ColourScheme || at == header + header::MenuStyle) continue;
    std::fprintf(stderr, "reader_fuzz: large image byte %zu changed\n", at);
    Fail("the reader wrote into a large image");
  }
}

void CheckBlocksKept(const std::vector<uint8_t>& image) {
  const uint8_t* loaded = image.data();
  if (std::memcmp(FirstTextStore.data(), loaded + FirstStoreOffset, StoreSize) != 0 ||
      std::memcmp(SecondTextStore.data(), loaded + SecondStoreOffset, StoreSize) != 0) {
    Fail("the reader wrote into a text store");
  }
  if (std::memcmp(PackDictionary.data(), loaded + DictionaryOffset, DictionarySize) != 0) {
    Fail("the reader wrote into the dictionary");
  }
  const uint8_t* now = BookHeader.data();
  if (std::memcmp(now + ChangeableHeaderEnd, loaded + ChangeableHeaderEnd,
                  HeaderSize - ChangeableHeaderEnd) != 0) {
    Fail("the reader wrote into the header past the menu entries");
  }
  for (std::size_t at = 0; at < ChangeableHeaderEnd; ++at) {
    if (now[at] != loaded[at] && !HeaderChangeAllowed(at)) {
      std::fprintf(stderr, "reader_fuzz: header byte %zu changed from %u to %u\n", at, loaded[at],
                   now[at]);
      Fail("the reader wrote a header byte it must leave alone");
    }
  }
}

// FindHelpFile looks along PATH: a run either puts a directory holding a
// HELP.DOC before the usual PATH or keeps the usual PATH alone.
struct HelpSearch {
  std::string withHelp, without;
};

const HelpSearch& HelpPaths() {
  static const HelpSearch paths = [] {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "tome-fuzz-help";
    std::filesystem::create_directories(dir);
    // Written aside and renamed, for the workers of a parallel run that share it.
    std::filesystem::path part = dir / ("HELP.DOC." + std::to_string(::getpid()));
    std::ofstream(part) << "Help for the fuzzed reader\r\n\x06Keys\x05:\tQ quits\r\n";
    std::filesystem::rename(part, dir / "HELP.DOC");
    std::string usual = GetEnv("PATH");
    return HelpSearch{dir.string() + ":" + usual, usual};
  }();
  return paths;
}

// The current folder while the reader runs, beside the folder the fuzzer was
// started in: files sent with T land here and are removed after each run, so
// that no run sees another's (HELP.DOC among them).
const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path dir = [] {
    std::filesystem::path d = std::filesystem::current_path() / "sent-files";
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

void EmptyScratchFolder() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder(), ec)) {
    std::filesystem::remove_all(entry.path(), ec);
  }
}

void SearchHelpAlongPath(uint8_t settings) {
  const HelpSearch& paths = HelpPaths();
  bool help = settings / (FuzzAdapterCount * ArgumentKindCount) % HelpFileChoices != 0;
  ::setenv("PATH", (help ? paths.withHelp : paths.without).c_str(), 1);
}

// AddressSanitizer guards only globals with a single definition, not inline
// variables; without its guard after each block the run would prove nothing.
void CheckBlocksGuarded() {
  auto guarded = [](const auto& block) {
    return __asan_address_is_poisoned(block.data() + block.size()) != 0;
  };
  if (!guarded(BookHeader) || !guarded(FirstTextStore) || !guarded(SecondTextStore) ||
      !guarded(PackDictionary)) {
    Fail(
        "AddressSanitizer does not guard the ends of the book's blocks; "
        "they must be defined in one file, not as inline variables");
  }
}

}  // namespace

}  // namespace tome

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tome::CheckBlocksGuarded();
  tome::HelpPaths();
  std::filesystem::current_path(tome::ScratchFolder());
  for (int b = 0; b < tome::BaseImageCount; ++b) tome::Base(static_cast<tome::BaseImage>(b));
  return 0;
}

namespace tome {
namespace {

// Links that a book's lines may or may not have: inside the page, at the
// edges, far past them, to lines before and past the book's end.
void CarryLinks(uint8_t settings) {
  static const std::string made = MakeLinkBlock({{1, 0, 5, 3, {}},
                                                 {1, 75, 20, 0, "https://example.org/a"},
                                                 {2, 4000000000u, 4, 1, {}},
                                                 {3, 2, 0xFFFFFFFFu, 1, {}},
                                                 {3, 9, 3, 0, "mailto:x@example.org"},
                                                 {4, 0, 1, 16800, {}},
                                                 {20, 1, 2, 70000, {}},
                                                 {16801, 0, 3, 1, {}}});
  const bool links =
      settings / (FuzzAdapterCount * ArgumentKindCount * HelpFileChoices) % LinkChoices != 0;
  std::span<const uint8_t> all(reinterpret_cast<const uint8_t*>(made.data()), made.size());
  HelpBlock block = ParseLinkBlock(all, all.size());
  LinkBlock = links ? all.subspan(static_cast<std::size_t>(block.offset), block.size)
                    : std::span<const uint8_t>();
}

}  // namespace
}  // namespace tome

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace tome;
  if (size < FuzzControlBytes) return -1;
  InputReader in(data, size);
  BaseImage base = static_cast<BaseImage>(in.Byte() % BaseImageCount);
  int rows = RowsFrom(in.Byte());
  uint8_t settings = in.Byte();
  uint8_t argument = in.Byte();
  int patches = in.Byte();

  static std::vector<uint8_t> image;
  image = Base(base);
  ApplyPatches(in, patches, IsLargeBase(base), image);

  static std::vector<uint8_t> loaded;
  if (IsLargeBase(base)) {
    LargeImageCheck check = CheckLargeImage(image);
    if (check.kind != LargeImageKind::Valid) return 0;
    loaded = image;
    ViewLargeImage(image.data(), check.header);
  } else {
    LoadImageBytes(image.data());
  }
  FakeBackend backend;
  backend.size.rows = rows;
  // Print jobs stay in the backend's printer, which fails some of them.
  backend.printerTakes = argument % 4 == 3 ? argument * 16 : -1;
  QueueKeys(in, ReadBudget / std::max<std::size_t>(BookBytes(image), 1), backend);
  StartFreshMachine(backend, Adapter(settings));
  CommandLine = Arguments(settings, argument);
  SearchHelpAlongPath(settings);
  CarryLinks(settings);
  try {
    RunReader();
    EndProcess(0);
  } catch (const ProcessEnded&) {
    if (!backend.left) Fail("the process ended without giving the display back");
  } catch (const OutOfKeys&) {
  }
  ActiveBackend = nullptr;
  EmptyScratchFolder();
  if (IsLargeBase(base)) {
    CheckLargeImageKept(loaded, image);
  } else {
    CheckBlocksKept(image);
  }
  return 0;
}
