// Immutable bitmap images (PNG, JPEG and the first frame of a GIF) with a size in points, a scale and stretch caps.
// Images are shared: `ImagePtr` (nullptr stands for "no image").
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/gfx/geometry.h"

namespace gfx {

class Image;
using ImagePtr = std::shared_ptr<const Image>;

class Image {
 public:
  struct Pixels;  // the bitmap (a Cairo image surface), shared between copies

  // A PNG file; its scale comes from an "@2x" / "@3x" suffix of the file stem. nullptr when
  // the file is missing or not a PNG.
  static ImagePtr fromPngFile(const std::filesystem::path& path);
  // PNG bytes at a given scale; nullptr when they do not decode.
  static ImagePtr fromPngBytes(std::string_view bytes, double scale = 1);
  // PNG, JPEG or GIF bytes (the GIF's first frame), told apart by their signature; nullptr
  // for any other bytes, a broken or truncated file, or a picture above 32 megapixels.
  static ImagePtr fromBytes(std::string_view bytes, double scale = 1);
  // An image of one colour; the default is the 1 x 1 image of a colour.
  static ImagePtr solid(const Color& color, Size points = {1, 1}, double scale = 1);
  // A transparent image of a chosen size (test images stand in for missing artwork).
  static ImagePtr blank(Size points, double scale = 1);
  // The scale an image file name stands for: 2 for "name@2x.png", 3 for "@3x", else 1.
  static double scaleFromName(std::string_view fileName);

  // Size in points (pixels / scale).
  Size size() const;
  double scale() const { return scale_; }
  int pixelWidth() const;
  int pixelHeight() const;
  // The parts kept unstretched when the image is drawn into a larger rect (all 0: scale the
  // whole image).
  const EdgeInsets& capInsets() const { return caps_; }
  bool isStretchable() const { return caps_ != EdgeInsets{}; }

  // The platform's stretchable image: left cap = leftCapWidth, right cap = width - left - 1
  // (the one-point middle is stretched); the same for top and height. Negative caps count
  // as 0; a cap of 0 on an axis leaves that axis scaled as a whole.
  ImagePtr stretchable(double leftCapWidth, double topCapHeight) const;
  ImagePtr resizable(const EdgeInsets& caps) const;
  // Device-grey copy without alpha (transparent pixels become white).
  ImagePtr greyCopy() const;

  // The pixel at (x, y) in pixels, unpremultiplied; clear outside the image.
  Color pixel(int x, int y) const;
  std::optional<std::string> pngBytes() const;
  // Writes the PNG through an atomic replace; the file gets the permission bits `mode`
  // (the user's own by default).
  bool writePng(const std::filesystem::path& path, unsigned mode = 0600) const;

  const std::shared_ptr<Pixels>& pixels() const { return pixels_; }
  // Wraps a bitmap; used by the drawing contexts.
  Image(std::shared_ptr<Pixels> pixels, double scale, EdgeInsets caps = {});

 private:
  std::shared_ptr<Pixels> pixels_;
  double scale_ = 1;
  EdgeInsets caps_;
};

// Named images: images registered by name (tests register images of chosen sizes) and a
// cache of files loaded by path. Thread-safe.
class ImageStore {
 public:
  static ImageStore& shared();

  void add(std::string name, ImagePtr image);
  // A registered image under this name, or with ".png" added or removed.
  ImagePtr registered(std::string_view name) const;
  // The best file for a name in a folder: for "a" or "a.png" at screen scale 2, the first
  // existing of "a@2x.png", "a.png", "a" (scales above 2 try "@3x" first); names with
  // another extension are tried as given. Names that leave the folder ("..", absolute, or a
  // path separator) find nothing.
  static std::optional<std::filesystem::path> findFile(const std::filesystem::path& folder,
                                                       std::string_view name,
                                                       double screenScale = 2);
  // A registered image, else the file found in the folders in order (loaded once, cached).
  ImagePtr find(std::string_view name, const std::vector<std::filesystem::path>& folders,
                double screenScale = 2);
  ImagePtr loadFile(const std::filesystem::path& path);
  // Forgets registered and cached images.
  void reset();

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, ImagePtr> registered_;
  std::unordered_map<std::string, ImagePtr> files_;
};

}  // namespace gfx
