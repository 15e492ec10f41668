// Holds the reader's regular expressions to RE2 on arbitrary patterns and
// lines. The input is a pattern (code page 437), a line end, and the line. The
// engine must not fail (AddressSanitizer, UndefinedBehaviorSanitizer); its DFA
// and its Pike VM must agree on whether the line holds a match; and where both
// it and RE2 take the pattern, over the glyphs' UTF-8, they must find the same
// first match. A pattern RE2 takes must compile here too, but for what the
// engine leaves out on purpose (\C, scripts such as \p{Greek}, programs past
// its size cap); one RE2 refuses must not compile here, but for (?<name>,
// which RE2 takes only from 2023 on.
#include <re2/re2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "format/cp437.h"
#include "search/pattern.h"
#include "search/regex.h"
#include "search/regex_program.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view pattern, std::string_view detail = {}) {
  std::fprintf(stderr, "regex_fuzz: %s: pattern \"%.*s\" %.*s\n", what,
               static_cast<int>(pattern.size()), pattern.data(), static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

std::string Utf8Of(std::string_view cp437) {
  std::string out;
  for (char c : cp437) tome::AppendUtf8(out, tome::RegexCodePoint(static_cast<uint8_t>(c)));
  return out;
}

bool LeftOutOnPurpose(const std::string& error) {
  return error == "invalid escape sequence: \\C" || error == "pattern too large - compile failed" ||
         error.starts_with("invalid character class range: \\p") ||
         error.starts_with("invalid character class range: \\P");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t cut = input.find('\n');
  if (cut == std::string_view::npos || cut > 300) return 0;
  std::string_view pattern = input.substr(0, cut);
  std::string_view line = input.substr(cut + 1);
  if (line.size() > 255) line = line.substr(0, 255);

  bool caseSensitive = tome::HasCapital(pattern);
  tome::Regex re;
  std::string error = re.Compile(pattern, caseSensitive);
  RE2::Options options;
  options.set_log_errors(false);
  options.set_never_nl(true);
  options.set_case_sensitive(caseSensitive);
  RE2 oracle(Utf8Of(pattern), options);

  if (error.empty()) {
    std::size_t start = 0, end = 0;
    bool found = re.FindByPikeVm(line, 0, start, end);
    if (found != re.HoldsMatch(line)) Fail("the DFA and the Pike VM differ", pattern);
    if (found && (start > end || end > line.size())) Fail("a match outside the line", pattern);
    // Each match from each place, by the DFA and the Pike VM together and by the Pike VM alone.
    for (std::size_t from = 0; from <= line.size(); ++from) {
      std::size_t at = 0, to = 0, vmAt = 0, vmTo = 0;
      bool later = re.Find(line, from, at, to);
      if (later != re.FindByPikeVm(line, from, vmAt, vmTo) ||
          (later && (at != vmAt || to != vmTo))) {
        Fail("the DFA's window and the Pike VM differ", pattern);
      }
      if (later && (at < from || to < at || to > line.size()))
        Fail("a match outside the line", pattern);
    }
  }
  if (!error.empty() && oracle.ok() && !LeftOutOnPurpose(error)) {
    Fail("refused what RE2 takes", pattern, error);
  }
  bool re2Refuses = !oracle.ok() && oracle.error_code() != RE2::ErrorPatternTooLarge;
  if (error.empty() && re2Refuses && pattern.find("(?<") == std::string_view::npos) {
    Fail("took what RE2 refuses", pattern, oracle.error());
  }
  if (!error.empty() || !oracle.ok()) return 0;

  std::string text = Utf8Of(line);
  re2::StringPiece match;
  bool matches = oracle.Match(text, 0, text.size(), RE2::UNANCHORED, &match, 1);
  std::size_t start = 0, end = 0;
  if (re.Find(line, 0, start, end) != matches) Fail("RE2 differs on whether it matches", pattern);
  if (!matches) return 0;
  auto at = static_cast<std::size_t>(match.data() - text.data());
  // RE2 steps by bytes: an empty match (\B) may fall inside a glyph's UTF-8.
  auto insideGlyph = [&](std::size_t i) {
    return i < text.size() && (static_cast<uint8_t>(text[i]) & 0xC0) == 0x80;
  };
  if (insideGlyph(at) || insideGlyph(at + match.size())) return 0;
  if (Utf8Of(line.substr(0, start)).size() != at ||
      Utf8Of(line.substr(0, end)).size() != at + match.size()) {
    Fail("RE2 finds another first match", pattern);
  }
  return 0;
}
