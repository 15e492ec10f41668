// Compiling, extracting and compiling again gives the same image; the reader
// reads back every line as the source wrote it.
#include <gtest/gtest.h>

#include <chrono>

#include "tomec/compiled_book.h"
#include "tomec/extractor.h"

namespace tome {
namespace {

// Compiles the source, extracts it and compiles the result, which must give the same bytes. The
// extracted source may be spelt differently from the one given, so the two are not compared. The
// last check asks instead that extraction has settled: extracting once more gives exactly the same
// text. A failed ASSERT leaves this function but not the test that called it.
void ExpectRoundTrip(const std::string& source) {
  CompileOutcome first = CompileSource(source);
  ASSERT_FALSE(first.image.empty());
  const std::vector<uint8_t>& image = first.image;
  ExtractOutcome back = ExtractSource(image);
  ASSERT_EQ(back.error, "");
  CompileOutcome again = CompileSource(back.source);
  EXPECT_EQ(again.image, image);
  EXPECT_LE(again.diagnostics.size(), first.diagnostics.size()) << "extraction adds no warnings";
  EXPECT_EQ(ExtractSource(MustCompile(back.source)).source, back.source);
}

// A source line and the text the reader's line access gives for it.
struct KnownLine {
  std::string source, withCodes, withoutCodes;
};

// Builds lines from their index alone, so each call gives the same ones. Index 3 has three words,
// the third bold: "one packs {b}reader{/b} ", with 0x06 and 0x05 around "reader" in withCodes and
// nothing there in withoutCodes. Index 0 has no words but gets all four endings, and index 9 is
// wholly empty.
std::vector<KnownLine> KnownLines(int count) {
  const std::vector<std::string> words = {"the",  "reader", "finds", "one", "line",  "of",
                                          "text", "and",    "packs", "it",  "again", "book"};
  std::vector<KnownLine> lines;
  for (int i = 0; i < count; ++i) {
    KnownLine l;
    // Appends to the three spellings together, so they can't drift apart.
    auto add = [&](const std::string& source, const std::string& codes, const std::string& plain) {
      l.source += source;
      l.withCodes += codes;
      l.withoutCodes += plain;
    };
    for (int w = 0; w < i % 9; ++w) {
      // Steps of 5 through 12 words repeat none within a line, which has eight at most.
      const std::string& word = words[(i + w * 5) % words.size()];
      if (w == 2 && i % 3 == 0) {
        add("{b}" + word + "{/b} ", "\x06" + word + "\x05 ", word + " ");
      } else if (w == 3 && i % 4 == 0) {
        add("{i}" + word + "{/i} ", "\x10" + word + "\x11 ", word + " ");
      } else {
        add(word + " ", word + " ", word + " ");
      }
    }
    // The tab is expected as eight spaces at whatever column it stands. At index 5 it follows 26
    // characters, where a tab stop would give six.
    if (i % 5 == 0) add("\tend", "        end", "        end");
    // The source is UTF-8, while the reader gives é as the single byte 0x82 of code page 437.
    if (i % 7 == 0) add(" café", " caf\x82", " caf\x82");
    if (i % 11 == 0) add("{~}", "~", "~");
    if (i % 13 == 0) add("{u}x{/u}", "\x03x\x04", "x");
    lines.push_back(l);
  }
  return lines;
}

TEST(RoundTrip, TheSampleGuideComesBackByteForByte) {
  ExpectRoundTrip(ReadFile(GuidePath("guide.txt")));
}

TEST(RoundTrip, TheReaderReadsEveryLineAsWrittenPackedAndPlain) {
  std::vector<KnownLine> lines = KnownLines(600);
  // The same lines must read alike whether stored packed or plain, so the expected texts do not
  // depend on the directive.
  for (const char* pack : {".pack on\n", ".pack off\n"}) {
    std::string source = pack;
    for (const KnownLine& l : lines) source += l.source + "\n";
    LoadIntoReader(MustCompile(source));
    // Stops here on a wrong count, since the loop would then ask the reader for lines that don't
    // match the list.
    ASSERT_EQ(LineCount, static_cast<int>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      unsigned n = static_cast<unsigned>(i) + 1;
      EXPECT_EQ(ReaderText(n, true), lines[i].withCodes) << pack << lines[i].source;
      EXPECT_EQ(ReaderText(n, false), lines[i].withoutCodes) << pack << lines[i].source;
    }
    ExpectRoundTrip(source);
  }
}

TEST(RoundTrip, ABookAtEveryLimitComesBack) {
  std::string source = ".title " + std::string(30, 'T') + "\n.margin 79\n";
  // Each heading and info line repeats a letter of its own, so two that changed places would show.
  for (int i = 0; i < 3; ++i)
    source += ".heading " + std::string(40, static_cast<char>('a' + i)) + "\n";
  for (int i = 0; i < 10; ++i)
    source += ".info " + std::string(58, static_cast<char>('k' + i)) + "\n";
  std::vector<std::string> texts;
  for (int n = 1; n <= MaxLines; ++n) {
    if (n % 120 == 1) {
      int section = n / 120 + 1;
      source += section <= MaxMenuEntries
                    ? ".section " + std::string(39, 'S') + std::to_string(section % 10) + "\n"
                    : ".section\n";
    }
    texts.push_back("item " + std::to_string(n));
    source += texts.back() + "\n";
  }
  LoadIntoReader(MustCompile(source));
  ASSERT_EQ(LineCount, MaxLines);
  ASSERT_EQ(SectionCount(), MaxSections);
  EXPECT_EQ(MenuEntryCount(), MaxMenuEntries);
  EXPECT_EQ(SectionStarts(MaxSections), 139 * 120 + 1);
  EXPECT_LT(FirstStoreLines(), MaxLines) << "the lines fill both stores";
  // ASSERT stops at the first wrong line instead of reporting thousands.
  for (int n = 1; n <= MaxLines; ++n)
    ASSERT_EQ(ReaderText(static_cast<unsigned>(n)), texts[n - 1]) << n;
  ExpectRoundTrip(source);
}

TEST(RoundTrip, FullStoresAndAGivenDictionaryComeBack) {
  std::string full = ".pack off\n";
  // Each line takes 251 bytes, one more than its 250 characters. Whatever the division leaves over
  // is too small for another line, so line perStore + 1 has to go to the second store.
  const int perStore = static_cast<int>(StoreSize / 251);
  for (int n = 0; n < 2 * perStore; ++n)
    full += std::string(250, static_cast<char>('a' + n % 26)) + "\n";
  LoadIntoReader(MustCompile(full));
  EXPECT_EQ(FirstStoreLines(), perStore);
  // Lines count from 1 but the loop above counted from 0, so the last line was made with n = 2 *
  // perStore - 1.
  EXPECT_EQ(ReaderText(2 * perStore),
            std::string(250, static_cast<char>('a' + (2 * perStore - 1) % 26)));
  ExpectRoundTrip(full);

  // A given dictionary with an empty entry between two filled ones, and a character beyond ASCII
  // in both an entry and the text.
  ExpectRoundTrip(".entry \"the \"\n.entry \"\"\n.entry \"─\"\nthe book ─ the end\n");
}

TEST(RoundTrip, ALargeBookComesBackWithItsLevelsAndWholeEntries) {
  // More lines than the classic limit, so the large image is chosen without a .large directive.
  std::vector<KnownLine> lines = KnownLines(MaxLines + 3000);
  std::string source = ".title Large\n";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i % 90 == 0) {
      std::size_t section = i / 90;
      source += ".level " + std::to_string(1 + section % 3) + "\n";
      // Every seventh section has no title, starting with number 3. The others have between 0 and
      // 199 extra letters, which varies title lengths widely.
      source += section % 7 == 3 ? ".section\n"
                                 : ".section Chapter " + std::to_string(section) + " " +
                                       std::string(section % 200, 'c') + " café\n";
    }
    source += lines[i].source + "\n";
  }
  CompileOutcome c = CompileSource(source);
  // Without this the test could pass on the classic image and say nothing about the large one.
  ASSERT_TRUE(c.stats.large);
  // Division rounded up, since a section starts at indexes 0, 90, 180 and so on: 90 lines make one
  // section, 91 make two.
  ASSERT_EQ(c.stats.sections, static_cast<int>((lines.size() + 89) / 90));
  ExpectRoundTrip(source);
  // A book the classic image holds, made large all the same.
  ExpectRoundTrip(".large\n.section One\nthe first\n.level 2\n.section\nthe second\n");
}

