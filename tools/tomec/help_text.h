// An author's help text, which a reader carries for its help screen: read
// from a file into code page 437, the bytes the reader shows, and given back
// as UTF-8 when a source is extracted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tomec/diagnostics.h"
#include "tomec/substitute.h"

namespace tome {

struct HelpTextOutcome {
  std::optional<std::string> text;  // none when the file has errors
  Diagnostics diagnostics;          // on the file's lines
};

// The help text of a file's bytes. A file that is UTF-8 has its characters
// converted to code page 437: with substitutions, those it lacks are replaced
// and counted there; without, each is an error. A file that is not UTF-8 is
// taken as code page 437 bytes, as a HELP.DOC made for the PC is. Characters
// below 128, line ends and control characters included, stay as they are.
HelpTextOutcome ReadHelpText(std::string_view bytes, Substitutions* substitutions);

// The help text as a UTF-8 file that ReadHelpText turns back into the same
// bytes: control characters other than tab and line ends as their glyphs.
std::string HelpTextAsUtf8(std::string_view text);

}  // namespace tome
