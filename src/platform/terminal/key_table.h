// What terminals send for the keys that are not plain characters, and the PC key
// each sequence stands for; the decoder looks typed bytes up here.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/backend.h"

namespace tome {

struct KeySequence {
  std::string bytes;
  KeyEvent key;
};

// Every sequence, in a fixed order.
std::span<const KeySequence> KeySequences();
// The key a whole sequence stands for.
std::optional<KeyEvent> FindKeySequence(std::string_view bytes);

}  // namespace tome
