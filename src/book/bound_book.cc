#include "book/bound_book.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "book/book_image.h"

namespace tome {

namespace {

uint32_t ReadU32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

void PutU32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string MakeTrailer(uint32_t imageLength) {
  std::string t(TrailerMagic);
  PutU32(t, imageLength);
  PutU32(t, TrailerFormat);
  return t;
}

BoundBook LoadBoundBook(const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) return BoundBook::Unreadable;
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return BoundBook::Unreadable;
  long size = std::ftell(f.get());
  if (size < static_cast<long>(TrailerSize)) return BoundBook::NoBook;
  char trailer[TrailerSize];
  if (std::fseek(f.get(), size - static_cast<long>(TrailerSize), SEEK_SET) != 0 ||
      std::fread(trailer, 1, TrailerSize, f.get()) != TrailerSize) {
    return BoundBook::Unreadable;
  }
  if (std::memcmp(trailer, TrailerMagic.data(), TrailerMagic.size()) != 0) return BoundBook::NoBook;
  uint32_t length = ReadU32(trailer + 8);
  uint32_t format = ReadU32(trailer + 12);
  if (format != TrailerFormat || length != ImageSize ||
      size < static_cast<long>(ImageSize + TrailerSize)) {
    return BoundBook::Damaged;
  }
  auto image = std::make_unique<uint8_t[]>(ImageSize);
  if (std::fseek(f.get(), size - static_cast<long>(TrailerSize + ImageSize), SEEK_SET) != 0 ||
      std::fread(image.get(), 1, ImageSize, f.get()) != ImageSize) {
    return BoundBook::Unreadable;
  }
  LoadImageBytes(image.get());
  return BoundBook::Loaded;
}

std::string_view BoundBookProblem(BoundBook result) {
  switch (result) {
    case BoundBook::Loaded:
      return "";
    case BoundBook::NoBook:
      return "this reader carries no book; bind one with: tomec --bind IMAGE -o READER";
    case BoundBook::Damaged:
      return "the book bound to this reader is damaged (its trailer does not match its size)";
    case BoundBook::Unreadable:
      return "cannot read the reader's own executable to find its book";
  }
  return "";
}

}  // namespace tome
