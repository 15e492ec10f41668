/*
 * Carries the reading position from one run to the next in a small state file named by a hash of
 * the book. TakeKeptPlace computes the hash, hooks the exit chain and turns a valid file into the
 * saved position; at exit KeepPlace writes the top line under the same name. KeptPlaceInit clears
 * the switch, so the switch has to be set after it and before TakeKeptPlace.
 */
#include "book/kept_place.h"

#include <charconv>
#include <string_view>

#include "book/book_image.h"
#include "book/status_rows.h"
#include "book/view_state.h"
#include "format/identity.h"
#include "platform/machine.h"
#include "platform/state_files.h"

namespace tome {

namespace {

constexpr std::string_view PlaceHeading = "tome place 1\nline ";

void (*previousExitProc)() = nullptr;

void KeepPlaceAtExit() {
  // Unhooked first, so ExitProc holds the earlier handler again before anything is written.
  ExitProc = previousExitProc;
  KeepPlace();
}

}  // namespace

void KeptPlaceInit() {
  KeepPlaceBetweenRuns = false;
  BookIdentity = 0;
  previousExitProc = nullptr;
}

uint64_t ImageIdentity() {
  // A large image carries its hash: hashing a gigabyte would cost seconds.
  if (IsLargeBook()) return LargeBook.identity;
  IdentityHash hash;
  hash.Add(BookHeader);
  hash.Add(FirstTextStore);
  hash.Add(SecondTextStore);
  hash.Add(PackDictionary);
  return hash.Finish();
}

std::string PlaceFileName(uint64_t identity) {
  constexpr char Hex[] = "0123456789abcdef";
  std::string name(16, '0');
  // Filled from the right, four bits a digit, leaving leading zeros: 0xab gives fourteen zeros,
  // then ab.place.
  for (int i = 15; i >= 0; --i, identity >>= 4)
    name[static_cast<std::size_t>(i)] = Hex[identity & 15];
  return name + ".place";
}

std::optional<int> ParsePlace(std::string_view text, int lineCount) {
  if (!text.starts_with(PlaceHeading) || !text.ends_with('\n')) return std::nullopt;
  std::string_view number = text.substr(PlaceHeading.size(), text.size() - PlaceHeading.size() - 1);
  int line = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), line);
  // An empty number is already an error, so number[0] is read only when there is one. With 50
  // lines, 42 passes; 042, 42x and 51 do not.
  if (error != std::errc() || end != number.data() + number.size() || number[0] == '0' ||
      line < 1 || line > lineCount) {
    return std::nullopt;
  }
  return line;
}

std::string PlaceText(int line) {
  return std::string(PlaceHeading) + std::to_string(line) + "\n";
}

void TakeKeptPlace() {
  // With nowhere to keep it (TOME_STATE=off), the image need not be hashed.
  if (!KeepPlaceBetweenRuns || !StateFolder()) {
    KeepPlaceBetweenRuns = false;
    return;
  }
  BookIdentity = ImageIdentity();
  // On a second call the hook must not be stored as its own predecessor, or the exit chain would
  // come back to it.
  if (ExitProc != KeepPlaceAtExit) {
    previousExitProc = ExitProc;
    ExitProc = KeepPlaceAtExit;
  }
  std::optional<std::string> text = ReadStateFile(PlaceFileName(BookIdentity));
  if (!text) return;
  std::optional<int> line = ParsePlace(*text, HeaderLineCount());
  if (!line) return;
  SavedTopLine = *line;
  SavedColumnOffset = 0;
  PendingNote =
      "Ctrl+S goes back to line " + std::to_string(*line) + ", where the last reading ended";
}

void KeepPlace() {
  if (!KeepPlaceBetweenRuns || TopLine <= 1) return;
  WriteStateFile(PlaceFileName(BookIdentity), PlaceText(TopLine));
}

}  // namespace tome
