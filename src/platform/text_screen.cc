#include "platform/text_screen.h"

namespace tome {

std::array<Cell, ScreenCellCount> TextScreen{};

}  // namespace tome
