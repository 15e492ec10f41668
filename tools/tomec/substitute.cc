/*
 * Finds replacements for single characters by binary search in a sorted table, and words the
 * counts of replacements as one line of text. The counts are indexed by SubstitutionKind, so the
 * report's clauses follow the order of that enum.
 */
#include "tomec/substitute.h"

#include <algorithm>

namespace tome {

namespace {

struct Substitution {
  char32_t from;
  std::u32string_view to;
  SubstitutionKind kind;
};

constexpr Substitution Table[] = {
#include "tomec/substitution_table.inc"
};

// The binary search below relies on this order, so a misplaced row stops the build.
static_assert(std::is_sorted(std::begin(Table), std::end(Table),
                             [](const Substitution& a, const Substitution& b) {
                               return a.from < b.from;
                             }));

std::string Counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::u32string_view Substitute(char32_t c, SubstitutionKind& kind) {
  const Substitution* at =
      std::lower_bound(std::begin(Table), std::end(Table), c,
                       [](const Substitution& s, char32_t x) { return s.from < x; });
  // lower_bound stops at the first row not below c, which may be a later character or the end.
  if (at != std::end(Table) && at->from == c) {
    kind = at->kind;
    return at->to;
  }
  kind = SubstitutionKind::Other;
  return U"?";
}

std::string SubstitutionReport(const Substitutions& s) {
  if (s.Total() == 0) return {};
  std::string out =
      "replaced " + Counted(s.Total(), "character", "characters") + " that code page 437 lacks:";
  // Becomes a comma after the first clause written, so kinds with no count leave no gap: counts of
  // 2, 0 and 1 give "2 typographic characters ... by ASCII, 1 other by '?'".
  const char* sep = " ";
  if (std::size_t n = s.counts[0]) {
    out += sep + Counted(n, "typographic character", "typographic characters") +
           " (quotes, dashes, spaces ...) by ASCII";
    sep = ", ";
  }
  if (std::size_t n = s.counts[1]) {
    out += sep + Counted(n, "letter", "letters") + " by the nearest letter code page 437 has";
    sep = ", ";
  }
  if (std::size_t n = s.counts[2]) out += sep + Counted(n, "other", "others") + " by '?'";
  return out;
}

}  // namespace tome
