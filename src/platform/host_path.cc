/*
 * Builds the path in one pass over the typed bytes, after an optional home prefix.
 */
#include "platform/host_path.h"

#include <cstdlib>

#include "format/cp437.h"

namespace tome {

std::string HostPath(std::string_view typed) {
  std::string path;
  const char* home = std::getenv("HOME");
  if (typed.starts_with("~/") && home != nullptr && *home != '\0') {
    path = home;
    // Only the tilde goes: with HOME=/home/u, "~/a" becomes "/home/u/a".
    typed.remove_prefix(1);
  }
  for (char c : typed) {
    uint8_t byte = static_cast<uint8_t>(c);
    if (byte < 127) {
      path.push_back(c);
    } else {
      AppendUtf8(path, Cp437ToUnicode(byte));
    }
  }
  return path;
}

}  // namespace tome
