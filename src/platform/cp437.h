// The terminal reaches the code page 437 table through here; the table itself
// belongs to the image format, below every other layer.
#pragma once

#include "format/cp437.h"
