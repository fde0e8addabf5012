/*
 * Draws shapes, gradients, images and text into an in-memory ARGB32 surface through Cairo. Paths
 * arrive in points with the user transform already applied, so they are added under the base
 * matrix; colours, line widths, gradients, images and text are then set up under the user matrix.
 * Painting goes through composite(), which puts alpha, blend mode and anti-aliasing in force and
 * resets the matrix, while clips and clearing go to Cairo directly. Drawing settings are read from
 * state_ at each step, but the clip lives in the Cairo context, so doSave and doRestore must stay
 * paired around it. Text layouts come from a per-thread cache keyed by everything that shapes
 * them.
 */
#include "platform/gfx/cairo_context.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gfx/drawing_libraries.h"
#include "platform/gfx/image_pixels.h"
#include "platform/gfx/pango_text.h"
#include "platform/sys/thread_owned.h"

namespace gfx {

namespace {

cairo_operator_t toOperator(BlendMode mode) {
  switch (mode) {
    case BlendMode::Normal: return CAIRO_OPERATOR_OVER;
    case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
    case BlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::ColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::ColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::SoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case BlendMode::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::Difference: return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::Exclusion: return CAIRO_OPERATOR_EXCLUSION;
    case BlendMode::Hue: return CAIRO_OPERATOR_HSL_HUE;
    case BlendMode::Saturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case BlendMode::Color: return CAIRO_OPERATOR_HSL_COLOR;
    case BlendMode::Luminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
  }
  // Reached only by a mode the switch does not list, which is then drawn like Normal.
  return CAIRO_OPERATOR_OVER;
}

// The six numbers keep their order: x' = a*x + c*y + tx and y' = b*x + d*y + ty, so b and c must
// not be swapped.
cairo_matrix_t toMatrix(const AffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  return m;
}

// Adds to the path already in cr and converts each point by the matrix in force at that moment.
// Callers therefore start a new path and set the matrix first; changing the matrix afterwards does
// not move the points.
void appendPath(cairo_t* cr, const Path& path) {
  for (const Path::Element& e : path.elements()) {
    switch (e.kind) {
      case Path::Kind::Move: cairo_move_to(cr, e.p1.x, e.p1.y); break;
      case Path::Kind::Line: cairo_line_to(cr, e.p1.x, e.p1.y); break;
      case Path::Kind::Curve:
        cairo_curve_to(cr, e.p1.x, e.p1.y, e.p2.x, e.p2.y, e.p3.x, e.p3.y);
        break;
      case Path::Kind::Close: cairo_close_path(cr); break;
    }
  }
}

// The caller owns the returned pattern. cairo_set_source takes its own reference, so it can be
// destroyed right after being set. Until a caller sets a matrix, one user unit covers one image
// pixel.
cairo_pattern_t* imagePattern(const Image& image, cairo_extend_t extend) {
  cairo_pattern_t* p = cairo_pattern_create_for_surface(image.pixels()->surface());
  cairo_pattern_set_extend(p, extend);
  cairo_pattern_set_filter(p, CAIRO_FILTER_GOOD);
  return p;
}

// Modes that wrap or clip give no ellipsis here; layOut handles them by wrapping at the width or
// by clipToWidth.
PangoEllipsizeMode ellipsizeFor(LineBreakMode mode) {
  switch (mode) {
    case LineBreakMode::TruncatingHead: return PANGO_ELLIPSIZE_START;
    case LineBreakMode::TruncatingMiddle: return PANGO_ELLIPSIZE_MIDDLE;
    case LineBreakMode::TruncatingTail: return PANGO_ELLIPSIZE_END;
    default: return PANGO_ELLIPSIZE_NONE;
  }
}

// Texts laid out for drawing, kept per thread between drawings and contexts: a text drawn
// again in the same font, box, options and scale is shaped once, not on every frame. Each
// scale (the linear part of the device matrix) has its own Pango context, set up once from
// the Cairo context it is first used with, so its layouts never need laying out again.
class CairoTextLayouts {
public:
  // Distances are in user units from the top left of the box. doText adds the rectangle's origin,
  // so one layout serves the same text at any position.
  struct Laid {
    pango::Layout layout;
    double keptHeight = 0;  // the lines that fit in the height (always the first)
    double dx = 0;          // where a single line without a set width starts
    // Set when the text may run past the box and has to be cut at its sides, not ellipsized.
    bool clipToWidth = false;
  };

