#include "search/pattern.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <memory>

#include "book/line_access.h"
#include "search/pattern_text.h"
#include "search/regex.h"
#include "search/search_case.h"
#include "search/upper_line.h"

namespace tome {

namespace {

// The pattern scans match, and the one whose matches the page marks.
std::shared_ptr<Regex> compiled;
std::shared_ptr<Regex> marked;

// What a line with a match must hold: characters, a character of some
// classes, and a row of one class's characters.
struct PatternFacts {
  LineNeeds needs;
  ClassRun run;
};

// What the lines of each of them must hold.
PatternFacts compiledFacts;
PatternFacts markedFacts;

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
  }
  // The text of the chunk's k-th line.
  std::string_view Line(std::size_t k) const {
    std::size_t end = k + 1 < starts.size() ? starts[k + 1] : text.size;
    return {text.bytes.get() + starts[k], end - starts[k]};
  }
  // The first of the chunk's lines with a match, or 0.
  int FirstMatching(Regex& re) const {
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (re.HoldsMatch(Line(k))) return lines[k];
    }
    return 0;
  }
};

Chunk& ScanChunk() {
  static Chunk chunk;
  return chunk;
}

bool HoldsRun(std::span<const uint8_t> stored, const void* run) {
  return MayHoldRun(stored, *static_cast<const ClassRun*>(run));
}

// The next line from `line` to `last` that may hold a match.
int NextCandidate(const PatternFacts& f, int line, int last) {
  if (f.needs.None()) return line;
  LineNeeds needs = f.needs;
  if (f.run.length) {
    needs.check = HoldsRun;
    needs.context = &f.run;
  }
  return FirstCandidateLine(line, last, needs);
}

// Calls found with each match of re in line, in order; an empty match steps
// over the character after it.
template <typename Found>
void ForEachMatch(Regex& re, std::string_view line, Found found) {
  for (std::size_t from = 0, at, end; from <= line.size() && re.Find(line, from, at, end);
       from = end > at ? end : end + 1) {
    found(at, end);
  }
}

int64_t CountIn(Regex& re, std::string_view line) {
  int64_t n = 0;
  // The forward DFA passes over a line without a match fastest.
  if (re.HoldsMatch(line)) ForEachMatch(re, line, [&n](std::size_t, std::size_t) { ++n; });
  return n;
}

// Which pattern characters may stand for a required one: those that fold as
// the search folds them (outside ASCII, Σσ and Φφ fold too).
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

// The mask bits the characters give in the upper-cased text; a tab is eight blanks there.
uint64_t MaskBits(const std::array<bool, 256>& members) {
  uint64_t bits = 0;
  for (int c = 0; c < 256; ++c) {
    auto b = static_cast<uint8_t>(c);
    if (IsColourCode(b)) continue;
    uint8_t shown = b == 9 ? ' ' : b;
    if (members[shown]) bits |= uint64_t{1} << (SearchUpper(shown) & 63);
  }
  return bits;
}

// Escapes that stand for one character of a class (not \b, \A, \x41...).
bool IsClassEscape(char c) {
  return c == 'd' || c == 'D' || c == 's' || c == 'S' || c == 'w' || c == 'W' || c == 'p' ||
         c == 'P';
}

// The least count of the repeat at i ("{"): 2 for "{2}" and "{2,}"; -1 when it is none.
int LeastRepeat(std::string_view p, std::size_t i) {
  std::size_t j = i + 1;
  int least = 0;
  while (j < p.size() && std::isdigit(static_cast<uint8_t>(p[j]))) {
    least = std::min(1000, least * 10 + (p[j++] - '0'));
  }
  return j > i + 1 && j < p.size() && (p[j] == '}' || p[j] == ',') ? least : -1;
}

PatternFacts FactsOf(std::string_view p);

}  // namespace

std::string CompilePattern(std::string_view pattern) {
  auto re = std::make_shared<Regex>();
  std::string error = re->Compile(pattern, HasCapital(pattern));
  if (!error.empty()) return error;
  compiled = std::move(re);
  compiledFacts = FactsOf(pattern);
  return {};
}

bool HasPattern() {
  return compiled != nullptr;
}

void ForgetPattern() {
  compiled.reset();
  marked.reset();
  compiledFacts = {};
  markedFacts = {};
}

