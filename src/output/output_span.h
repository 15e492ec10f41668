// The span of book lines an output command works on; the search scans the
// same span, so both share it.
#pragma once

#include <cstdint>

namespace tome {

// First and last line, inclusive; empty when RangeFrom > RangeTo.
inline int RangeFrom = 1;
inline int RangeTo = 0;

inline void OutputSpanInit() {
  RangeFrom = 1;
  RangeTo = 0;
}

}  // namespace tome
