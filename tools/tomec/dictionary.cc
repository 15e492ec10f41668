#include "tomec/dictionary.h"

#include <algorithm>
#include <array>
#include <limits>
#include <queue>

#include "format/layout.h"

namespace tome {

namespace {

// A piece of text of up to six bytes as one number: its length above its bytes.
uint64_t PieceKey(uint64_t bytes, std::size_t length) {
  return uint64_t{length} << 48 | bytes;
}

uint64_t Key(std::string_view piece) {
  uint64_t bytes = 0;
  for (char c : piece) bytes = bytes << 8 | static_cast<uint8_t>(c);
  return PieceKey(bytes, piece.size());
}

std::string PieceText(uint64_t key) {
  std::size_t length = key >> 48;
  std::string s(length, ' ');
  for (std::size_t i = 0; i < length; ++i) {
    s[length - 1 - i] = static_cast<char>(key >> (8 * i) & 0xFF);
  }
  return s;
}

// The texts one after the other, each closed by a 0, which no piece holds.
struct Corpus {
  std::string bytes;
  std::vector<std::string_view> texts;
  std::vector<std::size_t> starts;
};

Corpus MakeCorpus(const std::vector<std::string_view>& texts) {
  Corpus c;
  for (std::string_view t : texts) {
    c.starts.push_back(c.bytes.size());
    c.bytes += t;
    c.bytes += '\0';
  }
  c.texts = texts;
  return c;
}

// How the packing parses the corpus with a set of entries.
struct Parse {
  std::size_t size = 0;             // bytes of all texts, packed or left plain
  std::vector<std::size_t> sizes;   // the same for each text
  std::vector<std::size_t> saving;  // bytes each entry saved
  std::vector<std::pair<std::size_t, std::size_t>> uses;  // corpus position, entry
};

Parse ParseCorpus(const Corpus& corpus, const std::vector<std::string>& entries) {
  DictionaryIndex index(entries);
  Parse parse;
  parse.saving.assign(entries.size(), 0);
  parse.sizes.assign(corpus.texts.size(), 0);
  for (std::size_t t = 0; t < corpus.texts.size(); ++t) {
    std::optional<std::string> packed = index.Pack(corpus.texts[t], 0);
    // Stored plain, behind the byte 1, when it cannot be packed.
    parse.sizes[t] = packed ? packed->size() : corpus.texts[t].size() + 1;
    parse.size += parse.sizes[t];
    if (!packed) continue;
    std::size_t at = corpus.starts[t];
    for (char c : *packed) {
      auto b = static_cast<uint8_t>(c);
      if (!IsCodeByte(b)) {
        ++at;
        continue;
      }
      std::size_t k = b - 127u;
      parse.saving[k] += entries[k].size() - 1;
      parse.uses.push_back({at, k});
      at += entries[k].size();
    }
  }
  return parse;
}

struct Candidate {
  int64_t saving;
  uint64_t key;
  // Ties go to the longer piece, then to the smaller key, so that the choice
  // never depends on the order of a hash table.
  bool operator<(const Candidate& o) const {
    if (saving != o.saving) return saving < o.saving;
    if (key >> 48 != o.key >> 48) return key >> 48 < o.key >> 48;
    return key > o.key;
  }
};

// Pieces of the corpus and how often each occurs where it could still be
// replaced. Choosing a piece takes its occurrences out, and with them every
// overlapping piece, so each later choice is scored on what is left.
//
// The counts live in an open table keyed by piece (no key is 0), which grows
// to stay at most half full: a book's text has some millions of pieces.
class CountTable {
 public:
  explicit CountTable(std::size_t expected) {
    std::size_t slots = 1024;
    while (slots < expected) slots <<= 1;
    keys_.assign(slots, 0);
    counts_.assign(slots, 0);
  }
  int& operator[](uint64_t key) {
    std::size_t s = SlotOf(key);
    if (keys_[s] == 0) {
      if (2 * (used_ + 1) > keys_.size()) {
        Grow();
        s = SlotOf(key);
      }
      keys_[s] = key;
      ++used_;
    }
    return counts_[s];
  }
  template <typename F>
  void ForEach(F f) const {
    for (std::size_t s = 0; s < keys_.size(); ++s) {
      if (keys_[s] != 0) f(keys_[s], counts_[s]);
    }
  }

