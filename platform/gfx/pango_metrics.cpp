/*
 * Turns fonts and attributed text into Pango settings, and measures text with them. PangoMetrics
 * keeps one Pango layout for all its measuring, so a call takes the mutex before it touches that
 * layout, the key buffer or the caches. Text sizes go through a key: a cached size is returned at
 * once, otherwise the layout is prepared, its extents are read and the result is stored. Line
 * height and ascent come from a sample line and have a cache of their own, keyed by font.
 */
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string>
#include <unordered_map>
#include <mutex>
#include <tuple>

#include "platform/gfx/font_metrics.h"
#include "platform/gfx/pango_text.h"
#include "platform/sys/utf8.h"

namespace gfx {

namespace pango {

Description describe(const Font& font) {
  Description d(pango_font_description_new());
  pango_font_description_set_family(d.get(), font.installedFamilies().c_str());
  // An absolute size is in Pango units, so 12 points become 12 * 1024 = 12288. The floor of 0.01
  // keeps a zero or negative size from reaching Pango.
  pango_font_description_set_absolute_size(d.get(), std::max(font.size, 0.01) * PANGO_SCALE);
  pango_font_description_set_weight(d.get(), font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  return d;
}

void configure(PangoContext* context) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  // The context keeps its own copy of the options, so they can be destroyed right after.
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_cairo_context_set_resolution(context, 72);
  // Glyphs keep fractional positions, so widths are not rounded to whole units glyph by glyph.
  pango_context_set_round_glyph_positions(context, FALSE);
}

// The result may point into storage, which must then outlive it and stay unchanged while it is
// used.
std::string_view validText(std::string_view text, std::string& storage) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  storage = sys::encodeUtf8(sys::decodeUtf8(text));
  return storage;
}

PangoAttrList* attributesOf(const TextRuns& runs, std::size_t textBytes) {
  PangoAttrList* list = nullptr;
  // Maps 0..1 to 0..65535 with rounding: 0.5 gives 32767.5 + 0.5, which is 32768. Values out of
  // range are clamped first, so the cast cannot wrap.
  auto channel = [](double v) { return static_cast<guint16>(std::clamp(v, 0.0, 1.0) * 65535 + 0.5); };
  auto add = [&](PangoAttribute* attribute, const TextRun& run) {
    attribute->start_index = static_cast<guint>(run.start);
    attribute->end_index = static_cast<guint>(std::min(run.end(), textBytes));
    if (!list) list = pango_attr_list_new();
    // The list owns the attribute from here on and frees it with itself.
    pango_attr_list_insert(list, attribute);
  };
  for (const TextRun& run : runs) {
    // A run that starts at or past the end of the text would get an empty or reversed range once
    // its end is cut to textBytes.
    if (run.start >= textBytes || run.length == 0) continue;
    const TextAttributes& a = run.attributes;
    if (a.foregroundColor) {
      const Color& c = *a.foregroundColor;
      add(pango_attr_foreground_new(channel(c.r), channel(c.g), channel(c.b)), run);
      if (c.a < 1) add(pango_attr_foreground_alpha_new(channel(c.a)), run);
    }
    if (a.backgroundColor) {
      const Color& c = *a.backgroundColor;
      add(pango_attr_background_new(channel(c.r), channel(c.g), channel(c.b)), run);
      if (c.a < 1) add(pango_attr_background_alpha_new(channel(c.a)), run);
    }
    // An underline set to false adds an explicit "none", while an unset one adds nothing.
    if (a.underline) add(pango_attr_underline_new(*a.underline ? PANGO_UNDERLINE_SINGLE : PANGO_UNDERLINE_NONE), run);
  }
  return list;
}

void setWrap(PangoLayout* layout, LineBreakMode mode) {
  // Wrapping takes effect only while the layout has a width; prepare() sets that to -1, which
  // means no limit.
  pango_layout_set_wrap(layout, mode == LineBreakMode::CharacterWrap ? PANGO_WRAP_CHAR
                                                                     : PANGO_WRAP_WORD_CHAR);
}

}  // namespace pango

struct PangoMetrics::Impl {
  std::mutex mutex;
  PangoFontMap* fontMap = nullptr;
  pango::Context context;
  pango::Layout layout;
  std::map<std::tuple<std::string, double, bool>, std::pair<double, double>> lineCache;
  // Sizes measured before, per font and text (and constraint and mode for wrapped texts):
  // the same label or cell text is measured on every frame. Each map is emptied when it
  // reaches its bound.
  std::unordered_map<std::string, Size> sizeCache;
  // Buffers reused between calls: key holds the cache key being looked up or stored, scratch the
  // repaired copy of invalid text.
  std::string key;
  std::string scratch;
  static constexpr std::size_t kMaxSizes = 8192;

  Impl() {
    fontMap = pango_cairo_font_map_new();
    context.reset(pango_font_map_create_context(fontMap));
    pango::configure(context.get());
    layout.reset(pango_layout_new(context.get()));
  }
  ~Impl() {
    // Layout and context are released by hand so that they go before the font map they were built
    // on; as members they would be destroyed only after this body.
    layout.reset();
    context.reset();
    g_object_unref(fontMap);
  }

