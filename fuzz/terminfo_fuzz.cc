// Reads arbitrary bytes as a compiled terminfo entry and as a parameterized
// string. Whatever the input, reading stays inside the bytes, every string
// found ends inside them, and every expansion ends within its bound
// (AddressSanitizer, UndefinedBehaviorSanitizer).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/terminal/capability_expansion.h"
#include "platform/terminal/terminfo_file.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "terminfo_fuzz: %s\n", what);
  std::abort();
}

// The reader's capabilities, and extended ones that entries carry.
constexpr const char* Flags[] = {"am", "xenl", "bce", "gn", "hc", "AX", "XT"};
constexpr const char* Numbers[] = {"cols", "lines", "colors", "pairs", "U8"};
constexpr const char* Strings[] = {
    "bel",  "cr",   "csr",  "clear", "el",    "hpa",   "cup",   "cud1",  "home", "civis", "cub1",
    "cnorm", "cuf1", "cuu1", "dl1",  "blink", "bold",  "smcup", "rev",   "smso", "smul",  "sgr0",
    "rmcup", "rmso", "rmul", "il1",  "rmkx",  "smkx",  "dl",    "cud",   "indn", "il",    "cub",
    "cuf",  "rin",  "cuu",  "vpa",   "ind",   "ri",    "setaf", "setab", "Ss",   "Se",    "Hls",
    "Smulx"};

constexpr std::size_t MostExpansion = 16384;

void Expand(std::string_view capability, int first, int second) {
  if (tome::ExpandCapability(capability, first, second).size() > MostExpansion) {
    Fail("an expansion passed its bound");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // The parameters of the expansions come from the input's first bytes.
  int first = size > 0 ? data[0] : 0;
  int second = size > 1 ? static_cast<int8_t>(data[1]) * 1000 : 0;
  if (std::optional<tome::TerminfoEntry> entry = tome::TerminfoEntry::Read(bytes)) {
    if (entry->Names().size() > size) Fail("names longer than the entry");
    for (const char* flag : Flags) entry->Flag(flag);
    for (const char* number : Numbers) {
      if (entry->Number(number) < -1) Fail("a number below -1");
    }
    for (const char* name : Strings) {
      const char* s = entry->String(name);
      if (s == nullptr) continue;
      Expand(std::string_view(s, std::strlen(s)), first, second);
    }
  }
  // And the input itself as a string to expand, as far as a C string holds it.
  std::string_view capability(bytes.c_str(), std::strlen(bytes.c_str()));
  Expand(capability, first, second);
  Expand(capability, 7, 8);
  return 0;
}