 private:
  std::size_t SlotOf(uint64_t key) const {
    const std::size_t mask = keys_.size() - 1;
    std::size_t s = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 20) & mask;
    while (keys_[s] != 0 && keys_[s] != key) s = (s + 1) & mask;
    return s;
  }
  void Grow() {
    std::vector<uint64_t> keys(keys_.size() * 2, 0);
    std::vector<int> counts(keys.size(), 0);
    keys.swap(keys_);
    counts.swap(counts_);
    for (std::size_t s = 0; s < keys.size(); ++s) {
      if (keys[s] == 0) continue;
      std::size_t at = SlotOf(keys[s]);
      keys_[at] = keys[s];
      counts_[at] = counts[s];
    }
  }

  std::vector<uint64_t> keys_;
  std::vector<int> counts_;
  std::size_t used_ = 0;
};

class PieceCounts {
 public:
  // Positions marked in taken are covered already and count for nothing.
  PieceCounts(const std::string& corpus, std::vector<bool> taken)
      : corpus_(corpus), taken_(std::move(taken)), counts_(corpus_.size()) {
    taken_.resize(corpus_.size());
    for (std::size_t p = 0; p < corpus_.size(); ++p) {
      ForPiecesAt(p, [&](uint64_t key, std::size_t) { ++counts_[key]; });
    }
  }

  // The best pieces, one by one, other than those chosen before.
  std::vector<std::string> Choose(std::size_t wanted,
                                  const std::vector<std::string>& chosenBefore) {
    for (const std::string& e : chosenBefore) counts_[Key(e)] = 0;
    std::priority_queue<Candidate> queue;
    counts_.ForEach([&](uint64_t key, int count) {
      if (count > 0) queue.push({Saving(key, count), key});
    });
    std::vector<std::string> chosen;
    while (chosen.size() < wanted && !queue.empty()) {
      Candidate top = queue.top();
      queue.pop();
      int64_t now = Saving(top.key, counts_[top.key]);
      if (now <= 0) continue;
      if (now != top.saving) {
        queue.push({now, top.key});
        continue;
      }
      chosen.push_back(PieceText(top.key));
      Take(chosen.back());
    }
    return chosen;
  }

 private:
  static int64_t Saving(uint64_t key, int count) {
    return static_cast<int64_t>((key >> 48) - 1) * count;
  }

  bool Usable(std::size_t p) const { return !taken_[p] && IsEntryByte(corpus_[p]); }

  // Calls f(key, length) for every piece of 2 to 6 usable bytes starting at p.
  template <typename F>
  void ForPiecesAt(std::size_t p, F f) const {
    uint64_t bytes = 0;
    for (std::size_t length = 1; length <= MaxEntryLength && p + length <= corpus_.size();
         ++length) {
      std::size_t at = p + length - 1;
      if (!Usable(at)) return;
      bytes = bytes << 8 | static_cast<uint8_t>(corpus_[at]);
      if (length >= 2) f(PieceKey(bytes, length), length);
    }
  }

  void Take(const std::string& piece) {
    const std::size_t n = piece.size();
    for (std::size_t p = corpus_.find(piece); p != std::string::npos; p = corpus_.find(piece, p)) {
      bool free = true;
      for (std::size_t k = 0; k < n && free; ++k) free = !taken_[p + k];
      if (!free) {
        ++p;
        continue;
      }
      std::size_t from = p >= MaxEntryLength - 1 ? p - (MaxEntryLength - 1) : 0;
      for (std::size_t q = from; q < p + n; ++q) {
        ForPiecesAt(q, [&](uint64_t key, std::size_t length) {
          if (q + length > p) --counts_[key];
        });
      }
      for (std::size_t k = 0; k < n; ++k) taken_[p + k] = true;
      p += n;
    }
  }