  // Prepares the shared layout; call with the mutex held.
  PangoLayout* prepare(std::string_view text, const Font& font) {
    text = pango::validText(text, scratch);
    pango::Description d = pango::describe(font);
    pango_layout_set_font_description(layout.get(), d.get());
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    // The layout is shared, so a width left by an earlier measureIn() has to be cleared or it
    // would wrap this text too.
    pango_layout_set_width(layout.get(), -1);
    pango_layout_set_height(layout.get(), -1);
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_NONE);
    return layout.get();
  }

  // Sets key to the font, the text and any extra numbers; call with the mutex held.
  const std::string& keyFor(std::string_view text, const Font& font, std::initializer_list<double> extra) {
    key.clear();
    const auto add = [this](double v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    add(font.size);
    for (double v : extra) add(v);
    key += font.bold ? '\1' : '\0';
    key += font.family;
    // The zero byte keeps family and text apart: family "A" with text "BC" must not share a key
    // with family "AB" and text "C".
    key += '\0';
    key += text;
    return key;
  }

  // The pointer refers into sizeCache and is good only until keepSize() next empties it, so
  // callers copy the size while they hold the mutex.
  const Size* cachedSize(const std::string& k) const {
    const auto found = sizeCache.find(k);
    return found == sizeCache.end() ? nullptr : &found->second;
  }

  Size keepSize(const std::string& k, Size s) {
    // The new size is added after the clearing, so a full cache of 8192 entries drops to one.
    if (sizeCache.size() >= kMaxSizes) sizeCache.clear();
    sizeCache.emplace(k, s);
    return s;
  }

  // Line height and ascent of a font, from a line holding Latin and CJK glyphs.
  std::pair<double, double> lineMetrics(const Font& font) {
    auto key = std::make_tuple(font.family, font.size, font.bold);
    auto found = lineCache.find(key);
    if (found != lineCache.end()) return found->second;
    // The logical height covers the fonts used for both glyphs, so a line mixing the scripts fits
    // in it.
    PangoLayout* l = prepare("A\xe4\xb8\xad", font);
    PangoRectangle logical;
    pango_layout_get_extents(l, nullptr, &logical);
    // The baseline is measured from the top of the layout, which makes it the ascent of this
    // single line.
    std::pair<double, double> m{pango::toPoints(logical.height),
                                pango::toPoints(pango_layout_get_baseline(l))};
    lineCache.emplace(key, m);
    return m;
  }
};

PangoMetrics::PangoMetrics() : impl_(std::make_unique<Impl>()) {}
PangoMetrics::~PangoMetrics() = default;

Size PangoMetrics::measure(std::string_view text, const Font& font) const {
  if (text.empty()) return {};
  std::lock_guard lock(impl_->mutex);
  // A mode no constraint can have marks the one-line measure.
  const std::string& key = impl_->keyFor(text, font, {-1});
  if (const Size* known = impl_->cachedSize(key)) return *known;
  // prepare() does not touch the key buffer, so the key reference still holds the right key when
  // the size is stored below.
  PangoLayout* l = impl_->prepare(text, font);
  PangoRectangle logical;
  pango_layout_get_extents(l, nullptr, &logical);
  return impl_->keepSize(key, {pango::toPoints(logical.width), pango::toPoints(logical.height)});
}

// A width or height of zero or less in the constraint means no limit in that direction.
Size PangoMetrics::measureIn(std::string_view text, const Font& font, Size constraint,
                             LineBreakMode mode) const {
  if (text.empty()) return {};
  std::lock_guard lock(impl_->mutex);
  const std::string& key =
      impl_->keyFor(text, font, {static_cast<double>(mode), constraint.width, constraint.height});
  if (const Size* known = impl_->cachedSize(key)) return *known;
  PangoLayout* l = impl_->prepare(text, font);
  if (constraint.width > 0) pango_layout_set_width(l, pango::toPango(constraint.width));
  pango::setWrap(l, mode);
  double widest = 0;
  double bottom = 0;
  PangoLayoutIter* iter = pango_layout_get_iter(l);
  bool first = true;
  do {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    double lineBottom = pango::toPoints(logical.y + logical.height);
    if (!first && constraint.height > 0 && lineBottom > constraint.height + 1e-9) break;
    widest = std::max(widest, pango::toPoints(logical.width));
    bottom = lineBottom;
    first = false;
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  // A line can still be wider than the constraint, for example when one character alone does not
  // fit.
  if (constraint.width > 0) widest = std::min(widest, constraint.width);
  return impl_->keepSize(key, {widest, bottom});
}

double PangoMetrics::lineHeight(const Font& font) const {
  // Even a cached line height needs the lock, because lineMetrics() reads and fills the shared
  // cache and layout.
  std::lock_guard lock(impl_->mutex);
  return impl_->lineMetrics(font).first;
}

double PangoMetrics::ascent(const Font& font) const {
  std::lock_guard lock(impl_->mutex);
  return impl_->lineMetrics(font).second;
}

}  // namespace gfx
