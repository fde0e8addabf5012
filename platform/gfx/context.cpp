/*
 * Keeps the graphics state and the current path, and hands finished shapes to the do... hooks that
 * a derived class implements. Points enter the path already in device space, so a later change of
 * transform does not move them. Filling, stroking or clipping the current path empties it, while
 * the rect, ellipse and line shortcuts build a path of their own and leave it alone. Text goes to
 * doText in user coordinates, and the size returned comes from the font metrics.
 */
#include "platform/gfx/context.h"

#include <algorithm>

namespace gfx {

Context::~Context() = default;

void Context::save() {
  // Only state_ is stacked. The current path is not part of it, so points added between save and
  // restore stay in the path.
  saved_.push_back(state_);
  doSave();
}

void Context::restore() {
  // An unmatched restore returns before doRestore, so the hook runs at most once for each save
  // made here.
  if (saved_.empty()) return;
  state_ = saved_.back();
  saved_.pop_back();
  doRestore();
}

void Context::translate(double dx, double dy) {
  state_.transform = state_.transform.translated(dx, dy);
}

void Context::scale(double sx, double sy) { state_.transform = state_.transform.scaled(sx, sy); }

void Context::rotate(double angle) { state_.transform = state_.transform.rotated(angle); }

// The new transform is the receiver and the one in force the argument. Affine transforms do not
// commute, so swapping them would change where things are drawn.
void Context::concat(const AffineTransform& t) { state_.transform = t.concat(state_.transform); }

void Context::setLineDash(double phase, std::vector<double> lengths) {
  state_.dash = LineDash{phase, std::move(lengths)};
}

// Builds a piece of path in user space (continuing from the current point) and adds it in
// device space.
template <class Build>
static void extendPath(Path& devicePath, const AffineTransform& transform, Build&& build) {
  // The pieces are built in user space but the path holds device points, so the current point is
  // first taken back through the inverse. Under a plain scale of 2, a device point (20, 10) seeds
  // the piece at (10, 5) and maps forward to (20, 10) again. This holds even if the transform
  // changed since that point was added.
  Path piece;
  std::size_t seeded = 0;
  if (auto current = devicePath.currentPoint()) {
    piece.moveTo(transform.inverted().apply(*current));
    // The seeding moveTo repeats a point devicePath already has, so append is told how many such
    // elements lead the piece.
    seeded = 1;
  }
  build(piece);
  devicePath.append(piece.transformed(transform), seeded);
}

void Context::moveTo(Point p) { path_.moveTo(state_.transform.apply(p)); }

void Context::lineTo(Point p) { path_.lineTo(state_.transform.apply(p)); }

void Context::curveTo(Point c1, Point c2, Point end) {
  // An affine map of a cubic curve is the curve of its mapped control points, so no user-space
  // piece is needed here.
  const AffineTransform& t = state_.transform;
  path_.curveTo(t.apply(c1), t.apply(c2), t.apply(end));
}

void Context::quadCurveTo(Point c, Point end) {
  extendPath(path_, state_.transform, [&](Path& p) { p.quadCurveTo(c, end); });
}

void Context::arc(Point center, double radius, double start, double end, bool clockwise) {
  extendPath(path_, state_.transform,
             [&](Path& p) { p.arc(center, radius, start, end, clockwise); });
}

void Context::arcToPoint(Point p1, Point p2, double radius) {
  extendPath(path_, state_.transform, [&](Path& p) { p.arcToPoint(p1, p2, radius); });
}

void Context::addRect(const Rect& r) {
  extendPath(path_, state_.transform, [&](Path& p) { p.addRect(r); });
}

void Context::addRoundedRect(const Rect& r, double radius) {
  extendPath(path_, state_.transform, [&](Path& p) { p.addRoundedRect(r, radius); });
}

void Context::addEllipse(const Rect& r) {
  extendPath(path_, state_.transform, [&](Path& p) { p.addEllipse(r); });
}

void Context::addLines(const std::vector<Point>& points) {
  extendPath(path_, state_.transform, [&](Path& p) { p.addLines(points); });
}

void Context::addPath(const Path& other) {
  extendPath(path_, state_.transform, [&](Path& p) { p.append(other); });
}

void Context::fillPath(FillRule rule) {
  if (!path_.isEmpty()) doFill(path_, rule);
  path_.clear();
}

void Context::strokePath() {
  if (!path_.isEmpty()) doStroke(path_);
  path_.clear();
}

void Context::drawPath(FillRule rule) {
  if (!path_.isEmpty()) {
    // The fill goes first so that the stroke, which straddles the outline, is not half covered by
    // it.
    doFill(path_, rule);
    doStroke(path_);
  }
  path_.clear();
}

void Context::clip(FillRule rule) {
  // An empty path still reaches doClip, unlike fillPath and strokePath, which skip their hooks.
  doClip(path_, rule);
  path_.clear();
}

namespace {

// Starts from a fresh path instead of path_, which is what lets the shortcuts run in the middle of
// building a current path.
Path userShape(const AffineTransform& t, auto&& build) {
  Path p;
  build(p);
  return p.transformed(t);
}

}  // namespace

void Context::fillRect(const Rect& r) {
  doFill(userShape(state_.transform, [&](Path& p) { p.addRect(r); }), FillRule::Winding);
}

void Context::strokeRect(const Rect& r) {
  doStroke(userShape(state_.transform, [&](Path& p) { p.addRect(r); }));
}

void Context::clearRect(const Rect& r) {
  doClear(userShape(state_.transform, [&](Path& p) { p.addRect(r); }));
}

void Context::fillEllipse(const Rect& r) {
  doFill(userShape(state_.transform, [&](Path& p) { p.addEllipse(r); }), FillRule::Winding);
}

void Context::strokeEllipse(const Rect& r) {
  doStroke(userShape(state_.transform, [&](Path& p) { p.addEllipse(r); }));
}

void Context::strokeLine(Point from, Point to) {
  doStroke(userShape(state_.transform, [&](Path& p) {
    p.moveTo(from);
    p.lineTo(to);
  }));
}

void Context::strokeLineSegments(const std::vector<Point>& points) {
  // Testing i + 1 drops an unpaired last point and copes with an empty list, where size() - 1
  // would wrap around. Five points give two strokes.
  for (std::size_t i = 0; i + 1 < points.size(); i += 2) strokeLine(points[i], points[i + 1]);
}

void Context::clipToRect(const Rect& r) {
  doClip(userShape(state_.transform, [&](Path& p) { p.addRect(r); }), FillRule::Winding);
}

void Context::drawImage(const Image& image, Point at, BlendMode mode) {
  drawImage(image, Rect(at, image.size()), mode);
}

Size Context::drawText(std::string_view text, Point at, const Font& font) {
  if (text.empty()) return {};
  doText(text, Rect(at, Size{0, 0}), font, TextOptions{LineBreakMode::Clip}, true);
  return FontMetrics::current().measure(text, font);
}

Size Context::drawText(std::string_view text, Point at, double width, const Font& font,
                       const TextOptions& options) {
  if (text.empty()) return {};
  const FontMetrics& metrics = FontMetrics::current();
  Font used = font;
  if (options.minimumFontSize > 0) {
    // The shrunk font is used for both drawing and measuring below, so the returned size matches
    // the text as drawn.
    used.size = metrics.fittingFontSize(text, font, width, options.minimumFontSize);
  }
  doText(text, Rect(at, Size{width, 0}), used, options, true);
  Size full = metrics.measure(text, used);
  // A width of 0 or less means no limit, so the cap is skipped then. Text measuring 120 in a width
  // of 100 returns 100.
  return {width > 0 ? std::min(full.width, width) : full.width, full.height};
}

Size Context::drawText(std::string_view text, const Rect& rect, const Font& font,
                       const TextOptions& options) {
  if (text.empty()) return {};
  const FontMetrics& metrics = FontMetrics::current();
  Font used = font;
  if (options.minimumFontSize > 0) {
    used.size = metrics.fittingFontSize(text, font, rect.width(), options.minimumFontSize);
  }
  // Passing false allows wrapping, so the result is measured with measureIn against the whole rect
  // and not as a single line.
  doText(text, rect, used, options, false);
  return metrics.measureIn(text, used, rect.size, options.lineBreak);
}

}  // namespace gfx
