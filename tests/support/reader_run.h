// Running the reader, or parts of it, on the fake backend with a book built in memory.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/video_bios.h"
#include "support/fake_backend.h"
#include "tomec/image_writer.h"

namespace tome {

enum class ImageKind { Classic, Large };

// Views a large image of the book, kept until the next; false when the book
// does not make one.
bool LoadLargeBook(const BookLayout& book);

class ReaderRun {
 public:
  FakeBackend backend;

  // A fresh machine carrying this book; the adapter answers as given.
  explicit ReaderRun(const BookLayout& book, AdapterAnswers adapter = VgaColourAnswers(),
                     int rows = 25, ImageKind format = ImageKind::Classic);

  void Args(std::vector<std::string> args);
  void Keys(std::initializer_list<KeyEvent> keys);
  void Keys(const std::vector<KeyEvent>& keys);
  // A check to run when the reader next waits for a key, after the keys before it.
  void Then(std::function<void()> check);

  // Runs the whole program; the exit code, or -1 when the keys ran out first.
  int Run();
  // Start-up only, up to the first screen.
  void Start();

  // Characters of a row (1-based), as CP437 bytes.
  std::string RowText(int row) const;
  uint8_t AttrAt(int col, int row) const;
  uint8_t CharAt(int col, int row) const;
};

}  // namespace tome
