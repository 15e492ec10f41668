/*
 * Gives console output the normal colour by copying NormalAttr into ConsoleAttr.
 */
#include "book/view_state.h"

#include "platform/console.h"
#include "screen/attributes.h"

namespace tome {

void SetNormalAttr() {
  ConsoleAttr = NormalAttr;
}

}  // namespace tome
