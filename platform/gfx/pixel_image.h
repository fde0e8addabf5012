// Images made from pixels another process or library drew (a web page's picture).
#pragma once

#include "platform/gfx/image.h"

namespace gfx {

// A copy of premultiplied ARGB32 pixels in native byte order (rows `stride` bytes apart);
// nullptr for an empty or oversized bitmap or a stride shorter than a row.
ImagePtr imageFromARGB32(const void* data, int width, int height, int stride, double scale = 1);

// Replaces a rectangle of `image`'s pixels, at (x, y) in pixels, by such pixels: written into
// the image's own bitmap when nobody else holds it (a view's picture that changes in part),
// else `image` becomes a copy with them. False, and `image` unchanged, when the rectangle does
// not lie within the image or its rows are shorter than its width.
bool patchARGB32(ImagePtr& image, const void* data, int x, int y, int width, int height, int stride);

}  // namespace gfx