  const std::string& corpus_;
  std::vector<bool> taken_;
  CountTable counts_;
};

// The entries of several characters that the parse used least make way for
// new ones, chosen on the text the others leave uncovered. Entries of one
// character save nothing themselves and are kept.
std::vector<std::string> TradeWeakest(const Corpus& corpus, const std::vector<std::string>& entries,
                                      const Parse& parse) {
  constexpr std::size_t Traded = 16;
  std::vector<std::size_t> order;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (entries[k].size() > 1) order.push_back(k);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return parse.saving[a] > parse.saving[b]; });
  std::vector<bool> kept(entries.size(), true);
  for (std::size_t i = order.size() > Traded ? order.size() - Traded : 0; i < order.size(); ++i) {
    kept[order[i]] = false;
  }
  std::vector<std::string> next;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (kept[k]) next.push_back(entries[k]);
  }
  std::vector<bool> taken(corpus.bytes.size(), false);
  for (auto [p, k] : parse.uses) {
    if (!kept[k]) continue;
    for (std::size_t j = 0; j < entries[k].size(); ++j) taken[p + j] = true;
  }
  std::vector<std::string> added =
      PieceCounts(corpus.bytes, std::move(taken)).Choose(DictionaryEntries - next.size(), next);
  next.insert(next.end(), added.begin(), added.end());
  return next;
}

// A character from 127 up keeps a text plain unless some entry covers it
// wherever it stands; an entry of that one character does, at the price of
// the weakest entry of several.
void AdmitSingleCharacters(const Corpus& corpus, std::vector<std::string>& entries, Parse& parse) {
  constexpr int Tries = 32;
  std::array<std::size_t, 256> seen{};
  for (char c : corpus.bytes) ++seen[static_cast<uint8_t>(c)];
  std::vector<uint8_t> order;
  for (int b = 127; b <= 254; ++b) {
    if (seen[b] > 0 && std::find(entries.begin(), entries.end(),
                                 std::string(1, static_cast<char>(b))) == entries.end()) {
      order.push_back(static_cast<uint8_t>(b));
    }
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](uint8_t a, uint8_t b) { return seen[a] > seen[b]; });
  if (order.size() > Tries) order.resize(Tries);
  for (uint8_t b : order) {
    std::vector<std::string> next = entries;
    std::string single(1, static_cast<char>(b));
    std::size_t replaced = next.size();
    if (next.size() < DictionaryEntries) {
      next.push_back(single);
    } else {
      std::size_t weakest = next.size();
      for (std::size_t k = 0; k < next.size(); ++k) {
        if (next[k].size() > 1 &&
            (weakest == next.size() || parse.saving[k] < parse.saving[weakest]))
          weakest = k;
      }
      if (weakest == next.size()) return;
      next[weakest] = single;
      replaced = weakest;
    }
    // Only the texts that hold the character or used the entry it replaces
    // can pack differently; the whole parse is redone only for a gain.
    std::vector<bool> affected(corpus.texts.size(), false);
    for (std::size_t t = 0; t < corpus.texts.size(); ++t) {
      affected[t] = corpus.texts[t].find(static_cast<char>(b)) != std::string_view::npos;
    }
    for (auto [p, k] : parse.uses) {
      if (k != replaced) continue;
      auto after = std::upper_bound(corpus.starts.begin(), corpus.starts.end(), p);
      affected[static_cast<std::size_t>(after - corpus.starts.begin()) - 1] = true;
    }
    DictionaryIndex index(next);
    std::size_t size = parse.size;
    for (std::size_t t = 0; t < corpus.texts.size(); ++t) {
      if (!affected[t]) continue;
      std::optional<std::string> packed = index.Pack(corpus.texts[t], 0);
      size = size - parse.sizes[t] + (packed ? packed->size() : corpus.texts[t].size() + 1);
    }
    if (size < parse.size) {
      entries = std::move(next);
      parse = ParseCorpus(corpus, entries);
    }
  }
}

}  // namespace

