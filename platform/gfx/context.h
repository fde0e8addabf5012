// The drawing context views draw with: graphics state, paths, fills and strokes, gradients,
// clipping, images and text. CairoContext paints pixels; RecordingContext lists operations.
#pragma once

#include <string_view>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/image.h"
#include "platform/gfx/path.h"
#include "platform/gfx/text_attributes.h"

namespace gfx {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

enum class BlendMode {
  Normal,
  Multiply,
  Screen,
  Overlay,
  Darken,
  Lighten,
  ColorDodge,
  ColorBurn,
  SoftLight,
  HardLight,
  Difference,
  Exclusion,
  Hue,
  Saturation,
  Color,
  Luminosity,
  Clear,
  Copy,
};

struct GradientStop {
  double location = 0;  // 0 to 1 along the gradient
  Color color;
  bool operator==(const GradientStop&) const = default;
};

struct LineDash {
  double phase = 0;
  std::vector<double> lengths;  // empty: solid
  bool operator==(const LineDash&) const = default;
};

// How text goes into a rect.
struct TextOptions {
  LineBreakMode lineBreak = LineBreakMode::WordWrap;
  TextAlignment alignment = TextAlignment::Left;
  // Above 0: a single line shrinks down to this font size before it is truncated.
  double minimumFontSize = 0;
  // Attribute runs over the text's bytes (colours, underline); text outside them is drawn
  // in the fill colour.
  TextRuns runs = {};
  bool operator==(const TextOptions&) const = default;
};

// The state save() keeps and restore() brings back (the clip is kept too).
struct GraphicsState {
  AffineTransform transform;  // user space to device space
  Color fillColor = Color::black();
  Color strokeColor = Color::black();
  double lineWidth = 1;
  LineCap lineCap = LineCap::Butt;
  LineJoin lineJoin = LineJoin::Miter;
  double miterLimit = 10;
  LineDash dash;
  double alpha = 1;
  bool antialias = true;
  BlendMode blendMode = BlendMode::Normal;
  bool operator==(const GraphicsState&) const = default;
};

class Context {
 public:
  virtual ~Context();

  // ---- graphics state ----
  virtual void save();
  virtual void restore();
  void translate(double dx, double dy);
  void scale(double sx, double sy);
  void rotate(double angle);  // positive turns clockwise on screen
  void concat(const AffineTransform& t);
  const AffineTransform& transform() const { return state_.transform; }
  void setFillColor(const Color& c) { state_.fillColor = c; }
  void setStrokeColor(const Color& c) { state_.strokeColor = c; }
  void setLineWidth(double w) { state_.lineWidth = w; }
  void setLineCap(LineCap cap) { state_.lineCap = cap; }
  void setLineJoin(LineJoin join) { state_.lineJoin = join; }
  void setMiterLimit(double limit) { state_.miterLimit = limit; }
  void setLineDash(double phase, std::vector<double> lengths);
  void setAlpha(double alpha) { state_.alpha = alpha; }
  void setAntialias(bool on) { state_.antialias = on; }
  void setBlendMode(BlendMode mode) { state_.blendMode = mode; }
  const GraphicsState& state() const { return state_; }

  // ---- the current path (device coordinates): points are taken through the transform in force when they are
  // added (as the platform does); fill, stroke and clip consume the path ----
  void beginPath() { path_.clear(); }
  void moveTo(Point p);
  void lineTo(Point p);
  void curveTo(Point c1, Point c2, Point end);
  void quadCurveTo(Point c, Point end);
  // See Path::arc: clockwise on screen when clockwise is true.
  void arc(Point center, double radius, double start, double end, bool clockwise);
  void arcToPoint(Point p1, Point p2, double radius);
  void closePath() { path_.close(); }
  void addRect(const Rect& r);
  void addRoundedRect(const Rect& r, double radius);
  void addEllipse(const Rect& r);
  void addLines(const std::vector<Point>& points);
  void addPath(const Path& p);
  const Path& currentPath() const { return path_; }

  void fillPath(FillRule rule = FillRule::Winding);
  void strokePath();
  // Fills, then strokes, the same path.
  void drawPath(FillRule rule = FillRule::Winding);
  // Intersects the clip with the current path.
  void clip(FillRule rule = FillRule::Winding);

  // ---- shortcuts (they leave the current path alone) ----
  void fillRect(const Rect& r);
  void strokeRect(const Rect& r);
  // Makes the rect transparent.
  void clearRect(const Rect& r);
  void fillEllipse(const Rect& r);
  void strokeEllipse(const Rect& r);
  void strokeLine(Point from, Point to);
  // Pairs of points, one stroke per pair.
  void strokeLineSegments(const std::vector<Point>& points);
  void clipToRect(const Rect& r);

  // ---- gradients, images, text ----
  // Paints a linear gradient from start to end over the clip area, extended past both ends.
  virtual void drawLinearGradient(const std::vector<GradientStop>& stops, Point start,
                                  Point end) = 0;
  // The image scaled into the rect (caps of a stretchable image kept), with a blend mode.
  virtual void drawImage(const Image& image, const Rect& rect,
                         BlendMode mode = BlendMode::Normal) = 0;
  // The image at its own size with its top-left at the point.
  void drawImage(const Image& image, Point at, BlendMode mode = BlendMode::Normal);
  // The image repeated from the rect's origin over the rect.
  virtual void drawTiledImage(const Image& image, const Rect& rect) = 0;

  // One line (explicit line breaks start new lines) with its top-left at the point, in the
  // fill colour. Returns the size drawn, as FontMetrics::current() measures it.
  Size drawText(std::string_view text, Point at, const Font& font);
  // A single line within width from the point, truncated or clipped as the mode says, shrunk
  // first when options.minimumFontSize is set. Returns the size drawn.
  Size drawText(std::string_view text, Point at, double width, const Font& font,
                const TextOptions& options);
  // Text in a rect: wrapped in its width, lines aligned, lines below its height dropped (the
  // last kept one truncated for the truncating modes, clipped for Clip). Returns the size
  // the text takes.
  Size drawText(std::string_view text, const Rect& rect, const Font& font,
                const TextOptions& options = {});

 protected:
  // What an implementation renders. Paths arrive in device coordinates; rects and points of
  // text, images and gradients in user coordinates, with state_.transform in force.
  virtual void doFill(const Path& devicePath, FillRule rule) = 0;
  // Stroke widths and dashes are in user space.
  virtual void doStroke(const Path& devicePath) = 0;
  virtual void doClip(const Path& devicePath, FillRule rule) = 0;
  virtual void doClear(const Path& devicePath) = 0;
  // Text from the rect's top-left, wrapped in its width and cut to its height (a size of 0
  // or less: no limit); singleLine keeps it to one line (explicit breaks aside).
  virtual void doText(std::string_view text, const Rect& rect, const Font& font,
                      const TextOptions& options, bool singleLine) = 0;
  virtual void doSave() = 0;
  virtual void doRestore() = 0;

  GraphicsState state_;
  Path path_;

 private:
  std::vector<GraphicsState> saved_;
};

}  // namespace gfx
