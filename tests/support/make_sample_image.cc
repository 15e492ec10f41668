// Writes the image of one of the test books: "sample" (bound into the reader
// by the build), "sectioned" or "large" (a large image, for the end-to-end tests).
#include <cstdio>
#include <string>

#include "support/sample_book.h"

int main(int argc, char** argv) {
  std::string kind = argc == 3 ? argv[2] : "sample";
  if ((argc != 2 && argc != 3) || (kind != "sample" && kind != "sectioned" && kind != "large")) {
    std::fprintf(stderr, "usage: make_sample_image OUT [sample|sectioned|large]\n");
    return 2;
  }
  tome::ImageOutcome out =
      kind == "large"
          ? tome::WriteLargeImage(tome::LargeTestBook())
          : tome::WriteImage(kind == "sample" ? tome::SampleBook() : tome::SectionedBook());
  if (!out.error.empty()) {
    std::fprintf(stderr, "make_sample_image: %s\n", out.error.c_str());
    return 1;
  }
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(out.image.data(), 1, out.image.size(), f) != out.image.size() ||
      std::fclose(f) != 0) {
    std::fprintf(stderr, "make_sample_image: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
