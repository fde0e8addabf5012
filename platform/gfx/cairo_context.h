// A drawing context that paints into a bitmap of a size in points at a scale (Cairo).
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/context.h"

namespace gfx {

class CairoContext : public Context {
 public:
  // A transparent bitmap of points x scale pixels (at least 1 x 1); user units are points.
  explicit CairoContext(Size points, double scale = 1);
  ~CairoContext() override;
  CairoContext(const CairoContext&) = delete;
  CairoContext& operator=(const CairoContext&) = delete;

  Size size() const { return size_; }
  double pixelScale() const { return scale_; }

  // The bitmap's rows as drawn so far: premultiplied ARGB32 in native byte order (a 32-bit
  // word per pixel, alpha in the high byte), `stride` bytes apart. Valid until the next
  // drawing call or the context's end.
  struct PixelRows {
    const unsigned char* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    const unsigned char* row(int y) const { return data + static_cast<std::ptrdiff_t>(y) * stride; }
  };
  PixelRows pixelRows() const;

  // A copy of what is drawn so far, as an image at the context's scale.
  ImagePtr image() const;
  std::optional<std::string> pngBytes() const;
  bool writePng(const std::filesystem::path& path, unsigned mode = 0600) const;

  void drawLinearGradient(const std::vector<GradientStop>& stops, Point start,
                          Point end) override;
  void drawImage(const Image& image, const Rect& rect,
                 BlendMode mode = BlendMode::Normal) override;
  using Context::drawImage;
  void drawTiledImage(const Image& image, const Rect& rect) override;

 protected:
  void doFill(const Path& devicePath, FillRule rule) override;
  void doStroke(const Path& devicePath) override;
  void doClip(const Path& devicePath, FillRule rule) override;
  void doClear(const Path& devicePath) override;
  void doText(std::string_view text, const Rect& rect, const Font& font,
              const TextOptions& options, bool singleLine) override;
  void doSave() override;
  void doRestore() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Size size_;
  double scale_;
};

}  // namespace gfx