TEST(RoundTrip, AnImageNotMadeByTheCompilerIsRefused) {
  std::vector<uint8_t> image = MustCompile("one line\n");
  std::vector<uint8_t> filler = image;
  // The source sets no title, so this byte is left over space. The image still reads well, but the
  // compiler would not have written it, hence a different message from the damaged images below.
  filler[header::BookTitle + 5] = 'x';  // past the title's length: ignored by the reader
  EXPECT_NE(ExtractSource(filler).error.find("not made by tomec"), std::string::npos);

  std::vector<uint8_t> broken = image;
  // Sets both bytes of the first line's index entry to 0xFF, so the entry reads 65535 in either
  // byte order.
  broken[LineIndexOffset(1)] = 0xFF;
  broken[LineIndexOffset(1) + 1] = 0xFF;
  EXPECT_NE(ExtractSource(broken).error.find("not a consistent"), std::string::npos);
  EXPECT_NE(ExtractSource(std::vector<uint8_t>(100)).error.find("not a consistent"),
            std::string::npos);
}

}  // namespace
}  // namespace tome

namespace tome {
namespace {

// Random sources of every kind of line, directive and markup.
class SourceMaker {
 public:
  // Xorshift stays at zero once it is there. The + 1 lets even seed 0 start from a usable state.
  explicit SourceMaker(uint32_t seed) : state_(seed * 2654435761u + 1) {}

