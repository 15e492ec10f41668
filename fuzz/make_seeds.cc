// Writes the seed corpora. The reader fuzzer's: every base image under key scripts
// that reach each screen and command, and the fuzz book with single patches on
// the header fields and store ends where inconsistent images go wrong.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "format/layout.h"
#include "format/link_block.h"
#include "format/trailer.h"
#include "fuzz_input.h"
#include "input/keys.h"
#include "startup_input.h"
#include "support/fake_reader.h"

namespace tome {

namespace {

// Encodes an ordinary character for the reader fuzzer. Codes 1 to 127 stand for themselves. The
// others go behind CharPrefix, because a bare 0 is ResizePrefix and bytes from 128 up mean
// extended keys or prefixes. Ch(13) is the byte 0D, while Ch(0x85) is FE 85.
std::string Ch(uint8_t c) {
  if (c >= 1 && c < FirstExtendedKeyByte) return std::string(1, static_cast<char>(c));
  return {static_cast<char>(CharPrefix), static_cast<char>(c)};
}

// Encodes an extended key, in one byte when the biased scan code falls in 128 to 253 and behind
// ScanPrefix otherwise. Scan code 10 gives 128 and 135 gives 253, the two ends. Scan code 9 would
// give 127, an ordinary character, and 136 would give 254, which is CharPrefix.
std::string Ext(uint8_t scan) {
  int byte = scan + ExtendedKeyBias;
  if (byte >= FirstExtendedKeyByte && byte < CharPrefix)
    return std::string(1, static_cast<char>(byte));
  return {static_cast<char>(ScanPrefix), static_cast<char>(scan)};
}

// Ctrl+Break is character 0 behind its prefix. The braces build the string from two chars, so the
// zero byte is kept; a string made from a literal would end before it.
std::string Break() {
  return {static_cast<char>(CharPrefix), '\0'};
}

// Rows must lie in 5 to 60, since the byte counts up from FuzzMinRows: Resize(25) is 00 14 and
// Resize(60) is 00 37, in hex.
std::string Resize(int rows) {
  return {static_cast<char>(ResizePrefix), static_cast<char>(rows - FuzzMinRows)};
}

std::string Times(int n, const std::string& keys) {
  std::string s;
  for (int i = 0; i < n; ++i) s += keys;
  return s;
}

// Low byte first, the order in which the input holds a patch's value: Word(0x0402) is the bytes 02
// 04. The same helper makes the contents of 16-bit fields.
std::string Word(uint16_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// Builds one input of the reader fuzzer through chained calls. Control bytes, patches and keys are
// gathered apart and joined only in Bytes, so Keys may be called before or after Patch. Within
// each part the order of the calls is kept. The chained calls return a reference to the seed,
// often a temporary, so the result must be copied within the same expression, as the push_back and
// add calls do.
class Seed {
 public:
  explicit Seed(BaseImage base, int rows = 25, FuzzAdapter adapter = FuzzAdapter::Vga,
                ArgumentKind argument = ArgumentKind::None, uint8_t argumentValue = 0,
                bool helpFile = false, bool links = false) {
    // Packs four choices into one byte, the adapter varying fastest: adapter + 3 * argument + 12 *
    // helpFile + 24 * links. Cga with a Hex argument gives 2 + 3 * 2 = 8, and links alone give 24.
    // The largest value is 47. The factors must match the divisions described at SettingsByte, or
    // the seeds would select other settings than their names say.
    int settings = ((static_cast<int>(links) * HelpFileChoices + static_cast<int>(helpFile)) *
                        ArgumentKindCount +
                    static_cast<int>(argument)) *
                       FuzzAdapterCount +
                   static_cast<int>(adapter);
    control_ = {static_cast<char>(base), static_cast<char>(rows - FuzzMinRows),
                static_cast<char>(settings), static_cast<char>(argumentValue)};
  }
  // Writes a patch whose bytes are given in full. The length takes one byte of the input, so at
  // most 255 bytes fit. Order matters between patches: LineText is placed by the header as patched
  // so far, so a header patch before it can move where it lands.
  Seed& Patch(PatchTarget target, uint16_t value, const std::string& bytes) {
    Head(static_cast<uint8_t>(target), value, bytes.size());
    patches_ += bytes;
    return *this;
  }
  // Writes one byte value count times but stores it once, with FillPatch set in the target.
  // Fill(FirstStoreAt, 0, 255, 'a') covers 255 bytes of the store and costs five bytes of input:
  // 81 00 00 FF 61.
  Seed& Fill(PatchTarget target, uint16_t value, uint8_t count, uint8_t byte) {
    Head(static_cast<uint8_t>(target) | FillPatch, value, count);
    patches_.push_back(static_cast<char>(byte));
    return *this;
  }
  // Patches a header field by its offset. If PatchFields lists the offset, the patch carries the
  // index in that table; the index is below 256, so the high byte stays 0 and the bytes land at
  // the start of the field. Any other offset is addressed directly through HeaderAt.
  Seed& Field(std::size_t offset, const std::string& bytes) {
    for (std::size_t i = 0; i < PatchFieldCount; ++i) {
      if (PatchFields[i] == offset)
        return Patch(PatchTarget::Field, static_cast<uint16_t>(i), bytes);
    }
    return Patch(PatchTarget::HeaderAt, static_cast<uint16_t>(offset), bytes);
  }
  Seed& Keys(const std::string& keys) {
    keys_ += keys;
    return *this;
  }
  // The patch count is the fifth control byte and is known only now, so it is put in here between
  // the four stored ones and the patches. Being one byte, it can tell up to 255 patches.
  std::string Bytes() const { return control_ + static_cast<char>(patchCount_) + patches_ + keys_; }

 private:
  void Head(uint8_t target, uint16_t value, std::size_t length) {
    // The sum works because Word returns a string in the middle; adding two chars directly would
    // add their numbers. Patch and Fill both come through here, which keeps patchCount_ equal to
    // the patches stored.
    patches_ += static_cast<char>(target) + Word(value) + static_cast<char>(length);
    ++patchCount_;
  }

  std::string control_;
  std::string patches_;
  std::string keys_;
  int patchCount_ = 0;
};

// Leaves the menu when there is one, then walks the page with every move.
std::string BrowseKeys() {
  const char enter = 13;
  return Ch(enter) + Times(3, Ext(scan::PgDn)) + Times(5, Ext(scan::Down)) + Ext(scan::End) +
         Ext(scan::Up) + Ext(scan::Home) + Times(3, Ext(scan::Right)) + Ch('\t') +
         Ext(scan::ShiftTab) + Ext(scan::Del) + Ext(scan::CtrlRight) + Ext(scan::Left) + "++--" +
         "B" + Ext(scan::Down) + Ext(scan::PgDn) + "b" + "S" + Ext(scan::End) + Ch(19) +
         Times(3, Ext(scan::AltC)) + " " + Ext(scan::PgUp) + Ext(scan::CtrlPgUp) +
         Ext(scan::CtrlPgDn) + "M" + Ext(scan::Down) + Ext(scan::Down) + Ch(enter) + Ch(27) + "N" +
         Ext(scan::F10) + "C" + Ext(scan::F1) + "Q";
}

// Every corner of the contents menu and both quit questions.
std::string MenuKeys() {
  return Ext(scan::Right) + Ext(scan::Right) + Ext(scan::Left) + Ext(scan::End) + Ext(scan::Up) +
         Ext(scan::Home) + Ext(scan::Up) + Ext(scan::Down) + Ch(27) + "x" + "n" + "C" + Ch(27) +
         "n" + Ext(scan::Left) + Ch(13) + Ch(27) + Ch(27) + "N" + Ch(27) + "y";
}

// A search in each range, its repeats, a miss, and the editing keys of the text field.
std::string SearchKeys() {
  const char enter = 13, esc = 27, ctrlL = 12, backspace = 8;
  // Ch(0x85) tries a character above 127 in the text field. The "[X" searched for is also the text
  // of the last line of the fuzz book's second store, which has no closing bracket.
  return Ch(enter) + "Ffiller" + Ch(enter) + "G" + "R" + Ch(ctrlL) + Ch(enter) + Ch(enter) + "f" +
         Ch(enter) + "L" + "r" + "Fabc" + Ext(scan::Left) + Ext(scan::Left) + Ext(scan::Del) +
         Ext(scan::Ins) + "x" + Ext(scan::Home) + Ext(scan::End) + Ch(backspace) + Ch(enter) +
         Ch(enter) + "F" + Ch(esc) + "Fno such text" + Ch(enter) + "G" + " " + "F[X" + Ch(enter) +
         Ch(esc) + "F" + Ch(0x85) + Ext(scan::Up) + "Q";
}

// Sending to a file and printing: each span, an existing name, Esc at each
// question, the page length's refusals, page pauses and both printer types.
std::string OutputKeys() {
  // These are strings, not chars as in the other scripts, because the sum below begins with enter
  // + "Twout": a char plus a literal would move a pointer instead of joining text.
  const std::string enter = Ch(13), esc = Ch(27);
  return enter + "Twout" + enter + "T" + enter + enter + "y" + "Tc" + enter + "n" + "Tm" + "x" +
         "B" + Ext(scan::PgDn) + "Tm" + "out2" + enter + "T" + esc + "Ts" + esc + "Ph" + "w" +
         "13" + enter + "yy" + "y" + "n" + "Pe" + "s" + "abc" + enter + "w" + "12" + enter + "c" +
         enter + enter + "n" + "P" + esc + "Pe" + esc + "Ph" + "m" + "200" + enter + "w" + "199" +
         enter + enter + enter + esc + "q";
}

// Links highlighted in turn, followed, and gone back from, shifted and scrolled.
std::string LinkKeys() {
  const char enter = 13, backspace = 8;
  return Ch(enter) + "LL" + Ch(enter) + Ch(backspace) + "LLL" + Ch(enter) + Ext(scan::AltLeft) +
         Times(3, Ext(scan::Right)) + "L" + Ch(enter) + Ext(scan::Down) + "L" + Ext(scan::Up) +
         Ch(enter) + Ext(scan::End) + "L" + Ch(enter) + Times(3, Ch(backspace)) + "Q";
}

std::string ResizeKeys() {
  // Takes in both ends of the range the input can express, 5 and 60 rows, with sizes between them,
  // while the menu and the page are in use.
  return Resize(5) + Ch(13) + Ext(scan::PgDn) + Resize(60) + Ext(scan::End) + "B" + Ext(scan::Up) +
         Resize(9) + Ch(27) + Resize(43) + "N" + "M" + Resize(7) + Ch(27) + Resize(25) + "Y";
}

// Each scan code the reader tells apart, and the ones beside them.
std::string AllExtendedKeys() {
  std::string s = Ch(13);
  // Starts at 1 because scan code 0 is Ctrl+Break. The range uses both encodings of Ext: 10 to 135
  // as single bytes, 1 to 9 and 136 to 140 behind the prefix. The variable does not hide the
  // namespace in scan::F10, as a name before :: is looked up among namespaces and types only.
  for (int scan = 1; scan <= 140; ++scan) {
    if (scan != scan::F10 && scan != scan::Home && scan != scan::CtrlPgUp) {
      s += Ext(static_cast<uint8_t>(scan));
    }
  }
  return s + "q";
}

std::string AllCharacterKeys() {
  std::string s = Ch(13);
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  // With the five keys left out, the script is 380 bytes: Enter, 122 single bytes, 128 prefixed
  // pairs and the closing q.
  for (int c = 1; c <= 255; ++c) {
    if (c != 27 && c != 'q' && c != 'Q' && c != 'M' && c != 'm') s += Ch(static_cast<uint8_t>(c));
  }
  return s + "q";
}

// The name becomes the file name in the corpus folder, so it must be unique: a second seed of the
// same name would overwrite the first.
struct NamedSeed {
  std::string name;
  Seed seed;
};

// The scrolling menu of a large book: pages, ends, typed letters, the quit
// question, and a jump.
std::string ListMenuKeys() {
  return Times(3, Ext(scan::PgDn)) + Ext(scan::End) + Ext(scan::Down) + Ext(scan::Up) +
         Ext(scan::PgUp) + "s" + "S" + "e" + "7" + Ext(scan::Home) + Ext(scan::Up) + Ch(27) + "n" +
         Ch(13) + "M" + Ext(scan::End) + Ch(13) + "+-" + Ext(scan::End) + "Q";
}

// Low word first and low byte first within it, so 0xFFFFFF00 becomes 00 FF FF FF.
std::string Le32(uint32_t v) {
  return Word(static_cast<uint16_t>(v)) + Word(static_cast<uint16_t>(v >> 16));
}

// Large images that the start-up check refuses, and sound ones whose table
// entries point outside what they index.
void LargeSeeds(std::vector<NamedSeed>& seeds) {
  using enum LargePatchTarget;
  // On a large base image the target byte is read as a LargePatchTarget, while Seed::Patch takes a
  // PatchTarget, so only the number is carried across. Large LineText is 5, the number
  // SecondStoreEnd has on the other images; a large target therefore makes sense only with a large
  // base.
  auto patch = [](LargePatchTarget t) { return static_cast<PatchTarget>(t); };
  const BaseImage book = BaseImage::LargeFuzzBook;
  seeds.push_back({"large-menu", Seed(book, 24).Keys(ListMenuKeys())});
  seeds.push_back({"large-menu-short", Seed(book, 6).Keys(ListMenuKeys())});
  auto add = [&](const std::string& name, Seed seed) {
    seeds.push_back({"large-" + name, seed.Keys(BrowseKeys() + SearchKeys())});
  };
  // Header fields: version, header size, length, lines, sections, then the tables.
  for (uint16_t field : {8, 12, 16, 24, 28, 40, 48, 56, 64, 72, 80, 88, 96, 104}) {
    // The offsets are all below 128, so the reduction of a large header offset modulo 128 leaves
    // them as they are. The value is close to 4 GiB, 256 short of the 32-bit limit.
    add("field-" + std::to_string(field),
        Seed(book).Patch(patch(HeaderAt), field, Le32(0xFFFFFF00u)));
  }
  add("version-newer", Seed(book).Patch(patch(HeaderAt), 8, Le32(2)));
  add("no-magic", Seed(book).Patch(patch(HeaderAt), 0, "X"));
  for (uint32_t pos : {0xFFFFFFF0u, 0x7FFFFFFFu, 1u}) {
    // Here entry 0 is a position like the others and is patched too, unlike the 16-bit index,
    // where entry 0 holds the line count. The values are 16 below the 32-bit limit, the largest
    // signed 32-bit number, and an offset near the start.
    add("line-index-" + std::to_string(pos), Seed(book)
                                                 .Patch(patch(LineIndexEntry), 1, Le32(pos))
                                                 .Patch(patch(LineIndexEntry), 0, Le32(pos)));
  }
  add("line-index-last", Seed(book).Patch(patch(LineIndexEntry), 0xFFFF, Le32(0)));
  for (uint32_t line : {0u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    add("section-start-" + std::to_string(line), Seed(book)
                                                     .Patch(patch(SectionEntry), 0, Le32(line))
                                                     .Patch(patch(SectionEntry), 3, Le32(line)));
  }
  // A menu record's patch value holds the record in its low byte and the position inside the
  // record in its high byte. 0x0001 is record 1 from byte 0, 0x0402 below is record 2 from byte 4,
  // and 0x0603 is record 3 at byte 6.
  add("menu-text-past", Seed(book, 25).Patch(patch(MenuRecord), 0x0001, Le32(0xFFFFFF00u)));
  add("menu-length-past", Seed(book, 25).Patch(patch(MenuRecord), 0x0402, Word(0xFFFF)));
  add("menu-level-255", Seed(book, 25).Patch(patch(MenuRecord), 0x0603, {'\xff'}));
  add("text-end-no-line-end", Seed(book).Patch(patch(ImageAt), 0xFFFF, "x"));
  add("line-cut-cell", Seed(book).Patch(patch(LineText), 2, "\x1b\x1e"));
}

// Collects the seeds in three groups: nine scripts under each of the six base images, 54 in all;
// then the fuzz book with special keys, arguments and damaged fields; then the large images' own
// seeds. The names stay distinct through the base's prefix in the first group and "large-" in the
// last.
std::vector<NamedSeed> Seeds() {
  std::vector<NamedSeed> seeds;
  const std::pair<const char*, BaseImage> bases[] = {{"zeros", BaseImage::Zeros},
                                                     {"ones", BaseImage::Ones},
                                                     {"book", BaseImage::FuzzBook},
                                                     {"sample", BaseImage::SampleBook},
                                                     {"large-book", BaseImage::LargeFuzzBook},
                                                     {"large-sample", BaseImage::LargeSample}};
  for (auto [name, base] : bases) {
    std::string n = name;
    seeds.push_back({n + "-browse", Seed(base).Keys(BrowseKeys())});
    seeds.push_back({n + "-menu", Seed(base, 30).Keys(MenuKeys())});
    seeds.push_back({n + "-resize", Seed(base, 25, FuzzAdapter::Cga).Keys(ResizeKeys())});
    seeds.push_back({n + "-mda", Seed(base, 50, FuzzAdapter::Mda).Keys(BrowseKeys())});
    seeds.push_back({n + "-search", Seed(base).Keys(SearchKeys())});
    seeds.push_back({n + "-output", Seed(base).Keys(OutputKeys())});
    // The last two flags are the help file, off, and the links, on. Without the links flag the
    // book would carry no link block for these keys to act on.
    seeds.push_back(
        {n + "-links",
         Seed(base, 25, FuzzAdapter::Vga, ArgumentKind::None, 0, false, true).Keys(LinkKeys())});
    seeds.push_back(
        {n + "-printer-fails",
         Seed(base, 25, FuzzAdapter::Vga, ArgumentKind::Decimal, 7).Keys(OutputKeys())});
    seeds.push_back(
        {n + "-help-file",
         Seed(base, 25, FuzzAdapter::Vga, ArgumentKind::None, 0, true).Keys(BrowseKeys())});
  }
  using enum PatchTarget;
  const BaseImage book = BaseImage::FuzzBook;
  // Adds the browsing keys after the patches, so that the damaged image is walked through and not
  // just loaded.
  auto add = [&](const std::string& name, Seed seed) {
    seeds.push_back({name, seed.Keys(BrowseKeys())});
  };
  seeds.push_back({"extended-keys", Seed(book, 12).Keys(AllExtendedKeys())});
  seeds.push_back({"character-keys", Seed(book).Keys(AllCharacterKeys())});
  seeds.push_back({"break-in-menu", Seed(book).Keys(Ext(scan::Down) + Break())});
  seeds.push_back({"break-in-page", Seed(book).Keys(Ch(13) + Ext(scan::PgDn) + Break())});
  seeds.push_back({"colour-argument",
                   Seed(book, 25, FuzzAdapter::Vga, ArgumentKind::Decimal, 7).Keys(BrowseKeys())});
  seeds.push_back(
      {"colour-argument-invalid", Seed(book, 25, FuzzAdapter::Vga, ArgumentKind::Decimal, 19)});
  seeds.push_back({"colour-argument-hex",
                   Seed(book, 25, FuzzAdapter::Cga, ArgumentKind::Hex, 0x12).Keys(BrowseKeys())});
  seeds.push_back(
      {"colour-argument-char", Seed(book, 25, FuzzAdapter::Mda, ArgumentKind::Character, '+')});

  // The middle pair lies on either side of the limit of 16,800 lines, and 0xFFFF is the most the
  // 16-bit field can hold.
  for (uint16_t n : {0, 1, 2, 16800, 16801, 0xFFFF}) {
    add("line-count-" + std::to_string(n), Seed(book).Field(header::LineCount, Word(n)));
  }
  for (uint16_t n : {0, 1, 0xFFFF}) {
    add("first-store-lines-" + std::to_string(n),
        Seed(book).Field(header::FirstStoreLines, Word(n)));
  }
  for (uint16_t pos : {64511, 64512, 0xFFFF}) {
    // Starts at entry 1, since entry 0 of this index is the line count, which has its own seeds
    // above.
    add("line-index-" + std::to_string(pos),
        Seed(book).Patch(LineIndexEntry, 1, Word(pos)).Patch(LineIndexEntry, 2, Word(pos)));
  }
  for (uint8_t n : {0, 1, 2, 140, 141, 255}) {
    // The braces make a string of exactly one byte, also when n is 0. The values 140 and 141 lie
    // on either side of the section count of a book at the line limit.
    add("section-count-" + std::to_string(n), Seed(book).Field(header::SectionCount, {char(n)}));
  }
  for (uint16_t line : {0, 0xFFFF}) {
    // Sections 1 and 3 are used because the high byte of section 0 is the section count, which
    // this patch must leave alone.
    add("section-start-" + std::to_string(line),
        Seed(book).Patch(SectionStart, 1, Word(line)).Patch(SectionStart, 3, Word(line)));
  }
  for (uint8_t n : {0, 1, 2, 16, 17, 32, 33, 56, 57, 255}) {
    add("menu-entries-" + std::to_string(n), Seed(book).Field(header::MenuEntryCount, {char(n)}));
  }
  for (uint8_t v : {0, 1, 2, 255}) {
    add("packed-" + std::to_string(v), Seed(book).Field(header::PackedText, {char(v)}));
  }
  for (uint8_t v : {0, 79, 80, 81, 255}) {
    add("left-margin-" + std::to_string(v), Seed(book).Field(header::LeftMargin, {char(v)}));
  }
  for (uint8_t v : {18, 19, 255}) {
    add("colour-scheme-" + std::to_string(v), Seed(book).Field(header::ColourScheme, {char(v)}));
  }
  for (uint8_t v : {0, 10, 11, 50, 51, 255}) {
    add("menu-style-" + std::to_string(v), Seed(book).Field(header::MenuStyle, {char(v)}));
  }
  add("heading-count-255", Seed(book).Field(header::HeadingCount, {'\xff'}));
  add("title-length-255", Seed(book).Field(header::BookTitle, {'\xff'}));
  // The high byte of both values is 0, which selects the length byte of the menu entry; the
  // entries are 1 and the last one.
  add("menu-entry-length-255",
      Seed(book).Patch(MenuText, 1, {'\xff'}).Patch(MenuText, MaxMenuEntries, {'\xff'}));
  add("dictionary-lengths-255", Seed(book)
                                    .Fill(DictionaryAt, 0, 1, 0xFF)
                                    .Patch(DictionaryText, DictionaryEntries - 1, {'\xff'}));

  // The last line of the first store is a cell line ending in an escaped count.
  add("first-store-end-no-line-end", Seed(book).Patch(FirstStoreEnd, 0, "x"));
  // Store-end patches count back from the last byte and then write forwards, so value 1 with two
  // bytes replaces exactly the last two. The zeros need the count constructor, as a literal of
  // zeros would give an empty string.
  add("first-store-end-cut-escape", Seed(book).Patch(FirstStoreEnd, 1, std::string(2, '\0')));
  add("first-store-end-cut-run", Seed(book).Patch(FirstStoreEnd, 2, "\x1e\x1e\x1e"));
  // The last line of the second store is "[X" without "]".
  add("second-store-end-no-line-end", Seed(book).Patch(SecondStoreEnd, 0, "x"));
  // Value 3 with four bytes covers the store's last four: an escape followed by three zeros.
  add("second-store-ends-in-escape",
      Seed(book).Patch(SecondStoreEnd, 3, std::string(1, '\x1b') + std::string(3, '\0')));
  add("line-at-store-end",
      Seed(book).Patch(LineIndexEntry, 2, Word(StoreSize - 1)).Patch(FirstStoreEnd, 0, "\x1b"));
  add("stores-without-line-ends",
      Seed(BaseImage::Zeros).Field(header::LineCount, Word(3)).Fill(FirstStoreAt, 0, 255, 'a'));
  add("program-line-bracketless",
      Seed(book).Patch(LineText, 7, "[X").Patch(LineText, 8, std::string(1, '\0')));
  LargeSeeds(seeds);
  return seeds;
}

}  // namespace

}  // namespace tome

namespace tome {

namespace {

// Programs for the start-up fuzzer: a reader's headers, sound and with the
// fields that damaged files get wrong, under each kind of tail and cut.
std::vector<std::pair<std::string, std::string>> StartupSeeds() {
  // Overwrites bytes of the string with v, low byte first. It does not lengthen the string, so at
  // + bytes must not pass its end. The string is taken by value, which leaves the caller's copy
  // unchanged and lets calls be nested to set several fields.
  auto put = [](std::string s, std::size_t at, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
      s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
  };
  // The seeds need the trailer's layout only, not the format library's code,
  // which the fuzz build instruments.
  auto helpBlock = [&](const std::string& text, uint32_t length, uint32_t format) {
    // Eight zero bytes are reserved first because put only overwrites; the length and the format
    // then fill them. The length is the caller's and need not match the text: the "help" program
    // gives the true 20, while a later one claims 4096 for a single character.
    std::string block = text + std::string(HelpTrailerMagic) + std::string(8, '\0');
    block = put(block, text.size() + HelpTrailerMagic.size(), length, 4);
    return put(block, text.size() + HelpTrailerMagic.size() + 4, format, 4);
  };
  // Links as the block holds them: a count, records of five words, addresses.
  auto word = [&](uint32_t v) { return put(std::string(4, '\0'), 0, v, 4); };
  // Five words make 20 bytes, so a block with one record and no addresses is 4 + 20 = 24 bytes,
  // the length "links-count-past-records" gives while its count claims 100,000.
  auto record = [&](uint32_t line, uint32_t column, uint32_t width, uint32_t target,
                    uint32_t length) {
    return word(line) + word(column) + word(width) + word(target) + word(length);
  };
  // The trailer follows the data, and its length covers the block without the trailer itself.
  // Length and format are passed in separately so that a seed can make them disagree with the
  // block.
  auto linkBlock = [&](const std::string& block, uint32_t length, uint32_t format) {
    return block + std::string(LinkTrailerMagic) + word(length) + word(format);
  };
  // The block is 4 + 3 * 20 + 24 = 88 bytes. The third record has a line and a column far outside
  // a book; the column, 4,000,000,000, is also more than a signed 32-bit number holds.
  const std::string links = word(3) + record(1, 2, 3, 40, 0) + record(2, 0, 5, 0, 19) +
                            record(16777215, 4000000000u, 9, 0, 4) + "https://example.org/mail";
  const std::string soundLinks = linkBlock(links, static_cast<uint32_t>(links.size()), 1);
  const std::string reader = FakeReader();
  // The offsets are those of the 64-byte ELF64 header: 0x28 is the section table's position, 0x36
  // and 0x38 the size and number of program headers, 0x3C the number of sections and 0x3E the
  // index of the section names. A section count of 0 with a names index of 0xFFFF is ELF's way of
  // saying that the real numbers are in the first section header.
  const std::vector<std::pair<std::string, std::string>> programs = {
      {"reader", reader},
      {"stripped", FakeReader(true, false)},
      {"unmarked", FakeReader(false)},
      {"no-section-count", put(put(reader, 0x3C, 0, 2), 0x3E, 0xFFFF, 2)},
      {"names-index-past", put(reader, 0x3E, 9, 2)},
      {"section-table-past", put(reader, 0x28, 1u << 20, 8)},
      {"program-headers", put(put(reader, 0x38, 2, 2), 0x36, 56, 2)},
      {"header-only", reader.substr(0, 64)},
      // A help text between the program and the book, sound and damaged.
      {"help", reader + helpBlock("Keys: what they do\r\n", 20, HelpTrailerFormat)},
      {"help-past-the-programs-start", reader + helpBlock("x", 4096, HelpTrailerFormat)},
      {"help-past-the-largest", reader + helpBlock("x", MaxHelpSize + 1, HelpTrailerFormat)},
      {"help-other-format", reader + helpBlock("x", 1, HelpTrailerFormat + 1)},
      // A link block before the help text, or before the book without one.
      {"links", reader + soundLinks},
      {"links-then-help", reader + soundLinks + helpBlock("Keys\r\n", 6, HelpTrailerFormat)},
      {"links-behind-damaged-help", reader + soundLinks + helpBlock("x", 1, 9)},
      {"links-count-past-records", reader + linkBlock(word(100000) + record(1, 0, 1, 1, 0), 24, 1)},
      {"links-address-past-block",
       reader + linkBlock(word(1) + record(1, 0, 1, 4000, 4000) + "abc", 27, 1)},
      {"links-past-the-programs-start", reader + linkBlock(links, 1u << 20, 1)},
      {"links-shorter-than-a-count", reader + linkBlock("ab", 2, 1)},
      {"links-other-format", reader + linkBlock(links, static_cast<uint32_t>(links.size()), 2)},
  };
  std::vector<std::pair<std::string, std::string>> seeds;
  for (const auto& [name, program] : programs) {
    for (int tail = 0; tail < StartupTailCount; ++tail) {
      for (uint8_t cut : {0, 1, 15}) {
        // The start-up input begins with the tail and the cut, one byte each, and the program
        // follows. "reader-tail0-cut15" thus starts with 00 0F. Each program yields three seeds
        // for every kind of tail.
        std::string control = {static_cast<char>(tail), static_cast<char>(cut)};
        seeds.push_back({name + "-tail" + std::to_string(tail) + "-cut" + std::to_string(cut),
                         control + program});
      }
    }
  }
  return seeds;
}

bool WriteSeed(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  // One test covers a failed open too: writing to a stream that did not open does nothing and
  // leaves it in the failed state.
  if (out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return true;
  std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

}  // namespace tome

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seeds READER_DIR STARTUP_DIR\n");
    return 2;
  }
  std::filesystem::path dir = argv[1], startup = argv[2];
  // The error code keeps create_directories from throwing and is not looked at. A folder that
  // already exists is no error, and one that could not be made shows up when the first seed in it
  // cannot be written, which ends the program with 1.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::filesystem::create_directories(startup, ec);
  for (const tome::NamedSeed& s : tome::Seeds()) {
    if (!tome::WriteSeed(dir / s.name, s.seed.Bytes())) return 1;
  }
  for (const auto& [name, bytes] : tome::StartupSeeds()) {
    if (!tome::WriteSeed(startup / name, bytes)) return 1;
  }
  return 0;
}