std::vector<std::string> ChooseDictionary(const std::vector<std::string_view>& texts) {
  Corpus corpus = MakeCorpus(texts);
  std::vector<std::string> entries = PieceCounts(corpus.bytes, {}).Choose(DictionaryEntries, {});
  Parse parse = ParseCorpus(corpus, entries);
  // The greedy choice scores pieces on the text left over, but the packing
  // parses each line its own way; trading entries while that helps closes
  // part of the gap.
  for (int round = 0; round < 8; ++round) {
    std::vector<std::string> next = TradeWeakest(corpus, entries, parse);
    Parse tried = ParseCorpus(corpus, next);
    if (tried.size >= parse.size) break;
    entries = std::move(next);
    parse = std::move(tried);
  }
  AdmitSingleCharacters(corpus, entries, parse);
  return entries;
}

DictionaryIndex::DictionaryIndex(const std::vector<std::string>& entries) {
  for (std::size_t k = 0; k < entries.size() && k < DictionaryEntries; ++k) {
    const std::string& e = entries[k];
    if (e.empty() || e.size() > MaxEntryLength) continue;
    std::size_t s = Slot(Key(e));
    while (keys_[s] != 0 && keys_[s] != Key(e)) s = (s + 1) % Slots;
    if (keys_[s] != 0) continue;  // the first of equal entries takes the code
    keys_[s] = Key(e);
    codes_[s] = static_cast<uint8_t>(127 + k);
    auto first = static_cast<uint8_t>(e[0]);
    lengthsByFirst_[first] |= static_cast<uint8_t>(1u << (e.size() - 1));
    if (e.size() >= 2) firstPairs_.set(first << 8 | static_cast<uint8_t>(e[1]));
  }
}

uint8_t DictionaryIndex::Find(uint64_t key) const {
  for (std::size_t s = Slot(key);; s = (s + 1) % Slots) {
    if (keys_[s] == key) return codes_[s];
    if (keys_[s] == 0) return 0;
  }
}

std::optional<std::string> DictionaryIndex::Pack(std::string_view text, std::size_t keep) const {
  constexpr std::size_t Impossible = std::numeric_limits<std::size_t>::max() / 2;
  const std::size_t n = text.size();
  // At i: the fewest bytes for text[i..], the characters the best first byte
  // covers and its code (0 for the character itself). Kept between calls, for
  // packing is called for every line of a book several times over.
  struct Best {
    std::size_t cost;
    uint8_t length, code;
  };
  thread_local std::vector<Best> best;
  best.resize(n + 1);
  best[n] = {0, 1, 0};
  for (std::size_t i = n; i-- > 0;) {
    std::size_t& cost = best[i].cost;
    best[i].length = 1;
    best[i].code = 0;
    cost = IsCodeByte(static_cast<uint8_t>(text[i])) ? Impossible : best[i + 1].cost + 1;
    if (i < keep) continue;
    uint64_t bytes = 0;
    const uint8_t lengths = lengthsByFirst_[static_cast<uint8_t>(text[i])];
    for (std::size_t length = 1; length <= MaxEntryLength && i + length <= n; ++length) {
      auto b = static_cast<uint8_t>(text[i + length - 1]);
      if (!IsEntryByte(b)) break;
      bytes = bytes << 8 | b;
      if (length == 2 && !firstPairs_.test(bytes & 0xFFFF)) break;
      if (!(lengths >> (length - 1) & 1)) continue;
      uint8_t found = Find(PieceKey(bytes, length));
      if (found != 0 && best[i + length].cost + 1 < cost) {
        cost = best[i + length].cost + 1;
        best[i].length = static_cast<uint8_t>(length);
        best[i].code = found;
      }
    }
    cost = std::min(cost, Impossible);
  }
  if (best[0].cost >= Impossible) return std::nullopt;
  std::string out;
  out.reserve(best[0].cost);
  for (std::size_t i = 0; i < n; i += best[i].length) {
    out.push_back(best[i].code != 0 ? static_cast<char>(best[i].code) : text[i]);
  }
  return out;
}

}  // namespace tome
