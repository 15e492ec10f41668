/*
 * Checks a large image's header and builds such images. CheckLargeImage copies the header's fields
 * out and accepts them only when every block they describe lies inside the image. In the other
 * direction, AssembleLargeImage joins separate lines into one text and notes where each starts,
 * then hands both to AssembleLargeImageAround, which moves the text up and writes header and
 * tables before it. The identity is computed last, over the finished bytes.
 */
#include "format/large_image.h"

#include <cstring>

#include "format/layout.h"

namespace tome {

namespace {

namespace field {
constexpr std::size_t Version = 8;
constexpr std::size_t HeaderSize = 12;
constexpr std::size_t ImageLength = 16;
constexpr std::size_t Lines = 24;
constexpr std::size_t Sections = 28;
constexpr std::size_t Identity = 32;
constexpr std::size_t ClassicHeader = 40;
constexpr std::size_t Dictionary = 48;
constexpr std::size_t LineIndex = 56;
constexpr std::size_t SectionTable = 64;
constexpr std::size_t MenuTable = 72;
constexpr std::size_t MenuText = 80;
constexpr std::size_t MenuTextSize = 88;
constexpr std::size_t Text = 96;
constexpr std::size_t TextSize = 104;
}  // namespace field

// [offset, offset + size) inside an image of `length` bytes, past its header.
bool Inside(uint64_t offset, uint64_t size, uint64_t length) {
  // Testing offset against length first keeps the subtraction from wrapping, and no sum is formed
  // that could overflow. An empty block may start exactly at the end, but even it needs an offset
  // of at least 128.
  return offset >= LargeHeaderSize && offset <= length && size <= length - offset;
}

void PutLe32(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutLe64(std::vector<uint8_t>& out, std::size_t at, uint64_t v) {
  PutLe32(out, at, static_cast<uint32_t>(v));
  PutLe32(out, at + 4, static_cast<uint32_t>(v >> 32));
}

}  // namespace

LargeImageCheck CheckLargeImage(std::span<const uint8_t> image) {
  if (image.size() < LargeMagic.size() ||
      std::memcmp(image.data(), LargeMagic.data(), LargeMagic.size()) != 0) {
    return {};
  }
  if (image.size() < LargeHeaderSize) return {LargeImageKind::Damaged, {}};
  const uint8_t* b = image.data();
  LargeHeader h;
  h.version = ReadLe32(b + field::Version);
  // Judged before any other field is read, as a later version may lay out the rest differently;
  // only the version in h is set here.
  if (h.version > LargeFormatVersion) return {LargeImageKind::Newer, h};
  h.imageLength = ReadLe64(b + field::ImageLength);
  h.lines = ReadLe32(b + field::Lines);
  h.sections = ReadLe32(b + field::Sections);
  h.identity = ReadLe64(b + field::Identity);
  h.classicHeader = ReadLe64(b + field::ClassicHeader);
  h.dictionary = ReadLe64(b + field::Dictionary);
  h.lineIndex = ReadLe64(b + field::LineIndex);
  h.sectionTable = ReadLe64(b + field::SectionTable);
  h.menuTable = ReadLe64(b + field::MenuTable);
  h.menuText = ReadLe64(b + field::MenuText);
  h.menuTextSize = ReadLe64(b + field::MenuTextSize);
  h.text = ReadLe64(b + field::Text);
  h.textSize = ReadLe64(b + field::TextSize);
  uint64_t length = image.size();
  // The counts are bounded before the table sizes are computed from them. Three lines need an
  // index of 4 * (3 + 1) = 16 bytes, since the index has a closing entry.
  bool sound = h.version >= 1 && ReadLe32(b + field::HeaderSize) == LargeHeaderSize &&
               h.imageLength == length && length <= MaxLargeImage && h.lines >= 1 &&
               h.lines <= MaxLargeLines && h.sections <= h.lines &&
               Inside(h.classicHeader, HeaderSize, length) &&
               Inside(h.dictionary, DictionarySize, length) &&
               Inside(h.lineIndex, 4 * (uint64_t{h.lines} + 1), length) &&
               Inside(h.sectionTable, 4 * uint64_t{h.sections}, length) &&
               Inside(h.menuTable, LargeMenuRecordSize * h.sections, length) &&
               Inside(h.menuText, h.menuTextSize, length) && Inside(h.text, h.textSize, length);
  if (!sound) return {LargeImageKind::Damaged, {}};
  return {LargeImageKind::Valid, h};
}

uint64_t LargeImageIdentity(std::span<const uint8_t> bytes) {
  // FNV-1a over eight bytes at a time: quick enough for a gigabyte at compile
  // time, and any change of content changes it.
  constexpr uint64_t Prime = 0x100000001b3;
  uint64_t h = 0xcbf29ce484222325;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) h = (h ^ ReadLe64(bytes.data() + i)) * Prime;
  // The bytes left after the last full word go in singly: 20 bytes take two words, then four
  // single bytes.
  for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * Prime;
  return h;
}

std::vector<uint8_t> AssembleLargeImage(const LargeImageParts& parts) {
  if (!parts.lines || parts.lines->empty() || parts.lines->size() > MaxLargeLines) return {};
  std::vector<uint8_t> text;
  std::vector<uint32_t> starts;
  starts.reserve(parts.lines->size() + 1);
  for (const std::string& line : *parts.lines) {
    // The 1 is for the closing LineEnd. The bound also keeps every offset within the 32 bits it is
    // cast to below.
    if (text.size() + line.size() + 1 > MaxLargeImage) return {};
    starts.push_back(static_cast<uint32_t>(text.size()));
    text.insert(text.end(), line.begin(), line.end());
    text.push_back(LineEnd);
  }
  // The closing entry gives the last line its end: the lines "ab" and "" yield 0, 3, 4.
  starts.push_back(static_cast<uint32_t>(text.size()));
  if (!AssembleLargeImageAround(text, starts, parts)) return {};
  return text;
}

bool AssembleLargeImageAround(std::vector<uint8_t>& image, std::span<const uint32_t> lineStarts,
                              const LargeImageParts& parts) {
  std::size_t sections = parts.sectionStarts.size();
  // At least one line and the closing entry are needed; an empty span would also make the
  // subtraction below wrap.
  if (lineStarts.size() < 2) return false;
  uint64_t lines = lineStarts.size() - 1;
  uint64_t textSize = image.size();
  // All checks, here and up to the length test, come before the first write, so a refusal leaves
  // the image untouched.
  if (parts.classicHeader.size() != HeaderSize || parts.dictionary.size() != DictionarySize ||
      lines > MaxLargeLines || parts.menu.size() != sections || sections > lines ||
      lineStarts.back() != textSize) {
    return false;
  }
  uint64_t menuTextSize = 0;
  for (const LargeMenuItem& item : parts.menu) {
    if (item.text.size() > MaxMenuTextLength) return false;
    menuTextSize += item.text.size();
  }
  // The blocks follow the header without gaps, each offset being the one before plus that block's
  // size. With 3 lines and 2 sections the line index takes 16 bytes, the section table 8 and the
  // menu table 16.
  uint64_t classic = LargeHeaderSize;
  uint64_t dictionary = classic + HeaderSize;
  uint64_t lineIndex = dictionary + DictionarySize;
  uint64_t sectionTable = lineIndex + 4 * (lines + 1);
  uint64_t menuTable = sectionTable + 4 * sections;
  uint64_t menuText = menuTable + LargeMenuRecordSize * sections;
  uint64_t text = menuText + menuTextSize;
  uint64_t length = text + textSize;
  if (length > MaxLargeImage) return false;

  std::vector<uint8_t>& out = image;
  // Growing may move the storage, and the front is cleared below, so neither lineStarts nor the
  // spans in parts may point into image.
  out.resize(length);
  // Old and new place overlap when the text is longer than what goes before it, hence memmove.
  std::memmove(&out[text], &out[0], textSize);
  // Clears the old text from the front, so that header bytes and record bytes not written below
  // are zero.
  std::memset(&out[0], 0, text);
  std::memcpy(out.data(), LargeMagic.data(), LargeMagic.size());
  PutLe32(out, field::Version, LargeFormatVersion);
  PutLe32(out, field::HeaderSize, LargeHeaderSize);
  PutLe64(out, field::ImageLength, length);
  PutLe32(out, field::Lines, static_cast<uint32_t>(lines));
  PutLe32(out, field::Sections, static_cast<uint32_t>(sections));
  PutLe64(out, field::ClassicHeader, classic);
  PutLe64(out, field::Dictionary, dictionary);
  PutLe64(out, field::LineIndex, lineIndex);
  PutLe64(out, field::SectionTable, sectionTable);
  PutLe64(out, field::MenuTable, menuTable);
  PutLe64(out, field::MenuText, menuText);
  PutLe64(out, field::MenuTextSize, menuTextSize);
  PutLe64(out, field::Text, text);
  PutLe64(out, field::TextSize, textSize);
  std::memcpy(&out[classic], parts.classicHeader.data(), HeaderSize);
  std::memcpy(&out[dictionary], parts.dictionary.data(), DictionarySize);
  // The starts count from the text's beginning, so moving the text leaves them valid.
  for (std::size_t n = 0; n <= lines; ++n) PutLe32(out, lineIndex + 4 * n, lineStarts[n]);
  uint64_t menuAt = menuText;
  for (std::size_t i = 0; i < sections; ++i) {
    PutLe32(out, sectionTable + 4 * i, parts.sectionStarts[i]);
    const LargeMenuItem& item = parts.menu[i];
    std::size_t record = menuTable + LargeMenuRecordSize * i;
    // Offsets count from the menu text, not from the image: texts of 5 and 7 bytes get 0 and 5.
    PutLe32(out, record, static_cast<uint32_t>(menuAt - menuText));
    out[record + 4] = static_cast<uint8_t>(item.text.size());
    out[record + 5] = static_cast<uint8_t>(item.text.size() >> 8);
    out[record + 6] = item.level;
    std::memcpy(&out[menuAt], item.text.data(), item.text.size());
    menuAt += item.text.size();
  }
  // Comes last because the hash covers every byte after the header; the field itself lies in the
  // header, so storing it doesn't alter the result.
  PutLe64(out, field::Identity,
          LargeImageIdentity(std::span<const uint8_t>(out).subspan(LargeHeaderSize)));
  return true;
}

}  // namespace tome
