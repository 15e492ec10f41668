/*
 * Converts a help text between UTF-8 and code page 437. ReadHelpText decodes the whole file first,
 * then encodes it character by character, counting lines and columns for its errors, and checks
 * the size last. HelpTextAsUtf8 goes back byte by byte.
 */
#include "tomec/help_text.h"

#include "format/cp437.h"
#include "format/trailer.h"
#include "tomec/markup.h"

namespace tome {

HelpTextOutcome ReadHelpText(std::string_view bytes, Substitutions* substitutions) {
  HelpTextOutcome out;
  std::u32string chars;
  std::size_t badAt = 0;
  std::string_view body = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3) : bytes;
  if (!DecodeUtf8(body, chars, badAt)) {
    // One invalid sequence makes the whole file code page 437, and its bytes are taken unchanged.
    out.text = std::string(bytes);
  } else {
    std::string text, encoded;
    int line = 1, column = 0;
    for (char32_t c : chars) {
      ++column;
      if (c < 0x80) {
        text.push_back(static_cast<char>(c));
      } else if (EncodeCharacter(c, substitutions, encoded)) {
        text += encoded;
      } else {
        AddError(out.diagnostics, line, column,
                 QuotedSource(std::u32string(1, c)) +
                     " cannot stand in the help text: it is not a character of code page 437",
                 Group::Unencodable);
      }
      if (c == '\n') {
        ++line;
        column = 0;
      }
    }
    // Held back until the loop ends, so one run reports every character that cannot be encoded.
    if (!out.diagnostics.HasErrors()) out.text = std::move(text);
  }
  // Measured after conversion: an é counts as one byte, not the two it takes in UTF-8.
  if (out.text && out.text->size() > MaxHelpSize) {
    AddError(out.diagnostics, 0, 0,
             "a help text holds at most " + std::to_string(MaxHelpSize) + " bytes; this one has " +
                 std::to_string(out.text->size()));
    out.text.reset();
  }
  return out;
}

std::string HelpTextAsUtf8(std::string_view text) {
  std::string out;
  for (char ch : text) {
    auto b = static_cast<uint8_t>(ch);
    // 0 shows as a blank, which would come back as one.
    bool asItStands = b == 0 || b == '\t' || b == '\n' || b == '\r' || (b >= 0x20 && b < 0x7F);
    if (asItStands) {
      out.push_back(ch);
    } else {
      AppendUtf8(out, Cp437ToUnicode(b));
    }
  }
  return out;
}

}  // namespace tome