  // Each thread has its own instance, which is why the key buffer and the maps are changed without
  // a lock.
  static CairoTextLayouts& ofThread() { return sys::threadOwned<CairoTextLayouts>(); }

  // The layout of a text for the Cairo context's current matrix.
  const Laid& get(cairo_t* cr, std::string_view text, Size box, const Font& font,
                  const TextOptions& options, bool singleLine) {
    // Only the linear part of the matrix goes into the key, so moved or scrolled text still finds
    // its layout. The returned reference must be used before the next call, which may empty laid_
    // or overwrite oneOff_.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    key_.clear();
    // Whether a line is ellipsized follows the metrics in force (tests switch them).
    const FontMetrics* metrics = &FontMetrics::current();
    key_.append(reinterpret_cast<const char*>(&metrics), sizeof metrics);
    appendKey(m.xx);
    appendKey(m.yx);
    appendKey(m.xy);
    appendKey(m.yy);
    appendKey(box.width);
    appendKey(box.height);
    appendKey(font.size);
    // Bit 0 is bold and bit 1 is single line, so a bold single line adds the byte 3.
    key_ += static_cast<char>((font.bold ? 1 : 0) | (singleLine ? 2 : 0));
    key_ += static_cast<char>(options.lineBreak);
    key_ += static_cast<char>(options.alignment);
    key_ += font.family;
    // The terminator separates the two parts of varying length: without it, family "A" with text
    // "Bc" and family "AB" with text "c" would share a key. The parts before have fixed sizes and
    // need none.
    key_ += '\0';
    key_ += text;
    // Attributed texts (rare) are laid out afresh each time rather than keyed by their runs.
    if (!options.runs.empty()) {
      // The key says nothing of the runs, so this layout must stay out of laid_, where it would be
      // returned for the same text without runs.
      oneOff_ = layOut(contextFor(cr, m), text, box, font, options, singleLine);
      return oneOff_;
    }
    if (auto found = laid_.find(key_); found != laid_.end()) return found->second;
    // The cache is emptied as a whole when full; no record of use is kept, and the texts still
    // being drawn are laid out again on their next drawing.
    if (laid_.size() >= kMaxLayouts) laid_.clear();
    // Laid out before the insertion because contextFor may empty laid_. An unordered_map keeps
    // references to its elements valid when it grows, so the one returned holds until the map is
    // cleared.
    Laid made = layOut(contextFor(cr, m), text, box, font, options, singleLine);
    return laid_.emplace(key_, std::move(made)).first->second;
  }

private:
  struct Scale {
    double xx, yx, xy, yy;
    pango::Context context;
  };
  static constexpr std::size_t kMaxLayouts = 2048;
  static constexpr std::size_t kMaxScales = 8;

  // Compares doubles by their bytes. 0.0 and -0.0 thus make different keys, which costs a second
  // layout but cannot return a wrong one.
  void appendKey(double v) { key_.append(reinterpret_cast<const char*>(&v), sizeof v); }

  // Finds the context by exact comparison of the four linear terms, or makes one. The pointer
  // returned stays owned by scales_.
  PangoContext* contextFor(cairo_t* cr, const cairo_matrix_t& m) {
    for (const Scale& s : scales_) {
      if (s.xx == m.xx && s.yx == m.yx && s.xy == m.xy && s.yy == m.yy) return s.context.get();
    }
    if (scales_.size() >= kMaxScales) {
      // Layouts and contexts are dropped together, so every layout in laid_ belongs to a context
      // still listed in scales_.
      laid_.clear();
      scales_.clear();
    }
    pango::Context context(pango_font_map_create_context(pango_cairo_font_map_get_default()));
    pango::configure(context.get());
    // Takes over the matrix and the target's font settings from cr. This has to happen before any
    // layout is made from the context, since a later change would make existing layouts out of
    // date.
    pango_cairo_update_context(cr, context.get());
    scales_.push_back(Scale{m.xx, m.yx, m.xy, m.yy, std::move(context)});
    return scales_.back().context.get();
  }

