/*
 * Writes bytes through TextFile and reads the file back, once as UTF-8 with LF line ends and once,
 * with TOME_TEXT=dos, as the bytes were given. Both runs share one table of cases.
 */
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace tome {
namespace {

// The file made of these bytes, written one by one.
std::string Written(const std::string& bytes, bool dos) {
  TempFolder folder;
  // With nullopt the variable is unset, so the tester's own environment has no say.
  ScopedEnv form("TOME_TEXT", dos ? std::optional<std::string>("dos") : std::nullopt);
  const std::string path = folder.Path("f");
  TextFile f;
  Rewrite(f, path);
  for (char c : bytes) WriteByte(f, static_cast<uint8_t>(c));
  Close(f);
  EXPECT_EQ(IOResult(), 0);
  return TempFolder::Read(path);
}

TEST(TextFile, CrLfBecomesLfAndEveryOtherByteItsGlyph) {
  // One byte short of the buffer: a CR or the first byte of a three-byte glyph lands in the last
  // place, and the rest must go on after a flush.
  const std::string full(TextBufferSize - 1, 'x');
  struct Case {
    const char* what;
    std::string bytes;
    std::string utf8;
  };
  const std::vector<Case> cases = {
      {"line ends", "a\r\nb\r\n\r\n", "a\nb\n\n"},
      {"glyphs of one, two and three bytes", "A\x82\xc4\x01\x7f\xff", "Aé─☺⌂\u00a0"},
      {"a CR alone is text", "a\rb", "a♪b"},
      {"an LF alone is text", "a\nb", "a◙b"},
      {"a CR before a CR LF", "\r\r\n", "♪\n"},
      {"a CR at the end", "a\r", "a♪"},
      {"the buffer fills between CR and LF", full + "\r\n", full + "\n"},
      {"a glyph that does not fit the buffer's last byte", full + "\xc9z", full + "╔z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Written(c.bytes, false), c.utf8) << c.what;
    EXPECT_EQ(Written(c.bytes, true), c.bytes) << c.what << ", TOME_TEXT=dos";
  }
}

}  // namespace
}  // namespace tome
