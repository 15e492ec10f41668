/*
 * Makes a book as large as the layout allows out of one paragraph repeated. The paragraph serves
 * twice: Dictionary picks its most rewarding pieces, and FullBook lays its words into lines,
 * packing them with that dictionary. Line lengths are steered by the space left in the store, so
 * the lines and the bytes run out together. Nothing is random, so the result is the same on each
 * call.
 */
#include "support/full_book.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "book/book_image.h"
#include "support/sample_book.h"

namespace tome {

namespace {

constexpr const char* Prose =
    "When the reader opens a book it shows the first page between two status rows, and every "
    "key the user presses moves the view, asks a question or starts a command. Searching is "
    "the plainest of them: the text that was asked for is looked for in each line in turn, "
    "from the start of the book or of the current section, with no index and no memory of "
    "earlier searches beyond the line where the last one stopped. A long book of short lines "
    "costs more per character than a short book of long ones, because each line is found "
    "through its entry in the line index, unpacked from its store and turned to capitals "
    "before it is compared. Nothing else would make the answer come sooner on a machine of "
    "the time; on a present one the whole book is read in the blink of an eye, and the "
    "question becomes whether the reader keeps up with the tools that people use every day "
    "to look for words in files, such as the ones that count matching lines in large logs.";

std::vector<std::string> Words() {
  std::vector<std::string> words;
  std::istringstream in(Prose);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The 128 substrings of two to six characters that save the most when packed.
std::vector<std::string> Dictionary() {
  // Counts overlap, so a piece and the shorter pieces inside it are scored independently.
  std::map<std::string, int> counts;
  std::string text(Prose);
  for (std::size_t i = 0; i < text.size(); ++i) {
    for (std::size_t n = 2; n <= 6 && i + n <= text.size(); ++n) ++counts[text.substr(i, n)];
  }
  std::vector<std::pair<int, std::string>> scored;
  // A code takes one byte, so a piece of 4 characters found 10 times scores 10 * 3 = 30. The score
  // is negated to sort the best first, with ties in text order.
  for (const auto& [s, c] : counts) scored.push_back({-c * static_cast<int>(s.size() - 1), s});
  std::sort(scored.begin(), scored.end());
  std::vector<std::string> dictionary;
  for (std::size_t i = 0; i < scored.size() && dictionary.size() < DictionaryEntries; ++i) {
    dictionary.push_back(scored[i].second);
  }
  return dictionary;
}

}  // namespace

// 16,800 packed lines of prose, the two stores filled to within a word.
BookLayout FullBook() {
  BookLayout b;
  b.title = "Full book";
  b.packed = true;
  b.dictionary = Dictionary();
  std::vector<std::string> words = Words();
  // Runs on across lines and stores, so the prose continues where the last line stopped.
  std::size_t next = 0;
  const int linesPerStore = MaxLines / 2;
  for (int store = 0; store < 2; ++store) {
    int left = static_cast<int>(StoreSize);
    for (int n = 0; n < linesPerStore; ++n) {
      // An even share of what is left, less the one extra byte charged per line: 1000 bytes for 10
      // lines gives 99. A line that falls short leaves more for those after it.
      int target = left / (linesPerStore - n) - 1;
      std::string text;
      std::string packed;
      for (;;) {
        std::string longer = text.empty() ? words[next] : text + " " + words[next];
        // The whole line is packed again for each word, because a dictionary piece may span the
        // space between two words.
        std::string longerPacked = PackText(longer, b.dictionary);
        // A word that does not fit is not used up and opens the next line. The first word is taken
        // whatever its size, or the line could stay empty.
        if (static_cast<int>(longerPacked.size()) > target && !text.empty()) break;
        text = longer;
        packed = longerPacked;
        next = (next + 1) % words.size();
        if (static_cast<int>(packed.size()) >= target) break;
      }
      // Cuts a first word that alone went past the target.
      packed.resize(std::min<std::size_t>(packed.size(), static_cast<std::size_t>(target)));
      b.lines.push_back(packed);
      left -= static_cast<int>(packed.size()) + 1;
    }
  }
  return b;
}

}  // namespace tome
