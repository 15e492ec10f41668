// Reading an image back into the terms it was written in, for extraction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tomec/image_writer.h"
#include "tomec/markup.h"

namespace tome {

// The layout an image holds, classic or large (a large one's menu levels
// in menuLevels). Fails, saying why, when the image is not
// consistent: counts past the limits, lines outside their store or unclosed.
bool ReadImage(const std::vector<uint8_t>& image, BookLayout& book, std::string& error);

// The cells a stored cell line draws, runs taken apart; attributes tells
// whether the line names them.
std::vector<Cell> DecodeCellLine(std::string_view stored, bool& attributes);

}  // namespace tome
