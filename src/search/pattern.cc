#include "search/pattern.h"

#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "book/line_access.h"
#include "search/pattern_text.h"
#include "search/search_case.h"
#include "search/upper_line.h"

namespace tome {

namespace {

// The pattern scans match, and the one whose matches the page marks.
std::shared_ptr<const RE2> compiled;
std::shared_ptr<const RE2> marked;
uint64_t required = 0;

// The lines a scan has put into its text, and where each begins there.
struct Chunk {
  PatternText text;
  std::vector<int> lines;
  std::vector<std::size_t> starts;

  void Clear() {
    text.size = 0;
    lines.clear();
    starts.clear();
  }
  void Add(int line) {
    lines.push_back(line);
    starts.push_back(text.size);
    AppendPatternText(static_cast<unsigned>(line), text);
    text.bytes[text.size++] = '\n';
  }
  // The line that holds byte `at` of the text.
  int LineAt(std::size_t at) const {
    auto after = std::upper_bound(starts.begin(), starts.end(), at);
    return lines[static_cast<std::size_t>(after - starts.begin()) - 1];
  }
};

Chunk& ScanChunk() {
  static Chunk chunk;
  return chunk;
}

// The next line from `line` to `last` that may hold a match.
int NextCandidate(int line, int last) {
  return required == 0 ? line : FirstCandidateLine(line, last, required);
}

// The first match of re in text from byte `from`, as the offset it starts at; npos when none.
std::size_t MatchFrom(const RE2& re, std::string_view text, std::size_t from,
                      std::size_t* end = nullptr) {
  re2::StringPiece found;
  if (from > text.size() || !re.Match(re2::StringPiece(text.data(), text.size()), from, text.size(),
                                      RE2::UNANCHORED, &found, 1)) {
    return std::string_view::npos;
  }
  std::size_t at = static_cast<std::size_t>(found.data() - text.data());
  if (end) *end = at + found.size();
  return at;
}

// Past a match that ended at `end`; an empty one steps over the character there.
std::size_t NextStart(std::string_view text, std::size_t at, std::size_t end) {
  if (end > at) return end;
  ++end;
  while (end < text.size() && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) ++end;
  return end;
}

int64_t CountIn(const RE2& re, std::string_view text) {
  int64_t n = 0;
  for (std::size_t at = 0, end = 0; (at = MatchFrom(re, text, at, &end)) != std::string_view::npos;
       at = NextStart(text, at, end)) {
    ++n;
  }
  return n;
}

// Which pattern characters may stand for a required one: those that fold as
// the search folds them (outside ASCII, RE2's Unicode folding may join more).
bool IsPlainLiteral(char c) {
  return static_cast<uint8_t>(c) >= 32 && static_cast<uint8_t>(c) < 127;
}

// Past the character class that starts at i ("[").
std::size_t SkipClass(std::string_view p, std::size_t i) {
  ++i;
  if (i < p.size() && p[i] == '^') ++i;
  if (i < p.size() && p[i] == ']') ++i;
  while (i < p.size() && p[i] != ']') {
    if (p[i] == '\\') ++i;
    if (i + 1 < p.size() && p[i] == '[' && p[i + 1] == ':') {
      std::size_t close = p.find(":]", i + 2);
      i = close == std::string_view::npos ? p.size() : close + 1;
    }
    ++i;
  }
  return i + 1;
}

// Past the escape that starts at i ("\").
std::size_t SkipEscape(std::string_view p, std::size_t i) {
  if (i + 1 >= p.size()) return p.size();
  char c = p[i + 1];
  if ((c == 'p' || c == 'P' || c == 'x') && i + 2 < p.size() && p[i + 2] == '{') {
    std::size_t close = p.find('}', i + 3);
    return close == std::string_view::npos ? p.size() : close + 1;
  }
  if (c == 'x') return std::min(p.size(), i + 4);
  if (c == 'p' || c == 'P') return std::min(p.size(), i + 3);
  return i + 2;
}

// Past the group that starts at i ("(").
std::size_t SkipGroup(std::string_view p, std::size_t i) {
  int depth = 0;
  while (i < p.size()) {
    if (p[i] == '\\') {
      i = SkipEscape(p, i);
      continue;
    }
    if (p[i] == '[') {
      i = SkipClass(p, i);
      continue;
    }
    if (p[i] == '(') ++depth;
    if (p[i] == ')' && --depth == 0) return i + 1;
    ++i;
  }
  return i;
}

}  // namespace

std::string CompilePattern(std::string_view pattern) {
  RE2::Options options;
  options.set_log_errors(false);
  options.set_never_nl(true);
  options.set_case_sensitive(HasCapital(pattern));
  // ^ and $ at each line's ends, as the text holds many lines at once.
  auto re = std::make_unique<RE2>("(?m)" + PatternTextOf(pattern), options);
  if (!re->ok()) {
    std::string message = re->error();
    std::size_t prefix = message.find("(?m)");
    if (prefix != std::string::npos) message.erase(prefix, 4);
    return message.empty() ? "bad pattern" : message;
  }
  compiled = std::move(re);
  required = RequiredCharacters(pattern);
  return {};
}

bool HasPattern() {
  return compiled != nullptr;
}

void ForgetPattern() {
  compiled.reset();
  marked.reset();
  required = 0;
}

void MarkLastPattern() {
  marked = compiled;
}

bool HasCapital(std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern[i] == '\\') {
      i = SkipEscape(pattern, i);
      continue;
    }
    uint8_t c = static_cast<uint8_t>(pattern[i++]);
    for (int lower = 0; lower < 256; ++lower) {
      if (lower != c && SearchUpper(static_cast<uint8_t>(lower)) == c) return true;
    }
  }
  return false;
}

