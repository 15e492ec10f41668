// Writes a long prose book's image and, beside it, the text the reader shows
// for it, so that other programs can be measured on the same text.
#include <cstdio>
#include <fstream>
#include <string>

#include "book/book_image.h"
#include "book/line_access.h"
#include "support/sample_book.h"

namespace {

// Lines of words drawn by a fixed pseudo-random sequence, so that no two pages
// look alike, with a highlighted phrase now and then.
tome::BookLayout ProseBook(int lines) {
  tome::BookLayout b;
  b.title = "Measured book";
  b.packed = true;
  b.dictionary = {"the ", "and ", "ing ", "tion", " of ", "er ", "ed ", " to ", "in", "re"};
  const char* words[] = {"it",         "was",    "the",    "best",    "of",     "times",
                         "worst",      "age",    "wisdom", "season",  "light",  "darkness",
                         "spring",     "hope",   "winter", "despair", "we",     "had",
                         "everything", "before", "us",     "nothing", "going",  "direct",
                         "heaven",     "other",  "way",    "short",   "period", "present"};
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int i = 0; i < lines; ++i) {
    std::string line = next() % 9 == 0 ? "\t" : "";
    int target = 50 + static_cast<int>(next() % 28);
    bool highlighted = false;
    while (static_cast<int>(line.size()) < target) {
      if (!highlighted && next() % 11 == 0) {
        line += "\x06";
        highlighted = true;
      }
      line += words[next() % (sizeof words / sizeof *words)];
      if (highlighted && next() % 3 == 0) {
        line += "\x05";
        highlighted = false;
      }
      line += next() % 8 == 0 ? ", " : " ";
    }
    b.lines.push_back(tome::PackText(line, b.dictionary));
  }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_bench_book IMAGE TEXT\n");
    return 2;
  }
  tome::ImageOutcome out = tome::WriteImage(ProseBook(1500));
  if (!out.error.empty()) {
    std::fprintf(stderr, "make_bench_book: %s\n", out.error.c_str());
    return 1;
  }
  std::ofstream(argv[1], std::ios::binary)
      .write(reinterpret_cast<const char*>(out.image.data()), static_cast<long>(out.image.size()));
  tome::LoadImageBytes(out.image.data());
  tome::LineCount = tome::HeaderLineCount();
  std::ofstream text(argv[2], std::ios::binary);
  for (int n = 1; n <= tome::LineCount; ++n) {
    tome::String255 s;
    tome::GetLineText(static_cast<unsigned>(n), s, false);
    text << s.View() << '\n';
  }
  return text ? 0 : 1;
}
