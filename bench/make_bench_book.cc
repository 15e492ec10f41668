// Writes a long prose book's image and, beside it, the text the reader shows
// for it, so that other programs can be measured on the same text.
#include <cstdio>
#include <fstream>
#include <string>

#include "app/start_up.h"
#include "book/book_image.h"
#include "book/line_access.h"
#include "support/sample_book.h"

namespace {

tome::BookLayout ProseBook(int lines) {
  tome::BookLayout b;
  b.title = "Measured book";
  b.packed = true;
  b.dictionary = {"the ", "and ", "ing ", "tion", " of ", "er ", "ed ", " to ", "in", "re"};
  const std::string sentences[] = {
      "It was the \x06" "best of times\x05, it was the worst of times, it was the age of wisdom,",
      "it was the age of foolishness, it was the epoch of belief, it was the epoch of",
      "incredulity, it was the season of \x10" "Light\x11, it was the season of Darkness, it",
      "was the spring of hope, it was the winter of despair, we had everything before us,",
      "we had nothing before us, we were all going direct to Heaven, we were all going",
      "\tdirect the other way - in short, the period was so far like the present period,",
      "that some of its noisiest authorities insisted on its being received, for good",
  };
  for (int i = 0; i < lines; ++i) {
    b.lines.push_back(tome::PackText(sentences[(i * 3) % 7], b.dictionary));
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
