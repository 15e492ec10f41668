// Links in a book source: where {link}s stand on the page, what {anchor}s they
// lead to, and what is refused.
#include <gtest/gtest.h>

#include "format/link_block.h"
#include "tomec/compiler.h"

namespace tome {
namespace {

// Parses the outcome's link bytes back into BookLinks, so that a test can compare whole lists with
// ==. A block that does not parse as Valid comes back as an empty list, just as a book without
// links does.
std::vector<BookLink> LinksOf(const CompileOutcome& c) {
  std::span<const uint8_t> all(reinterpret_cast<const uint8_t*>(c.links.data()), c.links.size());
  HelpBlock b = ParseLinkBlock(all, all.size());
  if (b.kind != TrailerKind::Valid) return {};
  std::span<const uint8_t> block = all.subspan(static_cast<std::size_t>(b.offset), b.size);
  std::vector<BookLink> links;
  for (uint32_t i = 0; i < LinkCountIn(block); ++i) {
    // A link that cannot be read is left out, so the caller's comparison fails on the length of
    // the list.
    std::optional<LinkView> l = LinkIn(block, i);
    if (l) links.push_back({l->line, l->column, l->width, l->targetLine, std::string(l->address)});
  }
  return links;
}

TEST(LinkMarkup, LinksStandWhereThePageShowsThem) {
  struct Case {
    const char* what;
    std::string source;
    BookLink link;
  };
  const Case cases[] = {
      {"plain", "{anchor a}x {link #a}ab{/link}\n", {1, 2, 2, 1, {}}},
      {"the margin", ".margin 3\n{anchor a}{link #a}ab{/link}\n", {1, 3, 2, 1, {}}},
      {"codes take no columns", "{anchor a}{b}x{/b} {link #a}{i}ab{/i}{/link}\n", {1, 2, 2, 1, {}}},
      {"a tab takes eight", "{anchor a}\t{link #a}ab{/link}\n", {1, 8, 2, 1, {}}},
      {"-C- is not shown", "{anchor a}-C-{link #a}ab{/link}\n", {1, 0, 2, 1, {}}},
      {"nor a program's name", "[X :date]{link #a}ab{/link}\n{anchor a}x\n", {1, 0, 2, 2, {}}},
      {"open to the line's end", "{anchor a}x{link #a}abc\n", {1, 1, 3, 1, {}}},
      {"an address",
       "see {link https://example.org/é}it{/link}\n",
       {1, 4, 2, 0, "https://example.org/%C3%A9"}},
      {"an anchor further on", "{link #b}ab{/link}\ny\n{anchor b}z\n", {1, 0, 2, 3, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CompileOutcome out = CompileSource(c.source);
    ASSERT_FALSE(out.image.empty());
    // Comparing with a list of one also rules out a second, stray link.
    EXPECT_EQ(LinksOf(out), std::vector<BookLink>{c.link});
  }
  EXPECT_TRUE(CompileSource("no links here {b}at all{/b}\n").links.empty());
}

TEST(LinkMarkup, WhatCannotBeALinkIsToldOfOnItsLine) {
  struct Case {
    const char* what;
    std::string source;
    bool error;
    std::string message;
  };
  // An error leaves no image. A warning still makes the book, only without the link.
  const Case cases[] = {
      {"no scheme", "{link example.org}x{/link}\n", true, "leads to #NAME"},
      {"a bare #", "{link #}x{/link}\n", true, "needs the name of an anchor"},
      {"a close alone", "x{/link}\n", true, "without a {link"},
      {"in cells", ".cells {link #a}x{/link}\n", true, "no links or anchors"},
      {"no such anchor", "{link #nowhere}x{/link}\n", false, "leads nowhere"},
      {"an anchor twice", "{anchor a}x\n{anchor a}y\n", false, "given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CompileOutcome out = CompileSource(c.source);
    // This has to stop the case, since the next line dereferences the first diagnostic.
    ASSERT_EQ(out.diagnostics.size(), 1u);
    const Diagnostic& d = *out.diagnostics.begin();
    EXPECT_EQ(d.warning, !c.error);
    EXPECT_NE(d.message.find(c.message), std::string::npos) << d.message;
    EXPECT_EQ(out.image.empty(), c.error);
    EXPECT_TRUE(out.links.empty());
  }
}

}  // namespace
}  // namespace tome
