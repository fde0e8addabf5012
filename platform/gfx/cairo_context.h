// A drawing context that paints into a bitmap of a size in points at a scale (Cairo).
#pragma once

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

  // A copy of what is drawn so far, as an image at the context's scale.
  ImagePtr image() const;
  std::optional<std::string> pngBytes() const;
  bool writePng(const std::filesystem::path& path) const;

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
