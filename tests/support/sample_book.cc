/*
 * Builds the books the tests and the sample image are made from, as BookLayout values that an
 * image writer turns into bytes. The sample book mixes packed, plain and cell-coded lines, the
 * sectioned one adds a menu over 300 lines, and the large one is generated by arithmetic. Menu
 * entries and section starts are parallel lists, so a change to one needs the same change to the
 * other.
 */
#include "support/sample_book.h"

#include <algorithm>

namespace tome {

// Goes through the text from left to right and takes the longest entry that matches at each
// position. With "the " as entry 0 and "ing " as entry 1, "the king " becomes byte 127, "k", byte
// 128.
std::string PackText(const std::string& text, const std::vector<std::string>& dictionary) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    int best = -1;
    for (std::size_t k = 0; k < dictionary.size(); ++k) {
      const std::string& e = dictionary[k];
      // An empty entry would match everywhere and advance by nothing, so the loop would not end.
      // Among entries of equal length the first one wins.
      if (!e.empty() && text.compare(i, e.size(), e) == 0 &&
          (best < 0 || e.size() > dictionary[best].size())) {
        best = static_cast<int>(k);
      }
    }
    if (best >= 0) {
      out.push_back(static_cast<char>(127 + best));
      i += dictionary[best].size();
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

BookLayout SampleBook() {
  BookLayout b;
  b.title = "tome sample book";
  b.leftMargin = 2;
  b.colourScheme = 0;
  b.bookColours = {0x4F, 0x1F, 0x1E, 0x1A, 0x1B};
  b.packed = true;
  b.dictionary = {"the ", "ing ", "tion", " and ", "book", "read", "line", "er "};
  // Kept as separate strings because a hex escape takes in all the hex digits that follow:
  // "\x10book" would be read as \x10b and then "ook".
  const std::string c6 = "\x06", c16 = "\x10", c3 = "\x03", end6 = "\x05", end16 = "\x11",
                    end3 = "\x04";
  auto packed = [&](const std::string& s) { return PackText(s, b.dictionary); };
  // Plain storage keeps bytes 128 and up as the characters they are.
  auto plain = [](const std::string& s) { return "\x01" + s; };

  // The three banner lines must come out equally wide: 1 + 30 + 1 = 32 cells here, and 1 + 3 + 27
  // letters + 1 = 32 in the middle line.
  std::vector<CellRun> banner = {{0x1F, 0xC9, 1}, {0x1F, 0xCD, 30}, {0x1F, 0xBB, 1}};
  std::vector<CellRun> bannerText = {{0x1F, 0xBA, 1}, {0x1E, ' ', 3}};
  for (char c : std::string("tome: one book, one program")) {
    bannerText.push_back({0x1E, static_cast<uint8_t>(c), 1});
  }
  bannerText.push_back({0x1F, 0xBA, 1});
  std::vector<CellRun> bannerEnd = {{0x1F, 0xC8, 1}, {0x1F, 0xCD, 30}, {0x1F, 0xBC, 1}};
  std::vector<CellRun> rule = {{0, 0xC4, 60}};

  b.lines = {
      EncodeCellLine(banner, true),
      EncodeCellLine(bannerText, true),
      EncodeCellLine(bannerEnd, true),
      "",
      packed("Welcome to " + c6 + "tome" + end6 + ", a reader for one " + c16 + "book" + end16 +
             " that travels"),
      packed("inside its own program. This line and the one above are packed: the " + c3 +
             "dictionary" + end3 + " codes"),
      packed("stand for pieces of text such as \"the \" and \"ing \"."),
      "",
      "Tabs line up:\tone\ttwo\tthree",
      "\tindented by a tab",
      plain(
          "A plain-stored line draws its own box: \xDA\xC4\xC4\xC4\xBF \xB3 \xC0\xC4\xC4\xC4\xD9"),
      plain("and accented letters: caf\x82, na\x8Bve, \xA8qu\x82?"),
      EncodeCellLine(rule, false),
      "-C-This line is for the screen only: printing and sending to a file leave it out.",
      "[X -P :date]Press X to run the date program named on this line.",
      plain("This line is wider than the screen, so the reader shows \xAF in column 80; shift the "
            "view with Right or Tab to read the rest of it."),
      "",
      c6 + "Keys" + end6 + ":  Alt+C colours, Q quits, Esc asks before quitting.",
  };
  for (int i = 1; i <= 40; ++i) {
    b.lines.push_back(packed("A further line, number " + std::to_string(i) +
                             ", to fill more than one page of the book."));
  }
  return b;
}

BookLayout SectionedBook() {
  BookLayout b;
  b.title = "Sectioned book";
  b.menuStyle = 2;
  b.headings = {"A book in three parts"};
  b.menuEntries = {"Beginning", "Middle", "End"};
  b.sectionStarts = {1, 101, 201};
  for (int i = 1; i <= 300; ++i) {
    std::string part = i <= 100 ? "beginning" : i <= 200 ? "middle" : "end";
    // The dots vary the length from 0 to 72, so some lines pass column 80; the bar marks where a
    // line ends.
    b.lines.push_back("Line " + std::to_string(i) + " of the " + part + ", " +
                      std::string(static_cast<std::size_t>(i % 7) * 12, '.') + "|");
  }
  return b;
}

BookLayout LargeTestBook() {
  BookLayout b;
  b.title = "A large book";
  b.menuStyle = 2;
  constexpr int Lines = 120000, Sections = 200;
  for (int i = 1; i <= Sections; ++i) {
    int chapter = (i + 1) / 2;
    // Sections are 600 lines long and start at 1, 601, 1201 and so on up to 119401. Odd ones are
    // chapters and even ones their notes: sections 3 and 4 both give chapter 2.
    b.sectionStarts.push_back((i - 1) * (Lines / Sections) + 1);
    b.menuEntries.push_back(i % 2 ? "Chapter " + std::to_string(chapter)
                                  : "Notes to chapter " + std::to_string(chapter));
    b.menuLevels.push_back(i % 2 ? 1 : 2);
  }
  for (int i = 1; i <= Lines; ++i) {
    b.lines.push_back("Line " + std::to_string(i) + " of the large book, " +
                      std::string(static_cast<std::size_t>(i % 5) * 4, '.') + "|");
  }
  b.lines[98764] = "Line 98765 holds the hidden needle.";
  return b;
}

}  // namespace tome