  static Laid layOut(PangoContext* context, std::string_view text, Size box, const Font& font,
                     const TextOptions& options, bool singleLine) {
    // The order matters: text and attributes first, then width and ellipsis, then the measuring of
    // the lines that result, and last the alignment, which depends on whether a width was set.
    Laid out;
    out.layout.reset(pango_layout_new(context));
    PangoLayout* layout = out.layout.get();
    std::string storage;
    text = pango::validText(text, storage);
    pango::Description d = pango::describe(font);
    pango_layout_set_font_description(layout, d.get());
    // Pango copies the text, so a repaired version in storage need not outlive this call.
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    // Runs name bytes of the text as given: a text that had to be repaired loses them.
    PangoAttrList* attributes = storage.empty() ? pango::attributesOf(options.runs, text.size()) : nullptr;
    pango_layout_set_attributes(layout, attributes);
    // The layout holds its own reference to the list, so the one obtained here is given back.
    if (attributes) pango_attr_list_unref(attributes);
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);

    const double width = box.width;
    const double height = box.height;
    PangoEllipsizeMode ellipsize = ellipsizeFor(options.lineBreak);
    // A width of zero or less means unbounded: no wrapping, ellipsis, side clipping or alignment
    // takes place.
    if (width > 0) {
      if (singleLine) {
        if (ellipsize == PANGO_ELLIPSIZE_NONE) {
          // No width is set on the layout here, so wrapping modes do not wrap a single line; it is
          // cut at the box's side, as in Clip mode.
          out.clipToWidth = true;
        } else if (FontMetrics::current().measure(text, font).width > width) {
          pango_layout_set_width(layout, pango::toPango(width));
          pango_layout_set_ellipsize(layout, ellipsize);
        }
        // A line the metrics find fitting is drawn whole: hinting at the device's scale may
        // make it a little wider than measured, and the layout that placed it counted on
        // every character.
      } else {
        pango_layout_set_width(layout, pango::toPango(width));
        pango::setWrap(layout, options.lineBreak);
        // Without a height limit Pango would ellipsize the first line of each paragraph, so a box
        // without a height gets plain wrapped text instead.
        if (ellipsize != PANGO_ELLIPSIZE_NONE && height > 0) {
          pango_layout_set_ellipsize(layout, ellipsize);
          // A height below one line still keeps the first line.
          pango_layout_set_height(layout, std::max(1, pango::toPango(height)));
        }
        out.clipToWidth = options.lineBreak == LineBreakMode::Clip;
      }
    }

    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    bool first = true;
    do {
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(iter, nullptr, &logical);
      double bottom = pango::toPoints(logical.y + logical.height);
      if (!first && height > 0 && bottom > height + 1e-9) break;
      out.keptHeight = bottom;
      first = false;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);

    // Line alignment: Pango aligns within a set width; a single line without one is placed here.
    if (width > 0) {
      if (pango_layout_get_width(layout) > 0) {
        pango_layout_set_alignment(layout, options.alignment == TextAlignment::Center ? PANGO_ALIGN_CENTER
                                           : options.alignment == TextAlignment::Right
                                               ? PANGO_ALIGN_RIGHT
                                               : PANGO_ALIGN_LEFT);
      } else {
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        double free = width - pango::toPoints(logical.width);
        if (free > 0 && options.alignment == TextAlignment::Center) out.dx = free / 2;
        if (free > 0 && options.alignment == TextAlignment::Right) out.dx = free;
      }
    }
    return out;
  }

  // Kept as a member so that its memory is reused from one lookup to the next.
  std::string key_;
  std::unordered_map<std::string, Laid> laid_;
  Laid oneOff_;
  std::vector<Scale> scales_;
};

}  // namespace

struct CairoContext::Impl {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  // Each drawing step starts from this matrix and returns to it; the user transform is never left
  // in cr between steps.
  cairo_matrix_t base;  // points to pixels

  ~Impl() {
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
  }
};

