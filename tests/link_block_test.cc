// The link block's bytes: what MakeLinkBlock writes reads back, and a damaged
// block or record is passed over without a read outside it.
#include "format/link_block.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tome {
namespace {

// A view only: the string must outlive the span and must not be resized while it is in use.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The block of a string that MakeLinkBlock made, its trailer judged as a reader would.
std::span<const uint8_t> BlockOf(const std::string& made) {
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to return
  // one.
  HelpBlock b = ParseLinkBlock(Bytes(made), made.size());
  EXPECT_EQ(b.kind, TrailerKind::Valid);
  return Bytes(made).subspan(static_cast<std::size_t>(b.offset), b.size);
}

void PutU32(std::string& s, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

TEST(LinkBlock, ReadsBackInTheBooksOrder) {
  std::string made = MakeLinkBlock({{9, 3, 2, 0, "https://b.example/"},
                                    {2, 40, 5, 7, {}},
                                    {2, 10, 1, 0, "mailto:a@example.org"},
                                    {16777216, 4294967000u, 4, 16777215, {}}});
  std::span<const uint8_t> block = BlockOf(made);
  ASSERT_EQ(LinkCountIn(block), 4u);
  struct Want {
    uint32_t line, column, width, target;
    std::string_view address;
  };
  const Want want[] = {{2, 10, 1, 0, "mailto:a@example.org"},
                       {2, 40, 5, 7, ""},
                       {9, 3, 2, 0, "https://b.example/"},
                       {16777216, 4294967000u, 4, 16777215, ""}};
  for (uint32_t i = 0; i < 4; ++i) {
    std::optional<LinkView> link = LinkIn(block, i);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->line, want[i].line);
    EXPECT_EQ(link->column, want[i].column);
    EXPECT_EQ(link->width, want[i].width);
    EXPECT_EQ(link->targetLine, want[i].target);
    EXPECT_EQ(link->address, want[i].address);
  }
  EXPECT_EQ(FirstLinkFrom(block, 1), 0u);
  EXPECT_EQ(FirstLinkFrom(block, 3), 2u);
  EXPECT_EQ(FirstLinkFrom(block, 16777217), 4u);
  EXPECT_EQ(MakeLinkBlock({}), "");
}

TEST(LinkBlock, ADamagedTrailerIsToldFromNone) {
  const std::string made = MakeLinkBlock({{1, 0, 3, 2, {}}});
  struct Case {
    const char* what;
    std::size_t at;  // from the end
    uint32_t value;
    TrailerKind kind;
  };
  // The block is a count of 4 bytes and one record of 20, so a size of 25 is one more than the 24
  // before the trailer, and 3 cannot hold the count. Without the magic there is no trailer to call
  // damaged.
  const Case cases[] = {
      {"as made", 0, 0, TrailerKind::Valid},
      {"another format", 4, 2, TrailerKind::Damaged},
      {"longer than what lies before it", 8, 25, TrailerKind::Damaged},
      {"too short for a count", 8, 3, TrailerKind::Damaged},
      {"no magic", 16, 0x21212121, TrailerKind::Absent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = made;
    if (c.at > 0) PutU32(bytes, bytes.size() - c.at, c.value);
    EXPECT_EQ(ParseLinkBlock(Bytes(bytes), bytes.size()).kind, c.kind);
  }
  EXPECT_EQ(ParseLinkBlock(Bytes(made).last(8), 8).kind, TrailerKind::Absent);
}

TEST(LinkBlock, RecordsThatMakeNoSenseArePassedOver) {
  // The records take bytes 4 to 43 and the ten address bytes follow. Address offsets count from
  // there, so an offset of 8 would end at 18, past those ten.
  std::string made = MakeLinkBlock({{1, 0, 3, 0, "https://x/"}, {2, 0, 3, 5, {}}});
  std::span<const uint8_t> good = BlockOf(made);
  std::string block(reinterpret_cast<const char*>(good.data()), good.size());
  struct Case {
    const char* what;
    std::size_t at;
    uint32_t value;
    uint32_t record;
  };
  // Records start at 4, five words each.
  const Case cases[] = {
      {"line 0", 4, 0, 0},
      {"width 0", 12, 0, 0},
      {"address past the block", 16, 8, 0},
      {"address longer than the block", 20, 0xFFFFFFFF, 0},
      {"a place of line 0", 36, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = block;
    PutU32(bytes, c.at, c.value);
    EXPECT_FALSE(LinkIn(Bytes(bytes), c.record));
    // The other record must still read: one bad record does not spoil its neighbour.
    EXPECT_TRUE(LinkIn(Bytes(bytes), 1 - c.record));
  }
  // A count beyond the records there are counts only those.
  std::string counted = block;
  // The block has 54 bytes, and (54 - 4) / 20 leaves room for two whole records. With a count of
  // 1000 the addresses would start at 4 + 1000 * 20 = 20004.
  PutU32(counted, 0, 1000);
  EXPECT_EQ(LinkCountIn(Bytes(counted)), 2u);
  EXPECT_FALSE(LinkIn(Bytes(counted), 0));  // its addresses would lie past the block
  EXPECT_FALSE(LinkIn(Bytes(counted), 2));
  // Three bytes cannot hold the count itself, which gives no links and no read past the end.
  EXPECT_EQ(LinkCountIn(Bytes(block).first(3)), 0u);
}

}  // namespace
}  // namespace tome
