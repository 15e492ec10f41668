/*
 * Turns a colour scheme number into the attribute bytes the screen code draws with, shared as
 * globals such as NormalAttr and StatusAttr. At start-up the book's scheme is loaded first, or
 * scheme 0 on a monochrome display, and a valid sole command-line parameter then loads another
 * over it.
 */
#include "app/colours.h"

#include <array>

#include "book/book_image.h"
#include "platform/dos_services.h"
#include "platform/whole_number.h"
#include "screen/adapter.h"
#include "screen/attributes.h"

namespace tome {

namespace {

struct Scheme {
  uint8_t normal, code6, code16, code3, status;
};

// Indexed by scheme number; row 1 only holds its place, since LoadColourScheme takes that scheme
// from the book.
constexpr std::array<Scheme, ColourSchemeCount> Schemes = {{
    {0x07, 0x0E, 0x0A, 0x0F, 0x70},  // 0, on a colour display
    {0, 0, 0, 0, 0},                 // 1, the book's own
    {0x07, 0x0C, 0x0E, 0x0A, 0x40},
    {0x07, 0x0E, 0x0F, 0x03, 0x80},
    {0x07, 0x0F, 0x0E, 0x03, 0x1E},
    {0x0F, 0x0E, 0x0B, 0x0A, 0x4F},
    {0x02, 0x03, 0x0E, 0x0F, 0x80},
    {0x0E, 0x0F, 0x0A, 0x0B, 0x1F},
    {0x03, 0x0F, 0x0E, 0x04, 0x90},
    {0x03, 0x0F, 0x02, 0x04, 0x30},
    {0x1F, 0x1E, 0x1A, 0x1C, 0x90},
    {0x1F, 0x1E, 0x1A, 0x13, 0x70},
    {0x1F, 0x1E, 0x1A, 0x1B, 0x30},
    {0x1E, 0x1F, 0x1B, 0x17, 0x70},
    {0x1A, 0x1F, 0x1E, 0x1B, 0x90},
    {0x9F, 0x9E, 0x9A, 0x9B, 0x70},
    {0x5E, 0x5F, 0x5A, 0x5B, 0x40},
    {0x8F, 0x8E, 0x8A, 0x8B, 0x70},
    {0xF0, 0xF1, 0xF4, 0xF2, 0x70},
}};

constexpr Scheme MonochromeDefault = {0x07, 0x0E, 0x0E, 0x0E, 0x70};

// A quieter mark than FoundAttr for the other matches of a search: the page's
// colours with the background brightened, or dimmed where it is bright;
// underlined on a monochrome display.
uint8_t QuietMatchAttr(uint8_t normal) {
  if (!IsColourDisplay()) return 0x01;
  // Flips the background's bright bit: 0x1F gives 0x9F, and 0x9F gives 0x1F.
  uint8_t back = static_cast<uint8_t>((normal >> 4) ^ 0x08);
  uint8_t fore = normal & 0x0F;
  // Keeps the text visible: 0x08 would become 0x88, so it gives 0x80.
  if (fore == back) fore ^= 0x08;
  return static_cast<uint8_t>(back << 4 | fore);
}

}  // namespace

void LoadColourScheme(uint8_t scheme) {
  Scheme s;
  if (scheme == 0 && !IsColourDisplay()) {
    s = MonochromeDefault;
  } else if (scheme == 1) {
    // The book's colour 0 is the status line's, which comes last in Scheme.
    s = {BookColours(1), BookColours(2), BookColours(3), BookColours(4), BookColours(0)};
  } else {
    // A number past the table falls back to row 0.
    s = Schemes[scheme < ColourSchemeCount ? scheme : 0];
  }
  NormalAttr = s.normal;
  Highlight6Attr = s.code6;
  Highlight16Attr = s.code16;
  Highlight3Attr = s.code3;
  StatusAttr = s.status;
  // Derived from NormalAttr, so it must follow that assignment.
  MatchAttr = QuietMatchAttr(NormalAttr);
}

void ChoosePromptAttr() {
  // Schemes 4 and 7 have status lines on background 1, as 0x1F is; their prompt takes background
  // 0.
  PromptAttr = ColourScheme() == 4 || ColourScheme() == 7 ? 0x0F : 0x1F;
}

// Reads at most six characters, and gives nullopt for a non-number or a number outside the table.
std::optional<uint8_t> ColourOption(std::string_view param) {
  std::optional<int16_t> n = ReadWholeNumber(param.substr(0, 6));
  if (!n || *n < 0 || *n > ColourSchemeCount - 1) return std::nullopt;
  return static_cast<uint8_t>(*n);
}

void InitColours() {
  LoadColourScheme(IsColourDisplay() ? ColourScheme() : 0);
  if (ParamCount() != 1) return;
  if (std::optional<uint8_t> scheme = ColourOption(ParamStr(1))) LoadColourScheme(*scheme);
}

}  // namespace tome
