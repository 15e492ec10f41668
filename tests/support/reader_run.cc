/*
 * Puts a book built in memory into the reader and drives the reader with scripted keys on the fake
 * backend. The constructor loads the image and then starts the fresh machine. Keys and Then append
 * to one script, so the order of their calls is the order in which the reader meets them. Run or
 * Start comes after that, and the screen getters read the cells it left.
 */
#include "support/reader_run.h"

#include <algorithm>
#include <stdexcept>

#include "app/fresh_machine.h"
#include "app/start_up.h"
#include "book/book_image.h"
#include "format/large_image.h"
#include "platform/dos_services.h"
#include "platform/machine.h"
#include "platform/text_screen.h"

namespace tome {

bool LoadLargeBook(const BookLayout& book) {
  // ViewLargeImage gets a bare pointer, so the bytes must outlive this call; the static vector
  // holds them until a later book replaces them.
  static std::vector<uint8_t> image;
  ImageOutcome out = WriteLargeImage(book);
  if (!out.error.empty()) return false;
  image = std::move(out.image);
  LargeImageCheck check = CheckLargeImage(image);
  if (check.kind != LargeImageKind::Valid) return false;
  ViewLargeImage(image.data(), check.header);
  return true;
}

ReaderRun::ReaderRun(const BookLayout& book, AdapterAnswers adapter, int rows, ImageKind format) {
  if (format == ImageKind::Large) {
    if (!LoadLargeBook(book)) throw std::runtime_error("test book makes no large image");
  } else {
    ImageOutcome out = WriteImage(book);
    if (!out.error.empty()) throw std::runtime_error("test book does not fit: " + out.error);
    LoadImageBytes(out.image.data());
  }
  backend.size.rows = rows;
  StartFreshMachine(backend, adapter);
}

void ReaderRun::Args(std::vector<std::string> args) {
  CommandLine = std::move(args);
}

void ReaderRun::Keys(std::initializer_list<KeyEvent> keys) {
  for (KeyEvent k : keys) backend.script.push_back({k, {}});
}

void ReaderRun::Keys(const std::vector<KeyEvent>& keys) {
  for (KeyEvent k : keys) backend.script.push_back({k, {}});
}

void ReaderRun::Then(std::function<void()> check) {
  backend.script.push_back({{}, std::move(check)});
}

int ReaderRun::Run() {
  try {
    RunReader();
    // Ends a normal return the same way as an exit from deep inside: EndProcess throws
    // ProcessEnded, and the handler below turns it into the result.
    EndProcess(0);
  } catch (const ProcessEnded& e) {
    return e.code;
  } catch (const OutOfKeys&) {
    return -1;
  }
}

void ReaderRun::Start() {
  StartReader();
}

std::string ReaderRun::RowText(int row) const {
  std::string s;
  // Rows count from 1 and cells from 0, so row 2 begins at cell ScreenColumns.
  for (int c = 0; c < ScreenColumns; ++c)
    s.push_back(static_cast<char>(LoadCell((row - 1) * ScreenColumns + c).ch));
  return s;
}

uint8_t ReaderRun::AttrAt(int col, int row) const {
  return LoadCell((row - 1) * ScreenColumns + col - 1).attr;
}

uint8_t ReaderRun::CharAt(int col, int row) const {
  return LoadCell((row - 1) * ScreenColumns + col - 1).ch;
}

}  // namespace tome
