// Turning one parsed source line into the bytes the reader stores for it:
// a text line (packed, or plain behind the byte 1) or a row of cells, chosen so
// that the reader shows what the author wrote.
#pragma once

#include <cstddef>
#include <string>

#include "tomec/diagnostics.h"
#include "tomec/dictionary.h"
#include "tomec/markup.h"

namespace tome {

// Longest text the reader's line access returns; the rest is cut.
inline constexpr std::size_t LineTextCapacity = 255;

enum class LineRole {
  Text,     // ordinary text; "-C-" and "[X" at its start keep their meaning
  Literal,  // text shown as written, whatever it starts with
  Cells,    // a row of drawn cells
};

struct SourceLine {
  LineRole role = LineRole::Text;
  MarkedLine marked;
  int number = 0;  // source line
};

struct LineSettings {
  bool packed = true;
  uint8_t leftMargin = 0;
};

// A book line laid out for the image, before dictionary codes are put in.
struct PreparedLine {
  std::string bytes;           // stored bytes; a packable line's may still take codes
  bool packable = false;       // a text line of a packed book, unless it starts with 1
  std::size_t keptPrefix = 0;  // leading bytes the reader must find as they are
  bool textLine = false;       // not a row of cells
  std::size_t unpackedSize = 0;
};

// Fewer bytes than the line can ever take in a store, line end included,
// whatever the margin and the dictionary.
std::size_t LeastStoredBytes(const SourceLine& line);

bool PrepareLine(const SourceLine& line, const LineSettings& settings, PreparedLine& out,
                 Diagnostics& diags);

// The stored bytes of a prepared line (without the closing 13): packed where
// it can be, plain behind the byte 1 where it cannot.
std::string StoredBytes(const PreparedLine& line, const DictionaryIndex& dictionary);

}  // namespace tome