  // Writes settings first, then headings, info lines and dictionary entries, then one to six
  // sections of lines. Each choice draws on state_, so within one build a seed gives the same
  // source again and a failure can be repeated from the seed in its message.
  std::string Make() {
    std::string s;
    // True one time in four, so most sources are stored unpacked. Dictionary entries are written
    // just for the packed ones.
    const bool packed = Chance(4);
    if (!packed) s += ".pack off\n";
    if (Chance(2)) s += ".title " + Words(1 + Below(3)) + "\n";
    if (Chance(3)) s += ".margin " + std::to_string(Below(12)) + "\n";
    if (Chance(4)) s += ".scheme " + std::to_string(Below(19)) + "\n";
    if (Chance(4))
      s += ".colour " + Pick({"status", "text", "bold", "italic", "underline"}) + " " + Colour() +
           "\n";
    if (Chance(4)) s += ".menu-style " + std::to_string(Below(256)) + "\n";
    if (Chance(5)) s += ".menu-colour " + Pick({"normal", "highlight"}) + " " + Colour() + "\n";
    for (int i = Below(4); i > 0; --i) s += ".heading " + Words(Below(3)) + "\n";
    for (int i = Below(4); i > 0; --i) s += ".info " + Words(Below(4)) + "\n";
    if (packed && Chance(5)) {
      for (int i = Below(4); i > 0; --i)
        s += ".entry \"" + Pick({"", "the ", "e", "─", "ab"}) + "\"\n";
    }
    bool bare = false;
    for (int section = Below(6); section >= 0; --section) {
      // Once one section goes without a title, all later ones do too, so titled sections come
      // before untitled ones.
      bare = bare || Chance(3);
      s += bare ? ".section\n" : ".section " + Words(1 + Below(2)) + "\n";
      for (int n = 1 + Below(6); n > 0; --n) s += Line() + "\n";
      if (Chance(6)) s += ".comment " + Words(2) + "\n";
    }
    return s;
  }

