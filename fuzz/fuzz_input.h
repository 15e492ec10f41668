// The reader fuzzer's input, shared by the target and the seed generator:
//
//   base  rows  adapter  argument  patch-count  patch...  key...
//
// A patch is: target, 16-bit value (little-endian), length, then `length`
// bytes, or one byte written `length` times when the target has FillPatch set.
// The keys are whatever follows the patches. Patches address the fields and
// block ends where inconsistent images go wrong, so that a mutation of a few
// bytes lands there instead of somewhere in 166,880 bytes of text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "book/book_image.h"

namespace tome {

enum FuzzControlByte : std::size_t {
  BaseByte,
  RowsByte,
  SettingsByte,  // adapter value % 3, argument kind value / 3 % 4, help file value / 12 % 2,
                 // links value / 24 % 2
  ArgumentByte,
  PatchCountByte,
  FuzzControlBytes
};

// The last two are large images of the fuzz book and the sample book.
enum class BaseImage : uint8_t { Zeros, Ones, FuzzBook, SampleBook, LargeFuzzBook, LargeSample };
inline constexpr int BaseImageCount = 6;
inline constexpr bool IsLargeBase(BaseImage b) {
  return b == BaseImage::LargeFuzzBook || b == BaseImage::LargeSample;
}

enum class FuzzAdapter : uint8_t { Vga, Mda, Cga };
inline constexpr int FuzzAdapterCount = 3;

// The one command-line argument, made from the argument byte.
enum class ArgumentKind : uint8_t { None, Decimal, Hex, Character };
inline constexpr int ArgumentKindCount = 4;
// Decimal arguments run a little past the last colour scheme.
inline constexpr int DecimalArgumentRange = 24;

// Whether a HELP.DOC lies along PATH.
inline constexpr int HelpFileChoices = 2;
// Whether the book carries links: a block of links to places and addresses,
// some of them on or to lines the book lacks or past any column.
inline constexpr int LinkChoices = 2;

// The terminal's rows at start and after a resize key; the byte counts up from the fewest.
inline constexpr int FuzzMinRows = 5;
inline constexpr int FuzzRowChoices = 56;  // 5..60

enum class PatchTarget : uint8_t {
  HeaderAt,      // header byte value
  FirstStoreAt,  // store byte value
  SecondStoreAt,
  DictionaryAt,
  FirstStoreEnd,  // value bytes back from the store's last byte
  SecondStoreEnd,
  Field,           // PatchFields[low byte], plus the high byte
  LineIndexEntry,  // entry value; entry 0 is the line count
  SectionStart,    // section value; section 0's high byte is the section count
  MenuText,        // entry low byte % 57, at byte high byte % 41 of it (0: its length)
  InfoText,        // info line low byte % 11, at byte high byte % 59
  DictionaryText,  // entry low byte % 128, at byte high byte % 7
  LineText,        // first byte of line value, where the header (patched so far) puts it
};
inline constexpr int PatchTargetCount = 13;

// On a large base image a patch's target is one of these (target % 6).
enum class LargePatchTarget : uint8_t {
  HeaderAt,        // large header byte value % 128
  LineIndexEntry,  // the index's entry value % (lines + 1)
  SectionEntry,    // section table entry value % (sections + 1)
  MenuRecord,      // menu record low byte % (sections + 1), at byte high byte % 8
  ImageAt,         // byte value / 65536 of the way through the image
  LineText,        // first byte of line value % (lines + 1) + 1, where the index puts it
};
inline constexpr int LargePatchTargetCount = 6;
inline constexpr uint8_t FillPatch = 0x80;
inline constexpr std::size_t PatchHeadBytes = 4;  // target, value, length

inline constexpr std::size_t PatchFields[] = {
    header::LeftMargin,      header::ColourScheme, header::BookColours,  header::MenuColours,
    header::BookTitle,       header::HeadingCount, header::MenuStyle,    header::MenuEntryCount,
    header::FirstStoreLines, header::LineCount,    header::SectionCount, header::PackedText,
    header::InfoLineCount,
};
inline constexpr std::size_t PatchFieldCount = sizeof(PatchFields) / sizeof(PatchFields[0]);

// Key bytes: 1..127 the ordinary key of that character; 128..253 the extended
// key of scan code byte - ExtendedKeyBias (10..135, all the reader tests); the
// prefixes take the next byte as a character, a scan code or a row count.
// A character or scan code 0 is Ctrl+Break.
inline constexpr uint8_t ResizePrefix = 0;
inline constexpr uint8_t FirstExtendedKeyByte = 128;
inline constexpr uint8_t ExtendedKeyBias = 118;
inline constexpr uint8_t CharPrefix = 254;
inline constexpr uint8_t ScanPrefix = 255;

}  // namespace tome