void MarkLastPattern() {
  marked = compiled;
  markedFacts = compiledFacts;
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

uint64_t RequiredCharacters(std::string_view pattern) {
  return PatternLineNeeds(pattern).all;
}

LineNeeds PatternLineNeeds(std::string_view pattern) {
  return FactsOf(pattern).needs;
}

namespace {

PatternFacts FactsOf(std::string_view p) {
  PatternFacts facts;
  LineNeeds& out = facts.needs;
  uint64_t& mask = out.all;
  std::array<bool, 256> members{};
  // The last literal character, or class, counted only when no quantifier makes it optional.
  int pending = -1;
  uint64_t pendingClass = 0;
  auto commit = [&] {
    if (pending >= 0) mask |= uint64_t{1} << (SearchUpper(static_cast<uint8_t>(pending)) & 63);
    pending = -1;
    // A class most characters match sifts out next to nothing; the narrowest are kept.
    if (pendingClass != 0 && std::popcount(pendingClass) <= 48) {
      if (out.anyCount < LineNeeds::MaxAny) {
        out.any[out.anyCount++] = pendingClass;
      } else {
        uint64_t* widest = std::max_element(out.any, out.any + out.anyCount, [](auto a, auto b) {
          return std::popcount(a) < std::popcount(b);
        });
        if (std::popcount(pendingClass) < std::popcount(*widest)) *widest = pendingClass;
      }
    }
    pendingClass = 0;
  };
  for (std::size_t i = 0; i < p.size();) {
    char c = p[i];
    if (c == '*' || c == '?' || c == '{') {
      int least = c == '{' ? LeastRepeat(p, i) : -1;
      // Of the classes repeated, the one fewest characters match, then the longest row.
      if (least >= 2 && pendingClass != 0) {
        auto count = [](const std::array<bool, 256>& m) { return std::count(m.begin(), m.end(), true); };
        if (facts.run.length == 0 || count(members) < count(facts.run.member) ||
            (count(members) == count(facts.run.member) && least > facts.run.length)) {
          facts.run.length = std::min(least, 255);
          facts.run.member = members;
        }
      }
      if (least > 0) {
        std::size_t close = p.find('}', i);
        i = close == std::string_view::npos ? p.size() : close + 1;
        continue;
      }
      pending = -1;
      pendingClass = 0;
      std::size_t close = c == '{' ? p.find('}', i) : i;
      i = close == std::string_view::npos ? p.size() : close + 1;
      continue;
    }
    commit();
    // An alternative of the whole pattern may leave out any character.
    if (c == '|') return {};
    if (c == '\\') {
      if (i + 1 < p.size() && IsPlainLiteral(p[i + 1]) &&
          !std::isalnum(static_cast<uint8_t>(p[i + 1]))) {
        pending = static_cast<uint8_t>(p[i + 1]);
      } else if (i + 1 < p.size() && p[i + 1] == 'Q') {
        return facts;
      }
      std::size_t next = SkipEscape(p, i);
      if (i + 1 < p.size() && IsClassEscape(p[i + 1])) {
        members = RegexClassMembers(p.substr(i, next - i));
        pendingClass = MaskBits(members);
      }
      i = next;
    } else if (c == '[') {
      std::size_t next = std::min(p.size(), SkipClass(p, i));
      members = RegexClassMembers(p.substr(i, next - i));
      pendingClass = MaskBits(members);
      i = next;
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
  return facts;
}

}  // namespace

int FirstPatternLine(int first, int last) {
  Chunk& chunk = ScanChunk();
  PrepareClassRun(compiledFacts.run);
  for (int line = first; line <= last;) {
    chunk.Clear();
    while (!chunk.text.Full() && (line = NextCandidate(compiledFacts, line, last)) <= last) chunk.Add(line++);
    if (chunk.lines.empty()) break;
    if (int found = chunk.FirstMatching(*compiled)) return found;
  }
  return 0;
}

int LastPatternLine(int first, int last) {
  Chunk& chunk = ScanChunk();
  PrepareClassRun(compiledFacts.run);
  static std::vector<int> candidates;
  candidates.clear();
  for (int line = first; (line = NextCandidate(compiledFacts, line, last)) <= last; ++line) {
    candidates.push_back(line);
  }
  // Lines put in from the last one down: the first match is in the last line that has one.
  for (auto next = candidates.rbegin(); next != candidates.rend();) {
    chunk.Clear();
    while (!chunk.text.Full() && next != candidates.rend()) chunk.Add(*next++);
    if (int found = chunk.FirstMatching(*compiled)) return found;
  }
  return 0;
}

int64_t CountPatternMatches(int first, int last) {
  Chunk& chunk = ScanChunk();
  PrepareClassRun(markedFacts.run);
  int64_t n = 0;
  for (int line = first; line <= last;) {
    chunk.Clear();
    while (!chunk.text.Full() && (line = NextCandidate(markedFacts, line, last)) <= last) {
      chunk.Add(line++);
    }
    if (chunk.lines.empty()) break;
    for (std::size_t k = 0; k < chunk.lines.size(); ++k) n += CountIn(*marked, chunk.Line(k));
  }
  return n;
}

void PatternMatchesInLine(unsigned line, std::vector<MatchSpan>& spans) {
  spans.clear();
  if (!marked) return;
  static PatternText text;
  text.size = 0;
  AppendPatternText(line, text);
  ForEachMatch(*marked, text.View(), [&spans](std::size_t at, std::size_t end) {
    if (end > at) spans.push_back({static_cast<int>(at) + 1, static_cast<int>(end - at)});
  });
}

}  // namespace tome
