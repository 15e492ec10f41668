#include "book/view_state.h"

#include "app/colours.h"
#include "platform/console.h"

namespace tome {

void SetNormalAttr() { ConsoleAttr = NormalAttr; }

}  // namespace tome
