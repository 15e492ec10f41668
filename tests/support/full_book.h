// A book filled to the layout's limits, for benchmarks: 16,800 packed lines of
// prose, both text stores full to within a word.
#pragma once

#include "tomec/image_writer.h"

namespace tome {

BookLayout FullBook();

}  // namespace tome
