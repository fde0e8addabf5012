// Images made from pixels another process or library drew (a web page's picture).
#pragma once

#include "platform/gfx/image.h"

namespace gfx {

// A copy of premultiplied ARGB32 pixels in native byte order (rows `stride` bytes apart);
// nullptr for an empty or oversized bitmap or a stride shorter than a row.
ImagePtr imageFromARGB32(const void* data, int width, int height, int stride, double scale = 1);

}  // namespace gfx
