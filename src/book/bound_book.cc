#include "book/bound_book.h"

#include <cstdio>
#include <memory>

#include "book/book_image.h"
#include "format/trailer.h"

namespace tome {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

BoundBook LoadBoundBook(const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) return BoundBook::Unreadable;
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return BoundBook::Unreadable;
  long size = std::ftell(f.get());
  if (size < static_cast<long>(TrailerSize)) return BoundBook::NoBook;
  uint8_t tail[TrailerSize];
  if (std::fseek(f.get(), size - static_cast<long>(TrailerSize), SEEK_SET) != 0 ||
      std::fread(tail, 1, TrailerSize, f.get()) != TrailerSize) {
    return BoundBook::Unreadable;
  }
  Trailer trailer = ParseTrailer(tail, static_cast<uint64_t>(size));
  if (trailer.kind == TrailerKind::Absent) return BoundBook::NoBook;
  if (trailer.kind == TrailerKind::Damaged) return BoundBook::Damaged;
  auto image = std::make_unique<uint8_t[]>(ImageSize);
  if (std::fseek(f.get(), static_cast<long>(trailer.imageOffset), SEEK_SET) != 0 ||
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