 private:
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Gives 0 to n - 1, so n must be above zero. The remainder is taken unsigned, which keeps large
  // states from turning negative.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  bool Chance(int oneIn) { return Below(oneIn) == 0; }
  // The list must not be empty, as Below(0) would divide by zero.
  std::string Pick(std::initializer_list<const char*> from) {
    return *(from.begin() + Below(static_cast<int>(from.size())));
  }
  std::string Colour() {
    return Pick({"yellow on blue", "white", "#1E", "light grey on black", "red on dark grey"});
  }
  std::string Words(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      s += (i ? " " : "") + Pick({"the", "book", "café", "Straße", "½", "line", "αΣ", "end"});
    }
    return s;
  }
  // Text with codes, or text with characters the reader would misread, which
  // the compiler stores as a row of cells.
  std::string Text() {
    std::string s;
    // Decided once for the whole text, so the two lists are not mixed in one call. In the second
    // list pieces are joined without regard to pairing: highlights may stay open, close without
    // opening or meet a lone brace.
    const bool misread = Chance(4);
    for (int i = Below(8); i > 0; --i) {
      s += misread ? Pick({"word ", "\t", "é", "♥", "~", "←", "☺", "{{", "{─*12}", " "})
                   : Pick({"word ", "{b}bold{/b} ", "{i}it",  "{/i}", "{u}u{/u}", "\t",    "{tab}",
                           "{ff}",  "{~}",          "{─*12}", "{{",   "{x}",      "é",     "═",
                           " ",     "  ",           "{b}",    "{",    "}",        "{=*3}", "{red}",
                           "☺"});
    }
    return s;
  }
  std::string Cells() {
    std::string s;
    for (int i = Below(6); i > 0; --i) {
      s += Pick({"{yellow on blue}", "{#4F}", "ab", "═", "{ *5}", "{─*40}", "♥○", "{{", " ", "x"});
    }
    return s;
  }
  std::string Line() {
    // Seven kinds of line have one chance in nine each; the default takes the remaining two, so
    // plain text is the commonest.
    switch (Below(9)) {
      case 0:
        return ".cells " + Cells();
      case 1:
        return ".cells " + Pick({"{red}", "{#07}", "", "{white on blue}{green}"});
      case 2:
        return ".text " + Pick({"-C-", "[X ", ".title ", ""}) + Text();
      case 3:
        return "-C-" + Text();
      case 4:
        return "[X -P :date]" + Text();
      case 5:
        // Near misses of directives: another case, a tab for the space, swapped letters and an
        // unknown name.
        return Pick({".TITLE x", ".title\tx", ".titel x", ".x"});
      case 6:
        return "";
      default:
        return Text();
    }
  }

  uint32_t state_;
};

TEST(RoundTrip, GeneratedSourcesComeBackByteForByte) {
  using Clock = std::chrono::steady_clock;
  // Bounded by time and not by count, so a faster machine tries more seeds. The steady clock is
  // not moved by changes to the system's time.
  const auto until = Clock::now() + std::chrono::seconds(3);
  int compiled = 0, tried = 0;
  for (uint32_t seed = 1; Clock::now() < until; ++seed, ++tried) {
    // One in four made large: the same lines, in the other image.
    const std::string source = (seed % 4 == 0 ? ".large\n" : "") + SourceMaker(seed).Make();
    CompileOutcome first = CompileSource(source);
    // A source that does not compile is passed over, not failed. The counts after the loop keep
    // the test from passing when hardly any compile.
    if (first.image.empty()) continue;
    ++compiled;
    ExtractOutcome back = ExtractSource(first.image);
    ASSERT_EQ(back.error, "") << "seed " << seed << ":\n" << source;
    ASSERT_EQ(CompileSource(back.source).image, first.image) << "seed " << seed << ":\n"
                                                             << source << "\nextracted:\n"
                                                             << back.source;
  }
  EXPECT_GT(compiled, tried / 2) << "the generator writes mostly valid sources";
  EXPECT_GT(compiled, 100);
}

}  // namespace
}  // namespace tome
