// A drawing context that lists what is drawn, with geometry and state, so tests can assert
// drawing by geometry instead of by pixels.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/context.h"

namespace gfx {

struct DrawOp {
  enum class Kind { Fill, Stroke, Clip, Clear, Gradient, Image, TiledImage, Text, Save, Restore };
  Kind kind = Kind::Fill;
  // The state in force: colours, line width, dash, alpha, anti-aliasing, blend, transform.
  GraphicsState state;
  // Fill, Stroke, Clip, Clear: the path in device coordinates.
  Path path;
  FillRule rule = FillRule::Winding;
  // Device-coordinate bounds: of the path, the image or text rect (for Gradient: empty).
  Rect bounds = Rect::null();
  // Image, TiledImage, Text: the rect as given (user coordinates).
  Rect rect = Rect::null();
  // Gradient: stops and end points (user coordinates).
  std::vector<GradientStop> stops;
  Point start, end;
  // Image, TiledImage: the image's bitmap (identity), size in points and caps; blend used.
  std::shared_ptr<const void> imagePixels;
  Size imageSize;
  EdgeInsets imageCaps;
  BlendMode blend = BlendMode::Normal;
  // Text: the text, font (after any shrinking), options, one line or a rect.
  std::string text;
  Font font;
  TextOptions textOptions;
  bool singleLine = false;

  // The colour the operation paints with: stroke colour for Stroke, else the fill colour.
  const Color& color() const {
    return kind == Kind::Stroke ? state.strokeColor : state.fillColor;
  }
  // The on-curve points of the path (move and line targets, curve ends), in order.
  std::vector<Point> points() const;
};

class RecordingContext : public Context {
 public:
  const std::vector<DrawOp>& ops() const { return ops_; }
  std::vector<DrawOp> ops(DrawOp::Kind kind) const;
  // The texts drawn, in order.
  std::vector<std::string> texts() const;
  void clear() { ops_.clear(); }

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
  DrawOp& add(DrawOp::Kind kind);
  std::vector<DrawOp> ops_;
};

}  // namespace gfx