// A scale of zero or less is taken as 1.
CairoContext::CairoContext(Size points, double scale)
    : impl_(std::make_unique<Impl>()), size_(points), scale_(scale > 0 ? scale : 1) {
  // Part pixels round up, so 10.2 points at scale 1 give 11 pixels. The tolerance absorbs
  // floating-point excess: 100 points at scale 1.1 come to 110.00000000000001 and must give 110,
  // not 111. An empty size still gives one pixel, so there is always a surface to draw on.
  int w = std::max(1, static_cast<int>(std::ceil(points.width * scale_ - 1e-9)));
  int h = std::max(1, static_cast<int>(std::ceil(points.height * scale_ - 1e-9)));
  impl_->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  impl_->cr = cairo_create(impl_->surface);
  cairo_matrix_init_scale(&impl_->base, scale_, scale_);
  cairo_set_matrix(impl_->cr, &impl_->base);
}

CairoContext::~CairoContext() = default;

// Gives a view of the live surface, not a copy: the data belongs to the context and changes with
// later drawing. The flush completes pending drawing before the memory is read directly. Rows are
// stride bytes apart, which may differ from the width times four.
CairoContext::PixelRows CairoContext::pixelRows() const {
  cairo_surface_flush(impl_->surface);
  PixelRows rows;
  rows.data = cairo_image_surface_get_data(impl_->surface);
  rows.width = cairo_image_surface_get_width(impl_->surface);
  rows.height = cairo_image_surface_get_height(impl_->surface);
  rows.stride = cairo_image_surface_get_stride(impl_->surface);
  return rows;
}

