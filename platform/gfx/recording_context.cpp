/*
 * Turns drawing calls into a list of DrawOp records instead of pixels. The drawing hooks and
 * overrides go through add(), which appends a record holding a copy of the current graphics state,
 * and then fill in the fields their kind of operation uses. Saves, restores and clips are listed
 * too, so the list keeps the order of the calls. The queries copy matching records or texts out in
 * that same order.
 */
#include "platform/gfx/recording_context.h"

namespace gfx {

std::vector<Point> DrawOp::points() const {
  std::vector<Point> out;
  for (const Path::Element& e : path.elements()) {
    // A curve gives only its end point p3: its control points need not lie on the path.
    if (e.kind == Path::Kind::Move || e.kind == Path::Kind::Line) out.push_back(e.p1);
    if (e.kind == Path::Kind::Curve) out.push_back(e.p3);
  }
  return out;
}

std::vector<DrawOp> RecordingContext::ops(DrawOp::Kind kind) const {
  std::vector<DrawOp> out;
  for (const DrawOp& op : ops_) {
    if (op.kind == kind) out.push_back(op);
  }
  return out;
}

std::vector<std::string> RecordingContext::texts() const {
  std::vector<std::string> out;
  for (const DrawOp& op : ops_) {
    if (op.kind == DrawOp::Kind::Text) out.push_back(op.text);
  }
  return out;
}

// The reference points into ops_ and holds only until the next add(), which may move the elements.
// The state is copied, so later changes to the context leave the record as it was.
DrawOp& RecordingContext::add(DrawOp::Kind kind) {
  DrawOp& op = ops_.emplace_back();
  op.kind = kind;
  op.state = state_;
  return op;
}

void RecordingContext::doFill(const Path& devicePath, FillRule rule) {
  DrawOp& op = add(DrawOp::Kind::Fill);
  op.path = devicePath;
  op.rule = rule;
  op.bounds = devicePath.boundingBox();
}

void RecordingContext::doStroke(const Path& devicePath) {
  DrawOp& op = add(DrawOp::Kind::Stroke);
  op.path = devicePath;
  // The path's own box: the line width, kept in op.state, does not widen it.
  op.bounds = devicePath.boundingBox();
}

void RecordingContext::doClip(const Path& devicePath, FillRule rule) {
  DrawOp& op = add(DrawOp::Kind::Clip);
  op.path = devicePath;
  op.rule = rule;
  op.bounds = devicePath.boundingBox();
}

void RecordingContext::doClear(const Path& devicePath) {
  DrawOp& op = add(DrawOp::Kind::Clear);
  op.path = devicePath;
  op.bounds = devicePath.boundingBox();
}

void RecordingContext::doSave() { add(DrawOp::Kind::Save); }

void RecordingContext::doRestore() { add(DrawOp::Kind::Restore); }

void RecordingContext::drawLinearGradient(const std::vector<GradientStop>& stops, Point start,
                                          Point end) {
  DrawOp& op = add(DrawOp::Kind::Gradient);
  op.stops = stops;
  op.start = start;
  op.end = end;
}

void RecordingContext::drawImage(const Image& image, const Rect& rect, BlendMode mode) {
  DrawOp& op = add(DrawOp::Kind::Image);
  op.rect = rect;
  // Standardized only for the bounds; op.rect keeps the rect just as the caller gave it.
  op.bounds = state_.transform.apply(rect.standardized());
  op.imagePixels = image.pixels();
  op.imageSize = image.size();
  op.imageCaps = image.capInsets();
  // Normal counts as "not given" here, so the state's blend mode then applies.
  op.blend = mode != BlendMode::Normal ? mode : state_.blendMode;
}

void RecordingContext::drawTiledImage(const Image& image, const Rect& rect) {
  DrawOp& op = add(DrawOp::Kind::TiledImage);
  op.rect = rect;
  op.bounds = state_.transform.apply(rect.standardized());
  op.imagePixels = image.pixels();
  op.imageSize = image.size();
  op.blend = state_.blendMode;
}

void RecordingContext::doText(std::string_view text, const Rect& rect, const Font& font,
                              const TextOptions& options, bool singleLine) {
  DrawOp& op = add(DrawOp::Kind::Text);
  op.text = std::string(text);
  op.rect = rect;
  op.font = font;
  op.textOptions = options;
  op.singleLine = singleLine;
  // The area the text takes, as the current metrics measure it.
  const FontMetrics& metrics = FontMetrics::current();
  Size used = singleLine ? metrics.measure(text, font)
                         : metrics.measureIn(text, font, rect.size, options.lineBreak);
  // A line measured 120 wide in a rect 80 wide gets bounds 80 wide; a rect of zero width sets no
  // limit.
  if (singleLine && rect.width() > 0) used.width = std::min(used.width, rect.width());
  op.bounds = state_.transform.apply(Rect(rect.origin, used));
  op.blend = state_.blendMode;
}

}  // namespace gfx
