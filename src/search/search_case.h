// The upper-casing every comparison of the search makes: a..z, and the
// accented letters whose capitals code page 437 also has (é and É, ñ and Ñ
// ...). Letters it has in one case only (á, è, ô ...), and every other byte,
// stay as they are.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/short_string.h"

namespace tome {

uint8_t SearchUpper(uint8_t c);
String255 SearchUpperStr(std::string_view s);

}  // namespace tome
