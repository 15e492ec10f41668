// The viewing state: the line at the top of the page, the shift to the right,
// the saved position and the marked block.
#pragma once

#include <cstdint>

namespace tome {

inline int TopLine = 1;
inline int ColumnOffset = 0;  // 0..193
inline int SavedTopLine = 0;  // 0: nothing saved
inline int SavedColumnOffset = 0;
inline bool MarkOn = false;
// The block's far end follows the view.
inline bool MarkFollows = false;
inline int MarkAnchor = 0;
inline int MarkFirst = 0;
inline int MarkLast = 0;
inline int CurrentSection = 0;

void ViewStateInit();

// Console attribute := NormalAttr.
void SetNormalAttr();

}  // namespace tome
