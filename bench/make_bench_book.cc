// Writes a long prose book's image and, beside it, the text the reader shows
// for it, so that other programs can be measured on the same text.
#include <cstdio>
#include <fstream>
#include <string>

#include "book/book_image.h"
#include "book/line_access.h"
#include "prose_book.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_bench_book IMAGE TEXT\n");
    return 2;
  }
  tome::ImageOutcome out = tome::WriteImage(tome::ProseBook(1500));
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