uint64_t RequiredCharacters(std::string_view p) {
  uint64_t mask = 0;
  // The last literal character, counted only when no quantifier makes it optional.
  int pending = -1;
  auto commit = [&] {
    if (pending >= 0) mask |= uint64_t{1} << (SearchUpper(static_cast<uint8_t>(pending)) & 63);
    pending = -1;
  };
  for (std::size_t i = 0; i < p.size();) {
    char c = p[i];
    if (c == '*' || c == '?' || c == '{') {
      pending = -1;
      std::size_t close = c == '{' ? p.find('}', i) : i;
      i = close == std::string_view::npos ? p.size() : close + 1;
      continue;
    }
    commit();
    // An alternative of the whole pattern may leave out any character.
    if (c == '|') return 0;
    if (c == '\\') {
      if (i + 1 < p.size() && IsPlainLiteral(p[i + 1]) &&
          !std::isalnum(static_cast<uint8_t>(p[i + 1]))) {
        pending = static_cast<uint8_t>(p[i + 1]);
      } else if (i + 1 < p.size() && p[i + 1] == 'Q') {
        return mask;
      }
      i = SkipEscape(p, i);
    } else if (c == '[') {
      i = SkipClass(p, i);
    } else if (c == '(') {
      i = SkipGroup(p, i);
    } else {
      if (IsPlainLiteral(c) && c != '.' && c != '^' && c != '$' && c != '+' && c != ')') {
        pending = static_cast<uint8_t>(c);
      }
      ++i;
    }
  }
  commit();
  return mask;
}

int FirstPatternLine(int first, int last) {
  Chunk& chunk = ScanChunk();
  for (int line = first; line <= last;) {
    chunk.Clear();
    while (!chunk.text.Full() && (line = NextCandidate(line, last)) <= last) chunk.Add(line++);
    if (chunk.lines.empty()) break;
    std::size_t at = MatchFrom(*compiled, chunk.text.View(), 0);
    if (at != std::string_view::npos) return chunk.LineAt(at);
  }
  return 0;
}

int LastPatternLine(int first, int last) {
  Chunk& chunk = ScanChunk();
  static std::vector<int> candidates;
  candidates.clear();
  for (int line = first; (line = NextCandidate(line, last)) <= last; ++line) {
    candidates.push_back(line);
  }
  // Lines put in from the last one down: the first match is in the last line that has one.
  for (auto next = candidates.rbegin(); next != candidates.rend();) {
    chunk.Clear();
    while (!chunk.text.Full() && next != candidates.rend()) chunk.Add(*next++);
    std::size_t at = MatchFrom(*compiled, chunk.text.View(), 0);
    if (at != std::string_view::npos) return chunk.LineAt(at);
  }
  return 0;
}

int64_t CountPatternMatches(int first, int last) {
  Chunk& chunk = ScanChunk();
  int64_t n = 0;
  for (int line = first; line <= last;) {
    chunk.Clear();
    while (!chunk.text.Full() && (line = NextCandidate(line, last)) <= last) chunk.Add(line++);
    if (chunk.lines.empty()) break;
    n += CountIn(*marked, chunk.text.View());
  }
  return n;
}

void PatternMatchesInLine(unsigned line, std::vector<MatchSpan>& spans) {
  spans.clear();
  if (!marked) return;
  static PatternText text;
  text.size = 0;
  AppendPatternText(line, text);
  std::string_view view = text.View();
  for (std::size_t at = 0, end = 0;
       (at = MatchFrom(*marked, view, at, &end)) != std::string_view::npos;
       at = NextStart(view, at, end)) {
    if (end == at) continue;
    int pos = CharactersBefore(view, at) + 1;
    spans.push_back({pos, CharactersBefore(view, end) + 1 - pos});
  }
}

}  // namespace tome
