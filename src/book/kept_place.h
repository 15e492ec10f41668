// The reading place kept between runs: the first line shown when the reader
// last ended, in a state file named by the book image's identity, so that a
// copy of the same book finds it and another edition starts afresh.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tome {

// Whether this run keeps its place; the reader's program entry sets it, so
// that tests and fuzzers leave the user's state alone unless they ask.
inline bool KeepPlaceBetweenRuns = false;
// The book's identity, taken before the reader changes any header byte.
inline uint64_t BookIdentity = 0;

// Hashes the image as it was bound: every byte of the classic image.
uint64_t ImageIdentity();
// Nothing kept, no identity taken, as at power-on.
void KeptPlaceInit();
// The state file's name for the book.
std::string PlaceFileName(uint64_t identity);
// The line a state file's text keeps, when it is one of ours and names a
// line of a book of lineCount lines.
std::optional<int> ParsePlace(std::string_view text, int lineCount);
std::string PlaceText(int line);

// At start: the identity taken, and the kept line, when there is one, made
// the saved position, with a note on the bottom row saying so.
void TakeKeptPlace();
// At every way out: the first line shown kept for the next run. A place on
// the first line keeps what was kept before, as a new run starts there anyway.
void KeepPlace();

}  // namespace tome
