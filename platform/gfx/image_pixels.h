// The bitmap behind an Image: a Cairo ARGB32 image surface (included by .cpp files only).
// A PNG read from a file is checked whole when read and decoded when first drawn or read,
// so that loading named images needs neither the drawing libraries nor their time.
#pragma once

#include <mutex>
#include <string>

#include "platform/gfx/drawing_libraries.h"
#include "platform/gfx/image.h"

namespace gfx {

struct Image::Pixels {
  // A decoded ARGB32 surface (taken over).
  explicit Pixels(cairo_surface_t* s);
  // A checked PNG of width x height pixels, decoded on first use.
  Pixels(std::string png, int width, int height);
  ~Pixels();
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;

  // The surface, decoding a deferred PNG first (once, from any thread). A PNG that passed the
  // check but does not decode gives a transparent surface of its size.
  cairo_surface_t* surface();
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  std::once_flag decoded_;
  std::string png_;
  cairo_surface_t* surface_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace gfx
