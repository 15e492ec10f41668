// Writes the sample book's image, for the build to bind into the reader.
#include <cstdio>

#include "support/sample_book.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_image OUT\n");
    return 2;
  }
  tome::ImageOutcome out = tome::WriteImage(tome::SampleBook());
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