// Returns a snapshot that later drawing does not touch. The SOURCE operator replaces the copy's
// pixels, alpha included, instead of blending onto them.
ImagePtr CairoContext::image() const {
  cairo_surface_flush(impl_->surface);
  int w = cairo_image_surface_get_width(impl_->surface);
  int h = cairo_image_surface_get_height(impl_->surface);
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(copy);
  cairo_set_source_surface(cr, impl_->surface, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  return std::make_shared<Image>(std::make_shared<Image::Pixels>(copy), scale_);
}

// Encodes a snapshot, so each call copies the whole surface first, as does writePng.
std::optional<std::string> CairoContext::pngBytes() const { return image()->pngBytes(); }

bool CairoContext::writePng(const std::filesystem::path& path, unsigned mode) const {
  return image()->writePng(path, mode);
}

// Runs a drawing step with the context alpha, blend mode and anti-aliasing in force. With an
// alpha below 1 the step draws into a group that is then painted with that alpha, unless
// the caller folded the alpha into its plain-colour source (groupAlpha 1).
template <class Draw>
static void composite(cairo_t* cr, const cairo_matrix_t& base, const GraphicsState& state,
                      BlendMode mode, Draw&& draw, double groupAlpha) {
  // Set before the group is pushed, because the group inherits the state in force and the drawing
  // inside it needs the same setting.
  cairo_set_antialias(cr, state.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  bool group = groupAlpha < 1;
  if (group) {
    if (groupAlpha <= 0) return;
    cairo_push_group(cr);
  }
  // Inside a group the step draws normally; the blend mode meets the backdrop once, when the
  // finished group is painted. Applying it in both places would blend twice.
  cairo_set_operator(cr, group ? CAIRO_OPERATOR_OVER : toOperator(mode));
  // The step has to balance its own saves and restores, or the group would be popped in the wrong
  // state.
  draw();
  if (group) {
    cairo_pop_group_to_source(cr);
    cairo_set_matrix(cr, &base);
    cairo_set_operator(cr, toOperator(mode));
    cairo_paint_with_alpha(cr, groupAlpha);
  }
  // Removes the user transform the step set, so that it does not reach the next one.
  cairo_set_matrix(cr, &base);
}

template <class Draw>
static void composite(cairo_t* cr, const cairo_matrix_t& base, const GraphicsState& state,
                      BlendMode mode, Draw&& draw) {
  // For steps that cannot fold the alpha into one colour, such as gradients, images and text: a
  // context alpha below 1 goes through a group.
  composite(cr, base, state, mode, std::forward<Draw>(draw), state.alpha);
}

// One filled or stroked shape in a plain colour under the normal blend takes the context
// alpha into the colour's own: the shape is one coverage mask either way, so it looks as if
// drawn into a group painted at that alpha, without a group the size of the surface.
static bool foldsAlpha(const GraphicsState& state, const Color& c) {
  return state.alpha < 1 && !c.pattern && state.blendMode == BlendMode::Normal;
}

// Sets the source for a colour: components, or its pattern image tiled from the user origin.
// The user transform must be in force.
static void setColorSource(cairo_t* cr, const Color& c) {
  if (c.pattern) {
    cairo_pattern_t* p = imagePattern(*c.pattern, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t m;
    // A pattern matrix leads from user units to image pixels, so scaling by 2 makes an image of 40
    // pixels at scale 2 repeat every 20 units.
    cairo_matrix_init_scale(&m, c.pattern->scale(), c.pattern->scale());
    cairo_pattern_set_matrix(p, &m);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
  } else {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
  }
}

static cairo_matrix_t userMatrix(const cairo_matrix_t& base, const AffineTransform& t) {
  cairo_matrix_t user = toMatrix(t);
  cairo_matrix_t out;
  // Cairo applies the first factor first: user transform, then points to pixels. At scale 2 a
  // translation of 10 points thus moves by 20 pixels; the other order would move by 10.
  cairo_matrix_multiply(&out, &user, &base);
  return out;
}

void CairoContext::doFill(const Path& devicePath, FillRule rule) {
  cairo_t* cr = impl_->cr;
  const bool fold = foldsAlpha(state_, state_.fillColor);
  // With folding, composite is given a group alpha of 1 and its own test for an invisible step
  // does not apply, so it is made here.
  if (fold && state_.alpha <= 0) return;
  composite(cr, impl_->base, state_, state_.blendMode, [&] {
    cairo_new_path(cr);
    cairo_set_matrix(cr, &impl_->base);
    appendPath(cr, devicePath);
    cairo_matrix_t user = userMatrix(impl_->base, state_.transform);
    // The path is already fixed in place; the user matrix is set for the source, so that a pattern
    // image follows the user transform.
    cairo_set_matrix(cr, &user);
    // When folding, the alphas multiply: a colour alpha of 0.8 under a context alpha of 0.5 is
    // drawn at 0.4.
    setColorSource(cr, fold ? state_.fillColor.withAlpha(state_.fillColor.a * state_.alpha) : state_.fillColor);
    cairo_set_fill_rule(cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                       : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
  }, fold ? 1.0 : state_.alpha);
}

void CairoContext::doStroke(const Path& devicePath) {
  cairo_t* cr = impl_->cr;
  const bool fold = foldsAlpha(state_, state_.strokeColor);
  if (fold && state_.alpha <= 0) return;
  composite(cr, impl_->base, state_, state_.blendMode, [&] {
    cairo_new_path(cr);
    cairo_set_matrix(cr, &impl_->base);
    appendPath(cr, devicePath);
    cairo_matrix_t user = userMatrix(impl_->base, state_.transform);
    cairo_set_matrix(cr, &user);
    setColorSource(cr, fold ? state_.strokeColor.withAlpha(state_.strokeColor.a * state_.alpha) : state_.strokeColor);
    cairo_set_line_width(cr, state_.lineWidth);
    cairo_set_line_cap(cr, state_.lineCap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                           : state_.lineCap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                               : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, state_.lineJoin == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                            : state_.lineJoin == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                 : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, state_.miterLimit);
    const auto& lengths = state_.dash.lengths;
    // Cairo puts the context into an error state for a negative dash or for dashes that are all
    // zero, and would then draw nothing more. Such a list, or an empty one, gives a solid line;
    // {4, 0} is accepted.
    bool usable = !lengths.empty() &&
                  std::all_of(lengths.begin(), lengths.end(), [](double v) { return v >= 0; }) &&
                  std::any_of(lengths.begin(), lengths.end(), [](double v) { return v > 0; });
    // Set on every stroke, with a count of zero where there is no dash, so that the dashes of an
    // earlier stroke do not remain.
    cairo_set_dash(cr, usable ? lengths.data() : nullptr, usable ? static_cast<int>(lengths.size()) : 0,
                   state_.dash.phase);
    cairo_stroke(cr);
  }, fold ? 1.0 : state_.alpha);
}

// Narrows the clip already in force; it cannot widen it. The result stays in cr for all later
// drawing until doRestore brings back the saved clip. Alpha and blend mode play no part, so
// composite is not used.
void CairoContext::doClip(const Path& devicePath, FillRule rule) {
  cairo_t* cr = impl_->cr;
  cairo_new_path(cr);
  cairo_set_matrix(cr, &impl_->base);
  appendPath(cr, devicePath);
  cairo_set_fill_rule(cr, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                     : CAIRO_FILL_RULE_WINDING);
  cairo_set_antialias(cr, state_.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_clip(cr);
}

// Makes the area transparent within the current clip, whatever the fill colour, alpha and blend
// mode in state_.
void CairoContext::doClear(const Path& devicePath) {
  cairo_t* cr = impl_->cr;
  cairo_new_path(cr);
  cairo_set_matrix(cr, &impl_->base);
  appendPath(cr, devicePath);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

// Saves Cairo's own state, above all the clip, which is not set again from state_ at each step.
void CairoContext::doSave() { cairo_save(impl_->cr); }

void CairoContext::doRestore() { cairo_restore(impl_->cr); }

void CairoContext::drawLinearGradient(const std::vector<GradientStop>& stops, Point start,
                                      Point end) {
  // The gradient covers the whole current clip, so a caller wanting a shape clips to it first.
  // Beyond start and end the outermost colours continue.
  if (stops.empty()) return;
  cairo_t* cr = impl_->cr;
  composite(cr, impl_->base, state_, state_.blendMode, [&] {
    cairo_matrix_t user = userMatrix(impl_->base, state_.transform);
    cairo_set_matrix(cr, &user);
    cairo_pattern_t* p = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (const GradientStop& s : stops) {
      cairo_pattern_add_color_stop_rgba(p, s.location, s.color.r, s.color.g, s.color.b,
                                        s.color.a);
    }
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
  });
}

namespace {

// Paints the source pixels `src` (in pixels) of a surface into `dest` (user units).
void paintSlice(cairo_t* cr, cairo_surface_t* surface, double sx, double sy, double sw,
                double sh, const Rect& dest) {
  // Also skips the caps an image does not have and a middle shrunk to nothing; a scale of zero or
  // a division by zero would follow otherwise.
  if (sw <= 0 || sh <= 0 || dest.width() <= 0 || dest.height() <= 0) return;
  // Cutting out the part first makes PAD repeat the part's own edge pixels, so smoothing neither
  // mixes in a neighbouring slice nor fades at the edges.
  cairo_surface_t* part = cairo_surface_create_for_rectangle(surface, sx, sy, sw, sh);
  cairo_save(cr);
  cairo_rectangle(cr, dest.x(), dest.y(), dest.width(), dest.height());
  // Needed because the padded source has no end: the paint below would otherwise cover everything.
  cairo_clip(cr);
  cairo_translate(cr, dest.x(), dest.y());
  cairo_scale(cr, dest.width() / sw, dest.height() / sh);
  cairo_set_source_surface(cr, part, 0, 0);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(part);
}

// Splits a length into start cap, middle and end cap, shrinking the caps when the length is
// shorter than both.
void splitAxis(double length, double startCap, double endCap, double out[3]) {
  // With caps 15 and 5, a length of 100 gives 15, 80 and 5, while a length of 10 halves the caps
  // to 7.5 and 2.5 with no middle.
  double caps = startCap + endCap;
  if (caps > length && caps > 0) {
    double k = length / caps;
    startCap *= k;
    endCap *= k;
  }
  out[0] = startCap;
  out[1] = std::max(0.0, length - startCap - endCap);
  out[2] = endCap;
}

}  // namespace

void CairoContext::drawImage(const Image& image, const Rect& rect, BlendMode mode) {
  if (rect.isEmpty()) return;
  cairo_t* cr = impl_->cr;
  // Normal as the argument means the context's own blend mode; any other value overrides it for
  // this image.
  BlendMode used = mode != BlendMode::Normal ? mode : state_.blendMode;
  Rect r = rect.standardized();
  composite(cr, impl_->base, state_, used, [&] {
    cairo_matrix_t user = userMatrix(impl_->base, state_.transform);
    cairo_set_matrix(cr, &user);
    cairo_surface_t* surface = image.pixels()->surface();
    double pw = image.pixelWidth(), ph = image.pixelHeight(), s = image.scale();
    if (!image.isStretchable()) {
      paintSlice(cr, surface, 0, 0, pw, ph, r);
      return;
    }
    const EdgeInsets& caps = image.capInsets();
    // Insets are in points, hence the scale for the source and none for the destination. An image
    // 60 pixels wide at scale 2 with caps of 10 is cut into 20, 20 and 20 pixels; drawn 100 wide
    // these become 10, 80 and 10, so the caps keep their size and the middle stretches.
    double srcX[3] = {caps.left * s, pw - (caps.left + caps.right) * s, caps.right * s};
    double srcY[3] = {caps.top * s, ph - (caps.top + caps.bottom) * s, caps.bottom * s};
    double dstX[3], dstY[3];
    splitAxis(r.width(), caps.left, caps.right, dstX);
    splitAxis(r.height(), caps.top, caps.bottom, dstY);
    double sy = 0, dy = r.y();
    for (int row = 0; row < 3; ++row) {
      double sx = 0, dx = r.x();
      for (int col = 0; col < 3; ++col) {
        paintSlice(cr, surface, sx, sy, srcX[col], srcY[row],
                   Rect(dx, dy, dstX[col], dstY[row]));
        // Advances even when a slice was skipped, so the next one starts at the right place.
        sx += srcX[col];
        dx += dstX[col];
      }
      sy += srcY[row];
      dy += dstY[row];
    }
  });
}

void CairoContext::drawTiledImage(const Image& image, const Rect& rect) {
  if (rect.isEmpty()) return;
  cairo_t* cr = impl_->cr;
  composite(cr, impl_->base, state_, state_.blendMode, [&] {
    cairo_matrix_t user = userMatrix(impl_->base, state_.transform);
    cairo_set_matrix(cr, &user);
    cairo_pattern_t* p = imagePattern(image, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, image.scale(), image.scale());
    // The translation is applied before the scale, so tiling starts at the rectangle's corner, not
    // the user origin: with x at 30 and scale 2, user x 30 reads pixel 0 and x 35 reads pixel 10.
    cairo_matrix_translate(&m, -rect.x(), -rect.y());
    cairo_pattern_set_matrix(p, &m);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_fill(cr);
  });
}

void CairoContext::doText(std::string_view text, const Rect& rect, const Font& font,
                          const TextOptions& options, bool singleLine) {
  cairo_t* cr = impl_->cr;
  const double width = rect.width();
  const double height = rect.height();
  composite(cr, impl_->base, state_, state_.blendMode, [&] {
    cairo_matrix_t user = userMatrix(impl_->base, state_.transform);
    cairo_set_matrix(cr, &user);
    // Fetched only after the user matrix is set, since the cache reads the matrix from cr to
    // choose the layout.
    const CairoTextLayouts::Laid& laid = CairoTextLayouts::ofThread().get(cr, text, rect.size, font, options, singleLine);
    bool clip = laid.clipToWidth || (height > 0 && !singleLine);
    if (clip) {
      cairo_save(cr);
      double big = 1e6;
      // The large size stands for an open side. Multi-line text is cut below its last whole line
      // but, unless clipToWidth is set, not at the sides, so glyphs that overhang the box stay
      // complete.
      cairo_rectangle(cr, laid.clipToWidth ? rect.x() : rect.x() - big, rect.y(),
                      laid.clipToWidth ? width : 2 * big, height > 0 && !singleLine ? laid.keptHeight : big);
      cairo_clip(cr);
    }
    setColorSource(cr, state_.fillColor);
    cairo_move_to(cr, rect.x() + laid.dx, rect.y());
    pango_cairo_show_layout(cr, laid.layout.get());
    // Drops the current point left by the move; cairo_restore does not bring back an earlier path.
    cairo_new_path(cr);
    if (clip) cairo_restore(cr);
  });
}

}  // namespace gfx
