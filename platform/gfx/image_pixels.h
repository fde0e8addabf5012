// The bitmap behind an Image: a Cairo ARGB32 image surface (included by .cpp files only).
#pragma once

#include "platform/gfx/drawing_libraries.h"
#include "platform/gfx/image.h"

namespace gfx {

struct Image::Pixels {
  explicit Pixels(cairo_surface_t* s) : surface(s) {}
  ~Pixels();
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;
  cairo_surface_t* surface;
};

}  // namespace gfx
