// Where a match lies in a line's plain text (GetLineText without colour codes).
#pragma once

namespace tome {

struct MatchSpan {
  int pos;     // its first character, from 1
  int length;  // characters
};

}  // namespace tome
