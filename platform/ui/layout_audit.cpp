#include "platform/ui/layout_audit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "platform/gfx/cairo_context.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/format.h"
#include "platform/sys/value.h"
#include "platform/ui/application.h"
#include "platform/ui/bars.h"
#include "platform/ui/control.h"
#include "platform/ui/device.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/label.h"
#include "platform/ui/renderer.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

// One text as a view's own drawing drew it.
struct DrawnText {
  View* view = nullptr;
  std::string text;
  gfx::Rect rect;  // as given, user space
  gfx::Font font;
  gfx::TextOptions options;
  bool singleLine = false;
  gfx::Color color;  // the fill colour
  double alpha = 1;  // the context's alpha
  gfx::AffineTransform transform;
  gfx::Rect drawClip;  // the clips the view's own drawing set, device space
};

// Farther than any screen reaches, in points.
constexpr double kFar = 1e6;

// Paints at one pixel a point and keeps the texts instead of painting them, so the bitmap
// shows what lies behind each text. Clips set inside a view's own drawing are followed;
// those of layers that mask to their bounds are worked out from the view tree, where a
// scroll view's clip is its whole scrollable content.
class AuditContext : public gfx::CairoContext {
public:
  // The clips followed start unbounded: the screen's edge is the auditor's to apply, as
  // content of a scroll view past it can be scrolled into sight.
  explicit AuditContext(gfx::Size size) : gfx::CairoContext(size, 1), clip_(-kFar, -kFar, 2 * kFar, 2 * kFar) {}
  std::vector<DrawnText> texts;

protected:
  void doText(std::string_view text, const gfx::Rect& rect, const gfx::Font& font, const gfx::TextOptions& options,
              bool singleLine) override {
    DrawnText drawn;
    drawn.view = currentPaintingView();
    drawn.text = std::string(text);
    drawn.rect = rect;
    drawn.font = font;
    drawn.options = options;
    drawn.singleLine = singleLine;
    drawn.color = state().fillColor;
    drawn.alpha = state().alpha;
    drawn.transform = transform();
    drawn.drawClip = clip_;
    texts.push_back(std::move(drawn));
  }
  void doClip(const gfx::Path& devicePath, gfx::FillRule rule) override {
    gfx::CairoContext::doClip(devicePath, rule);
    if (currentContext() == this) clip_ = clip_.intersection(devicePath.boundingBox());
  }
  void doSave() override {
    gfx::CairoContext::doSave();
    saved_.push_back(clip_);
  }
  void doRestore() override {
    gfx::CairoContext::doRestore();
    if (saved_.empty()) return;
    clip_ = saved_.back();
    saved_.pop_back();
  }

private:
  gfx::Rect clip_;
  std::vector<gfx::Rect> saved_;
};

bool isPlatformClass(const std::string& name) { return name.rfind("UI", 0) == 0 || name.empty(); }

gfx::Rect screenRectOf(const View& view, gfx::Rect rect) {
  gfx::Rect r = view.convertRectTo(rect, nullptr);
  if (Window* w = view.window()) r = r.offset(w->frame().origin.x, w->frame().origin.y);
  return r;
}

bool rotated(const gfx::AffineTransform& t) { return std::fabs(t.b) > 1e-9 || std::fabs(t.c) > 1e-9; }

// How far `inner` passes out of `outer`, the largest of its four overhangs.
double overhang(const gfx::Rect& inner, const gfx::Rect& outer) {
  if (outer.isNull()) return std::max(inner.width(), inner.height());
  return std::max({outer.minX() - inner.minX(), inner.maxX() - outer.maxX(), outer.minY() - inner.minY(),
                   inner.maxY() - outer.maxY(), 0.0});
}

// Where a scroll view's content can be brought into sight: the part of its frame that can be
// seen (`window`, on the screen), grown on each side by how far the content can still scroll
// that way. Content past the screen's edge counts when scrolling brings it into the window.
gfx::Rect scrollReach(const ScrollView& scroll, const gfx::Rect& window) {
  if (!scroll.isScrollEnabled() || window.isNull()) return window;
  const gfx::Point now = scroll.contentOffset(), low = scroll.minimumOffset(), high = scroll.maximumOffset();
  const double left = std::max(0.0, now.x - low.x), up = std::max(0.0, now.y - low.y);
  const double right = std::max(0.0, high.x - now.x), down = std::max(0.0, high.y - now.y);
  return gfx::Rect(window.minX() - left, window.minY() - up, window.width() + left + right,
                   window.height() + up + down);
}

// What the layers that mask to their bounds and the screen's edge let a view's drawing reach:
// up to the nearest scroll view above it, whose content can be brought into the part of it
// that can be seen (nothing when none of it can).
gfx::Rect reachableArea(const View& view, const gfx::Rect& screen) {
  std::optional<gfx::Rect> area;
  auto clip = [&area](const gfx::Rect& r) { area = area ? area->intersection(r) : r; };
  for (const View* v = &view; v; v = v->superview()) {
    auto* scroll = dynamic_cast<const ScrollView*>(v);
    if (scroll && v != &view) {
      const gfx::Rect window = screenRectOf(*v, v->bounds()).intersection(reachableArea(*v, screen));
      if (window.isNull()) return gfx::Rect::null();
      clip(scrollReach(*scroll, window));
      return *area;
    }
    if (v->clipsToBounds()) clip(screenRectOf(*v, v->bounds()));
  }
  clip(screen);
  return *area;
}

// What the layers that mask to their bounds show of a view's drawing now.
gfx::Rect maskedArea(const View& view, const gfx::Rect& screen) {
  gfx::Rect area = screen;
  for (const View* v = &view; v; v = v->superview()) {
    if (v->clipsToBounds()) area = area.intersection(screenRectOf(*v, v->bounds()));
  }
  return area;
}

struct Rgb {
  double r = 0, g = 0, b = 0;
};

std::string hex(const Rgb& c) {
  auto channel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return sys::sprintf("#%02X%02X%02X", channel(c.r), channel(c.g), channel(c.b));
}

// The colour most of the pixels under a rect have (to 5 bits a channel), averaged within it.
std::optional<Rgb> dominantColour(const gfx::CairoContext::PixelRows& pixels, const gfx::Rect& rect) {
  const int x0 = std::max(0, static_cast<int>(std::floor(rect.minX())));
  const int y0 = std::max(0, static_cast<int>(std::floor(rect.minY())));
  const int x1 = std::min(pixels.width, static_cast<int>(std::ceil(rect.maxX())));
  const int y1 = std::min(pixels.height, static_cast<int>(std::ceil(rect.maxY())));
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  struct Bin {
    int count = 0;
    double r = 0, g = 0, b = 0;
  };
  std::map<uint32_t, Bin> bins;
  for (int y = y0; y < y1; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(pixels.row(y));
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = row[x];
      // Premultiplied: over the screen's black, the stored channels are the colour seen.
      const double r = ((p >> 16) & 0xFF) / 255.0, g = ((p >> 8) & 0xFF) / 255.0, b = (p & 0xFF) / 255.0;
      Bin& bin = bins[(p >> 3) & 0x1F1F1F];
      ++bin.count;
      bin.r += r;
      bin.g += g;
      bin.b += b;
    }
  }
  const Bin* best = nullptr;
  for (const auto& [key, bin] : bins) {
    if (!best || bin.count > best->count) best = &bin;
  }
  return Rgb{best->r / best->count, best->g / best->count, best->b / best->count};
}

// How long the audit waits for a page to list its texts: seconds of the own time of the client
// and the web engine's processes (a loaded machine makes the answer late, not missing).
constexpr double kPageTextsWaitSeconds = 30;

// Lists the page's visible texts (at most 300, each once with its colours) as
// [text, [r, g, b, a], [r, g, b, a]]: its colour and the background colour of the nearest
// element at or above it that paints one (white when none does).
constexpr const char* kPageTextsScript = R"JS((function() {
  function rgba(s) {
    var m = /rgba?\(([^)]*)\)/.exec(s || '');
    if (!m) return null;
    var p = m[1].split(',').map(parseFloat);
    return [p[0], p[1], p[2], p.length > 3 ? p[3] : 1];
  }
  function behind(e) {
    for (; e; e = e.parentElement) {
      var c = rgba(getComputedStyle(e).backgroundColor);
      if (c && c[3] > 0.5) return c;
    }
    return [255, 255, 255, 1];
  }
  var out = [], seen = {};
  if (!document.body) return '[]';
  var walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), node;
  while ((node = walk.nextNode()) && out.length < 300) {
    var text = node.nodeValue.replace(/\s+/g, ' ').trim(), e = node.parentElement;
    if (!text || !e) continue;
    var style = getComputedStyle(e), box = e.getBoundingClientRect();
    if (style.visibility === 'hidden' || style.display === 'none' || parseFloat(style.opacity) === 0) continue;
    if (box.width < 1 || box.height < 1) continue;
    var item = [text.slice(0, 40), rgba(style.color), behind(e)], key = JSON.stringify(item);
    if (!item[1] || seen[key]) continue;
    seen[key] = 1;
    out.push(item);
  }
  return JSON.stringify(out);
})())JS";

// The colour of a rect whose pixels are all one flat colour (within a few steps a channel);
// nothing when anything is drawn on it.
std::optional<Rgb> flatColour(const gfx::CairoContext::PixelRows& pixels, const gfx::Rect& rect) {
  const int x0 = std::max(0, static_cast<int>(std::ceil(rect.minX())));
  const int y0 = std::max(0, static_cast<int>(std::ceil(rect.minY())));
  const int x1 = std::min(pixels.width, static_cast<int>(std::floor(rect.maxX())));
  const int y1 = std::min(pixels.height, static_cast<int>(std::floor(rect.maxY())));
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
  for (int y = y0; y < y1; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(pixels.row(y));
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = row[x];
      const int c[3] = {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
      for (int i = 0; i < 3; ++i) {
        low[i] = std::min(low[i], c[i]);
        high[i] = std::max(high[i], c[i]);
      }
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (high[i] - low[i] > 6) return std::nullopt;
  }
  return Rgb{low[0] / 255.0, low[1] / 255.0, low[2] / 255.0};
}

// The web views on the screen below `view`, in painting order.
void collectWebViews(const View& view, std::vector<const WebView*>& webs) {
  if (view.isHidden() || view.alpha() <= 0.01) return;
  if (auto* web = dynamic_cast<const WebView*>(&view)) webs.push_back(web);
  for (const auto& child : view.subviews()) collectWebViews(*child, webs);
}

// A text's box and the part of it the glyphs take, in user space.
struct TextGeometry {
  gfx::Rect ink;
  double needed = 0;     // width (one line) or height (a rect) the whole text needs
  double available = 0;  // what the box gives (0: no limit)
  bool cut = false;
  bool wide = false;  // needed and available are widths
  double lineHeight = 0;
};

double alignedX(const gfx::Rect& box, double width, gfx::TextAlignment alignment) {
  if (box.width() <= 0) return box.minX();
  switch (alignment) {
    case gfx::TextAlignment::Center: return box.minX() + (box.width() - width) / 2;
    case gfx::TextAlignment::Right: return box.maxX() - width;
    default: return box.minX();
  }
}

// Widths and heights closer than this are the same.
constexpr double kMeasureEpsilon = 0.01;

TextGeometry geometryOf(const DrawnText& drawn) {
  const gfx::FontMetrics& metrics = gfx::FontMetrics::current();
  TextGeometry g;
  g.lineHeight = metrics.lineHeight(drawn.font);
  if (drawn.singleLine) {
    const gfx::Size full = metrics.measure(drawn.text, drawn.font);
    const double limit = drawn.rect.width();
    const double width = limit > 0 ? std::min(full.width, limit) : full.width;
    g.ink = gfx::Rect(alignedX(drawn.rect, width, drawn.options.alignment), drawn.rect.minY(), width, full.height);
    g.needed = full.width;
    g.available = limit > 0 ? limit : 0;
    // The renderer truncates a line that measures any wider than its box.
    g.cut = limit > 0 && full.width > limit + kMeasureEpsilon;
    g.wide = true;
    // Blanks at either end of a whole line take room but draw nothing (a title padded to
    // leave room for an icon beside it): the ink is what lies between them.
    const std::size_t first = drawn.text.find_first_not_of(' '), last = drawn.text.find_last_not_of(' ');
    if (!g.cut && first != std::string::npos && (first > 0 || last + 1 < drawn.text.size())) {
      const double lead = first > 0 ? metrics.measure(drawn.text.substr(0, first), drawn.font).width : 0;
      const double trail =
          last + 1 < drawn.text.size() ? metrics.measure(drawn.text.substr(last + 1), drawn.font).width : 0;
      g.ink = gfx::Rect(g.ink.minX() + lead, g.ink.minY(), std::max(0.0, g.ink.width() - lead - trail), g.ink.height());
    }
    return g;
  }
  const gfx::Size kept = metrics.measureIn(drawn.text, drawn.font, drawn.rect.size, drawn.options.lineBreak);
  const gfx::Size whole =
      metrics.measureIn(drawn.text, drawn.font, gfx::Size{drawn.rect.width(), 0}, drawn.options.lineBreak);
  g.ink = gfx::Rect(alignedX(drawn.rect, kept.width, drawn.options.alignment), drawn.rect.minY(), kept.width,
                    kept.height);
  g.cut = drawn.rect.height() > 0 && whole.height > kept.height + kMeasureEpsilon;
  // Blank lines before or after the text (a label's text padded to sit at its top or bottom)
  // draw nothing: the ink is the lines between them.
  const std::size_t first = drawn.text.find_first_not_of(" \n"), last = drawn.text.find_last_not_of(" \n");
  if (!g.cut && first != std::string::npos && (first > 0 || last + 1 < drawn.text.size())) {
    const std::size_t lineStart = drawn.text.rfind('\n', first);
    const std::string_view lead =
        lineStart == std::string::npos ? std::string_view() : std::string_view(drawn.text).substr(0, lineStart + 1);
    const double above = std::count(lead.begin(), lead.end(), '\n') * g.lineHeight;
    const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
    const std::size_t lineEnd = drawn.text.find('\n', last);
    const std::string body = drawn.text.substr(from, (lineEnd == std::string::npos ? drawn.text.size() : lineEnd) - from);
    const gfx::Size ink = metrics.measureIn(body, drawn.font, drawn.rect.size, drawn.options.lineBreak);
    g.ink = gfx::Rect(alignedX(drawn.rect, ink.width, drawn.options.alignment), drawn.rect.minY() + above, ink.width,
                      std::min(ink.height, std::max(0.0, kept.height - above)));
  }
  if (drawn.rect.height() < 2 * g.lineHeight && gfx::splitLines(drawn.text).size() == 1) {
    // A box of one line: what is missing is width.
    g.needed = metrics.measure(drawn.text, drawn.font).width;
    g.available = drawn.rect.width();
    g.wide = true;
  } else {
    g.needed = whole.height;
    g.available = drawn.rect.height();
  }
  return g;
}

std::string figures(double value) { return sys::sprintf("%.1f", value); }

// A text's place on the screen and what is known about it.
struct PlacedText {
  const DrawnText* drawn = nullptr;
  gfx::Rect ink;      // on the screen
  gfx::Rect visible;  // the part of ink the clips leave
  double lineHeight = 0;
};

bool blank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n\xC2\xA0") == std::string::npos;
}

// The views in the order they are painted, and those that hide what was painted before them
// under their background (a page over the one it covers, a dimmed backdrop under a message).
class PaintOrder {
public:
  explicit PaintOrder(const gfx::Rect& screen) : screen_(screen) {
    for (const auto& window : Application::shared().windows()) {
      if (!window->isHidden()) visit(*window, 1);
    }
  }
  bool painted(const View& view) const { return order_.count(&view) != 0; }
  // The place of a view in the painting order (-1: not painted).
  int orderOf(const View& view) const {
    auto it = order_.find(&view);
    return it == order_.end() ? -1 : it->second;
  }
  // Each view painted after `view` that covers part of the screen with its background.
  template <class Visit>
  void forEachCoverAfter(const View& view, Visit visit) const {
    const int at = orderOf(view);
    if (at < 0) return;
    for (const Cover& cover : covers_) {
      if (cover.order > at) visit(*cover.view, cover.area);
    }
  }
  // True when a view painted after `view` covers the rect with its background.
  bool hides(const View& view, const gfx::Rect& rect) const {
    auto it = order_.find(&view);
    if (it == order_.end()) return true;
    for (const Cover& cover : covers_) {
      if (cover.order > it->second && overhang(rect, cover.area) <= 0.5) return true;
    }
    return false;
  }

  // The part of a rect that views painted after `view` leave in sight: a cover across the
  // rect's whole height or width takes off the side it lies over (a page over the left part
  // of a list leaves the list's right part). Null when all of it is covered.
  gfx::Rect uncovered(const View& view, gfx::Rect rect) const {
    auto it = order_.find(&view);
    if (it == order_.end()) return gfx::Rect::null();
    for (const Cover& cover : covers_) {
      if (cover.order <= it->second || rect.isNull()) continue;
      const gfx::Rect& c = cover.area;
      if (overhang(rect, c) <= 0.5) return gfx::Rect::null();
      if (c.intersection(rect).isEmpty()) continue;
      const bool acrossHeight = c.minY() <= rect.minY() + 0.5 && c.maxY() >= rect.maxY() - 0.5;
      const bool acrossWidth = c.minX() <= rect.minX() + 0.5 && c.maxX() >= rect.maxX() - 0.5;
      if (acrossHeight && c.minX() <= rect.minX() + 0.5) {
        rect = gfx::Rect(c.maxX(), rect.minY(), rect.maxX() - c.maxX(), rect.height());
      } else if (acrossHeight && c.maxX() >= rect.maxX() - 0.5) {
        rect = gfx::Rect(rect.minX(), rect.minY(), c.minX() - rect.minX(), rect.height());
      } else if (acrossWidth && c.minY() <= rect.minY() + 0.5) {
        rect = gfx::Rect(rect.minX(), c.maxY(), rect.width(), rect.maxY() - c.maxY());
      } else if (acrossWidth && c.maxY() >= rect.maxY() - 0.5) {
        rect = gfx::Rect(rect.minX(), rect.minY(), rect.width(), c.minY() - rect.minY());
      }
    }
    return rect;
  }

private:
  struct Cover {
    int order;
    gfx::Rect area;
    const View* view;
  };
  void visit(const View& view, double alpha) {
    if (view.isHidden() || view.alpha() <= 0.01) return;
    alpha *= view.alpha();
    const int order = next_++;
    order_[&view] = order;
    const gfx::Color background = view.backgroundColor();
    if (!background.isClear() && (background.pattern || background.a * alpha >= 0.3)) {
      gfx::Rect area = screenRectOf(view, view.bounds());
      if (view.superview()) area = area.intersection(maskedArea(*view.superview(), screen_));
      if (!area.isNull()) covers_.push_back({order, area, &view});
    }
    std::vector<const View*> children;
    for (const auto& child : view.subviews()) children.push_back(child.get());
    std::stable_sort(children.begin(), children.end(),
                     [](const View* a, const View* b) { return a->layer().zPosition < b->layer().zPosition; });
    for (const View* child : children) visit(*child, alpha);
  }

  gfx::Rect screen_;
  int next_ = 0;
  std::map<const View*, int> order_;
  std::vector<Cover> covers_;
};

class Auditor {
public:
  Auditor(const LayoutAuditSettings& settings, gfx::Rect screen)
      : settings_(settings), screen_(screen), order_(screen) {}

  std::vector<LayoutFinding> findings;

  void checkTexts(const AuditContext& context) {
    const auto pixels = context.pixelRows();
    std::vector<PlacedText> placed;
    for (const DrawnText& drawn : context.texts) {
      if (!drawn.view || blank(drawn.text) || rotated(drawn.transform)) continue;
      const TextGeometry g = geometryOf(drawn);
      const gfx::Rect ink = drawn.transform.apply(g.ink);
      const gfx::Rect now = drawn.drawClip.intersection(maskedArea(*drawn.view, screen_)).intersection(screen_);
      const gfx::Rect visible = order_.uncovered(*drawn.view, ink.intersection(now));
      if (visible.isNull() || visible.isEmpty()) continue;
      if (visible.width() >= 1 && visible.height() >= 1) placed.push_back({&drawn, ink, visible, g.lineHeight});
      if (!inScope(*drawn.view)) continue;
      const std::string where = layoutViewName(*drawn.view);
      if (g.cut) {
        add(LayoutCheck::Cut, where, drawn.text,
            "needs " + figures(g.needed) + (g.wide ? " pt wide, has " : " pt tall, has ") + figures(g.available), ink);
      }
      const gfx::Rect reachable = drawn.drawClip.intersection(reachableArea(*drawn.view, screen_));
      if (const double hidden = overhang(ink, reachable); hidden > settings_.slack) {
        add(LayoutCheck::Clipped, where, drawn.text, figures(hidden) + " pt hidden", ink);
      }
      // Glyphs may reach a little past a short view's top and bottom (the line's leading).
      const gfx::Rect own = screenRectOf(*drawn.view, drawn.view->bounds());
      const double lead = std::max(settings_.slack, 0.25 * g.lineHeight);
      const double out = std::max({own.minX() - ink.minX() - settings_.slack, ink.maxX() - own.maxX() - settings_.slack,
                                   own.minY() - ink.minY() - lead, ink.maxY() - own.maxY() - lead});
      if (out > 0) add(LayoutCheck::Outside, where, drawn.text, "drawn " + figures(out) + " pt outside its view", ink);
      // The size as seen: a scaling transform (a chart drawn smaller) shrinks the text too.
      const double seen = drawn.font.size * std::sqrt(std::fabs(drawn.transform.a * drawn.transform.d -
                                                                drawn.transform.b * drawn.transform.c));
      if (seen < settings_.minimumTextSize - 0.05) {
        add(LayoutCheck::Small, where, drawn.text,
            "drawn at " + figures(seen) + " pt, under " + figures(settings_.minimumTextSize), ink);
      }
      if (visible.width() < 1 || visible.height() < 1) continue;
      checkContrast(drawn, where, visible, pixels);
    }
    checkTextOverlaps(placed);
  }

  void checkControls() {
    for (const auto& window : Application::shared().windows()) {
      if (window->isHidden()) continue;
      walk(*window, screen_.intersection(window->frame()), true);
    }
  }

  // Web views: one that shows a single flat colour after its load (or only the line saying
  // its engine cannot show pages) is blank; the page's texts, as its script reports them with
  // their colours and what lies behind them, are held to the contrast rule.
  void checkWebViews(const gfx::CairoContext::PixelRows& pixels) {
    std::vector<const WebView*> webs;
    for (const auto& window : Application::shared().windows()) {
      if (!window->isHidden()) collectWebViews(*window, webs);
    }
    for (const WebView* web : webs) {
      if (!inScope(*web)) continue;
      const gfx::Rect frame = screenRectOf(*web, web->bounds());
      const gfx::Rect seen = order_.uncovered(*web, frame.intersection(maskedArea(*web, screen_)).intersection(screen_));
      if (seen.isNull() || seen.width() < 8 || seen.height() < 8) continue;
      const std::string where = layoutViewName(*web);
      const std::string address = web->request().url;
      if (WebEngine* engine = web->engine(); engine && !engine->unavailableReason().empty()) {
        add(LayoutCheck::Blank, where, address, "no page: " + engine->unavailableReason(), seen);
        continue;
      }
      if (web->isLoading()) {
        add(LayoutCheck::Blank, where, address, "still loading", seen);
        continue;
      }
      if (web->loadFailed()) {
        add(LayoutCheck::Blank, where, address, "its load failed", seen);
        continue;
      }
      if (auto flat = flatColour(pixels, seen)) {
        add(LayoutCheck::Blank, where, address, "one flat colour after its load (" + hex(*flat) + ")", seen);
        continue;
      }
      checkPageTexts(const_cast<WebView&>(*web), where, seen);
    }
  }

  // The page's texts as its script sees them: each visible text with its colour and the
  // background colour of the nearest element behind it that has one. The answer is waited
  // for on the own time of what brings the pages (a busy machine makes the page slow to
  // answer, not free of the check); a page that lists none is a finding, its texts unchecked.
  void checkPageTexts(WebView& web, const std::string& where, const gfx::Rect& seen) {
    WebEngine* engine = web.engine();
    const std::string answer = engine ? engine->evaluateScriptWaiting(kPageTextsScript, kPageTextsWaitSeconds)
                                      : web.stringByEvaluatingJavaScriptFromString(kPageTextsScript);
    const sys::Value list = sys::Value::parse(answer, nullptr, false);
    if (!list.is_array()) {
      add(LayoutCheck::Contrast, where, web.request().url,
          sys::sprintf("its texts not listed by the page within %.0f s of its own time: unchecked", kPageTextsWaitSeconds), seen);
      return;
    }
    for (const sys::Value& item : list) {
      if (!item.is_array() || item.size() < 3 || !item[0].is_string() || !item[1].is_array() || !item[2].is_array()) continue;
      auto colour = [](const sys::Value& c) -> std::optional<gfx::Color> {
        if (c.size() < 4) return std::nullopt;
        for (const auto& v : c) if (!v.is_number()) return std::nullopt;
        return gfx::Color::rgba(c[0].get<double>() / 255, c[1].get<double>() / 255, c[2].get<double>() / 255, c[3].get<double>());
      };
      const auto text = colour(item[1]), behind = colour(item[2]);
      if (!text || !behind) continue;
      const Rgb back{behind->r, behind->g, behind->b};
      const double a = std::clamp(text->a, 0.0, 1.0);
      const Rgb seenText{text->r * a + back.r * (1 - a), text->g * a + back.g * (1 - a), text->b * a + back.b * (1 - a)};
      const double ratio = contrastRatio(seenText.r, seenText.g, seenText.b, back.r, back.g, back.b);
      if (ratio < settings_.minimumContrast) {
        add(LayoutCheck::Contrast, where, item[0].get<std::string>(),
            sys::sprintf("%.2f:1 (%s on %s)", ratio, hex(seenText).c_str(), hex(back).c_str()), seen);
      }
    }
  }

private:
  void add(LayoutCheck check, std::string view, std::string text, std::string detail, gfx::Rect rect) {
    findings.push_back({check, std::move(view), std::move(text), std::move(detail), rect});
  }
  bool inScope(const View& view) const { return !settings_.scope || view.isDescendantOf(settings_.scope); }

  void checkContrast(const DrawnText& drawn, const std::string& where, const gfx::Rect& visible,
                     const gfx::CairoContext::PixelRows& pixels) {
    const auto behind = dominantColour(pixels, visible);
    if (!behind) return;
    std::vector<gfx::Color> colours{drawn.color};
    for (const auto& run : drawn.options.runs) {
      if (run.attributes.foregroundColor) colours.push_back(*run.attributes.foregroundColor);
    }
    double worst = 21;
    Rgb worstText;
    for (const gfx::Color& c : colours) {
      const double a = std::clamp(c.a * drawn.alpha, 0.0, 1.0);
      if (a <= 0.01) continue;
      const double r = c.r * a + behind->r * (1 - a), g = c.g * a + behind->g * (1 - a), b = c.b * a + behind->b * (1 - a);
      const double ratio = contrastRatio(r, g, b, behind->r, behind->g, behind->b);
      if (ratio < worst) {
        worst = ratio;
        worstText = {r, g, b};
      }
    }
    if (worst < settings_.minimumContrast) {
      // The two colours as seen, so that a mend knows what to darken or lighten.
      add(LayoutCheck::Contrast, where, drawn.text,
          sys::sprintf("%.2f:1 (%s on %s)", worst, hex(worstText).c_str(), hex(*behind).c_str()), visible);
    }
  }

  // Two texts whose glyphs meet, the lines' leading left out; a text drawn twice at nearly
  // the same place (a shadow) is one text.
  void checkTextOverlaps(const std::vector<PlacedText>& placed) {
    auto body = [](const PlacedText& t) {
      const double lead = 0.15 * t.lineHeight;
      return t.visible.inset(0, std::min(lead, t.visible.height() / 2 - 0.5));
    };
    for (std::size_t i = 0; i < placed.size(); ++i) {
      for (std::size_t j = i + 1; j < placed.size(); ++j) {
        const PlacedText& a = placed[i];
        const PlacedText& b = placed[j];
        if (!inScope(*a.drawn->view) && !inScope(*b.drawn->view)) continue;
        const gfx::Rect meet = body(a).intersection(body(b));
        if (meet.isNull() || meet.width() <= settings_.slack || meet.height() <= settings_.slack) continue;
        if (a.drawn->text == b.drawn->text && std::fabs(a.ink.minX() - b.ink.minX()) <= 2 &&
            std::fabs(a.ink.minY() - b.ink.minY()) <= 2) {
          continue;
        }
        add(LayoutCheck::Overlap, layoutViewName(*a.drawn->view) + " | " + layoutViewName(*b.drawn->view),
            a.drawn->text + " | " + b.drawn->text,
            "texts meet over " + figures(meet.width()) + " x " + figures(meet.height()) + " pt", meet);
      }
    }
  }

  static bool interactive(const View& view) {
    return dynamic_cast<const Control*>(&view) != nullptr || !view.gestureRecognizers().empty();
  }

  // `area`: where the view's superview shows its subviews, on the screen.
  void walk(const View& view, const gfx::Rect& area, bool reachable) {
    if (!order_.painted(view)) return;
    const gfx::Rect frame = screenRectOf(view, view.bounds());
    const bool checked = reachable && interactive(view) && frame.width() > 0 && frame.height() > 0 &&
                         !dynamic_cast<const Window*>(&view);
    if (checked && inScope(view) && !order_.hides(view, frame.intersection(area).isNull() ? frame : frame.intersection(area))) {
      if (const double out = overhang(frame, area); out > settings_.slack) {
        add(LayoutCheck::Outside, layoutViewName(view), controlText(view),
            figures(out) + " pt outside what its parent shows", frame);
      }
    }
    gfx::Rect inner;
    if (auto* scroll = dynamic_cast<const ScrollView*>(&view); scroll && !frame.intersection(area).isNull()) {
      inner = scrollReach(*scroll, frame.intersection(area));
    } else {
      inner = frame.intersection(area);
    }
    const bool childrenReachable = reachable && view.isUserInteractionEnabled();
    std::vector<const View*> controls;
    for (const auto& child : view.subviews()) {
      if (!order_.painted(*child)) continue;
      walk(*child, inner, childrenReachable);
      if (childrenReachable && child->isUserInteractionEnabled() && interactive(*child) &&
          !order_.hides(*child, screenRectOf(*child, child->bounds()))) {
        controls.push_back(child.get());
      }
    }
    checkSiblingControls(controls);
  }

  static std::string controlText(const View& view) {
    std::string text;
    for (const auto& child : view.subviews()) {
      if (auto* label = dynamic_cast<const Label*>(child.get()); label && !label->isHidden()) text += label->text();
    }
    return text;
  }

  // Two controls side by side that partly cover each other: neither holds the other.
  void checkSiblingControls(const std::vector<const View*>& controls) {
    for (std::size_t i = 0; i < controls.size(); ++i) {
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        const gfx::Rect a = controls[i]->frame(), b = controls[j]->frame();
        const gfx::Rect meet = a.intersection(b);
        if (meet.isNull() || meet.width() <= settings_.slack || meet.height() <= settings_.slack) continue;
        if (overhang(a, b) <= 0.5 || overhang(b, a) <= 0.5) continue;
        if (!inScope(*controls[i]) && !inScope(*controls[j])) continue;
        add(LayoutCheck::Overlap, layoutViewName(*controls[i]) + " | " + layoutViewName(*controls[j]),
            controlText(*controls[i]) + " | " + controlText(*controls[j]),
            "controls meet over " + figures(meet.width()) + " x " + figures(meet.height()) + " pt",
            screenRectOf(*controls[i]->superview(), meet));
      }
    }
  }

  const LayoutAuditSettings& settings_;
  gfx::Rect screen_;
  PaintOrder order_;
};

// The view a controller owns at or above `view`: the page a bar belongs to.
const View* pageViewOf(const View& view) {
  for (const View* v = view.superview(); v; v = v->superview()) {
    if (v->viewController()) return v;
  }
  return nullptr;
}

bool shownNow(const View& view) {
  for (const View* v = &view; v; v = v->superview()) {
    if (v->isHidden() || v->alpha() <= 0.01) return false;
  }
  return view.window() && !view.window()->isHidden();
}

bool meets(const gfx::Rect& a, const gfx::Rect& b, double slack) {
  const gfx::Rect meet = a.intersection(b);
  return !meet.isNull() && meet.width() > slack && meet.height() > slack;
}

void collectTabBars(const View& view, std::vector<const TabBar*>& bars) {
  if (view.isHidden() || view.alpha() <= 0.01) return;
  if (auto* bar = dynamic_cast<const TabBar*>(&view)) bars.push_back(bar);
  for (const auto& child : view.subviews()) collectTabBars(*child, bars);
}

void collectControls(const View& view, std::vector<const View*>& controls) {
  if (view.isHidden() || view.alpha() <= 0.01) return;
  if (dynamic_cast<const Control*>(&view) && view.bounds().width() > 0 && view.bounds().height() > 0) {
    controls.push_back(&view);
    return;
  }
  for (const auto& child : view.subviews()) collectControls(*child, controls);
}

// The whole screen after a step: bars, the root page and the status bar's band.
class ScreenRules {
public:
  ScreenRules(const WholeScreenSettings& settings, gfx::Rect screen)
      : settings_(settings), screen_(screen), order_(screen) {
    if (!Application::shared().isStatusBarHidden()) statusFoot_ = Application::shared().statusBarHeight();
  }

  std::vector<LayoutFinding> findings;

  void checkRoot() {
    Window* key = Application::shared().keyWindow();
    ViewController* root = key ? key->rootViewController() : nullptr;
    View* view = root ? root->viewIfLoaded() : nullptr;
    if (!view || !shownNow(*view)) return;
    const gfx::Rect r = screenRectOf(*view, view->bounds());
    if (!spans(r)) add(LayoutCheck::Span, *view, "", "the root page covers " + where(r) + " of " + where(screen_), r);
  }

  void checkTabBars() {
    std::vector<const TabBar*> bars;
    for (const auto& window : Application::shared().windows()) {
      if (!window->isHidden()) collectTabBars(*window, bars);
    }
    for (const TabBar* bar : bars) {
      if (!order_.painted(*bar) || settings_.pageAside) continue;
      const gfx::Rect r = screenRectOf(*bar, bar->bounds());
      if (!spans(r) || std::fabs(r.maxY() - screen_.maxY()) > settings_.slack) {
        add(LayoutCheck::Span, *bar, "", "the tab bar lies at " + where(r) + " on the " + where(screen_) + " screen", r);
      }
      // The items are the controls of the topmost layer that has any: a strip laid over the
      // bar's own buttons stands in for them.
      std::vector<const View*> items;
      const auto& layers = bar->subviews();
      for (auto it = layers.rbegin(); it != layers.rend() && items.empty(); ++it) collectControls(**it, items);
      for (const View* item : items) {
        const gfx::Rect ir = screenRectOf(*item, item->bounds());
        const std::string text = itemText(*item);
        if (const double off = overhang(ir, screen_); off > settings_.slack) {
          add(LayoutCheck::TabBar, *item, text, "item " + figures(off) + " pt off the screen at " + where(ir), ir);
          continue;
        }
        // Under a page or the keyboard that covers it, the bar is not there to be tapped.
        if (!bar->isUserInteractionEnabled() || order_.hides(*item, ir) || underKeyboard(ir)) continue;
        if (auto missed = tapMisses(*item, *bar, ir)) add(LayoutCheck::TabBar, *item, text, *missed, ir);
      }
    }
  }

  // The keyboard while it shows: its window along the screen's foot and as wide as the screen,
  // no larger than what it shows (the rest would hold the taps of what lies under it), and
  // clear of the status bar.
  void checkKeyboard() {
    const std::shared_ptr<Window> window = Keyboard::window();
    if (!window || window->isHidden()) return;
    const gfx::Rect frame = window->frame();
    const gfx::Rect shown = keyboardShown();
    const bool alongFoot = spans(frame) && std::fabs(frame.maxY() - screen_.maxY()) <= settings_.slack;
    const bool fits = !shown.isNull() && overhang(frame, shown) <= settings_.slack;
    if (!alongFoot || !fits) {
      add(LayoutCheck::Keyboard, *window, "",
          "the keyboard window covers " + where(frame) + " and shows " + (shown.isNull() ? "nothing" : where(shown)) +
              " on the " + where(screen_) + " screen",
          frame);
    }
    const gfx::Rect band(screen_.minX(), screen_.minY(), screen_.width(), statusFoot_);
    if (statusFoot_ > 0 && !shown.isNull() && meets(shown, band, settings_.slack)) {
      add(LayoutCheck::Covered, *window, "", "the keyboard lies over the status bar at " + where(shown.intersection(band)),
          shown.intersection(band));
    }
  }

  void checkTitleBars(const AuditContext& context) {
    for (const View* bar : settings_.titleBars) {
      if (!bar || !order_.painted(*bar) || !shownNow(*bar) || bar->bounds().isEmpty()) continue;
      const gfx::Rect r = screenRectOf(*bar, bar->bounds());
      const View* page = pageViewOf(*bar);
      if (page) {
        // The part of the page that can be seen (a page in a pop-over: the panel's).
        const gfx::Rect pr = screenRectOf(*page, page->bounds()).intersection(maskedArea(*page, screen_));
        if (!settings_.pageAside &&
            (std::fabs(r.minX() - pr.minX()) > settings_.slack || std::fabs(r.maxX() - pr.maxX()) > settings_.slack)) {
          add(LayoutCheck::Span, *bar, "", "the title bar spans " + where(r) + " of its page's " + where(pr), r);
        }
      }
      const gfx::Rect seen = r.intersection(maskedArea(*bar, screen_));
      const bool atTop = !seen.isNull() && seen.minY() <= statusFoot_ + settings_.slack;
      if (atTop && !settings_.pageAside && !inSmallPopover(*bar) && !spans(r)) {
        add(LayoutCheck::Span, *bar, "", "the title bar spans " + where(r) + " of the " + where(screen_) + " screen", r);
      }
      if (page) checkDrawnOver(*bar, *page, seen, context);
      if (const gfx::Rect under = keyboardShown().intersection(seen); meets(under, seen, settings_.slack)) {
        add(LayoutCheck::Covered, *bar, "", "the title bar lies under the keyboard at " + where(under), under);
      }
      if (atTop) checkBand(*bar, r);
      checkTaps(*bar, seen);
    }
  }

  void checkStatusBand(const AuditContext& context) {
    if (statusFoot_ <= 0) return;
    const gfx::Rect band(screen_.minX(), screen_.minY(), screen_.width(), statusFoot_);
    for (const DrawnText& drawn : context.texts) {
      if (!drawn.view || blank(drawn.text) || rotated(drawn.transform)) continue;
      // A notice in a window of its own over the status bar belongs there.
      if (Window* w = drawn.view->window(); w && w->frame().maxY() <= statusFoot_ + settings_.slack) continue;
      const gfx::Rect ink = drawn.transform.apply(geometryOf(drawn).ink);
      const gfx::Rect now = drawn.drawClip.intersection(maskedArea(*drawn.view, screen_)).intersection(screen_);
      const gfx::Rect visible = order_.uncovered(*drawn.view, ink.intersection(now));
      if (visible.isNull() || !meets(visible, band, settings_.slack)) continue;
      add(LayoutCheck::Covered, *drawn.view, drawn.text, "text under the status bar at " + where(visible), visible);
    }
  }

private:
  bool spans(const gfx::Rect& r) const {
    return r.minX() <= screen_.minX() + settings_.slack && r.maxX() >= screen_.maxX() - settings_.slack;
  }
  // What the keyboard window shows while it is up, on the screen; null when it is down.
  static gfx::Rect keyboardShown() {
    const std::shared_ptr<Window> window = Keyboard::window();
    gfx::Rect shown = gfx::Rect::null();
    if (!window || window->isHidden()) return shown;
    for (const auto& child : window->subviews()) {
      if (child->isHidden() || child->alpha() <= 0.01 || child->bounds().isEmpty()) continue;
      shown = shown.unionWith(screenRectOf(*child, child->bounds()));
    }
    return shown;
  }
  // Lies where the keyboard shows: the keyboard rightly holds its taps.
  bool underKeyboard(const gfx::Rect& r) const {
    const gfx::Rect shown = keyboardShown();
    return !shown.isNull() && overhang(r, shown) <= settings_.slack;
  }
  // What a tap at the middle of `target` (on the screen at `r`) reaches when not the target
  // itself; nothing when it reaches it or a layer over the whole screen rightly holds it (a
  // pop-over's backdrop, a message's dimming). The bar, or a page behind it that spans the
  // screen, holds it wrongly, as does a window that shows nothing where the tap lands (one left
  // larger than its content).
  std::optional<std::string> tapMisses(const View& target, const View& bar, const gfx::Rect& r) const {
    const gfx::Point middle{r.midX(), r.midY()};
    Window* window = Application::shared().windowAt(middle);
    View* hit = window ? window->hitTest(window->convertFromScreen(middle), nullptr) : nullptr;
    if (hit && hit->isDescendantOf(&target)) return std::nullopt;
    if (hit && hit != window && !hit->isDescendantOf(&bar) && !bar.isDescendantOf(hit) &&
        overhang(screen_, screenRectOf(*hit, hit->bounds())) <= settings_.slack) {
      return std::nullopt;
    }
    if (hit && hit == window) return "a tap at its middle reaches the window " + layoutViewName(*hit) + ", which shows nothing there";
    return "a tap at its middle reaches " + (hit ? layoutViewName(*hit) : std::string("nothing"));
  }
  // Each control of a title bar takes a tap at the middle of what shows of it (the back arrow
  // or the close button is the way off the page): not another control of the bar or of its
  // page laid over it, not the bar or the page behind it, not a window that shows nothing
  // there, nor the keyboard. A page drawn over part of the control (a pop-over) leaves the
  // rest to be tapped; one over the whole screen rightly holds the taps.
  void checkTaps(const View& bar, const gfx::Rect& seen) {
    if (seen.isNull() || !bar.isUserInteractionEnabled() || settings_.pageAside) return;
    std::vector<const View*> controls;
    for (const auto& child : bar.subviews()) collectControls(*child, controls);
    for (const View* control : controls) {
      if (!control->isUserInteractionEnabled()) continue;
      const gfx::Rect cr = order_.uncovered(*control, screenRectOf(*control, control->bounds()).intersection(seen));
      if (cr.isNull() || cr.width() <= settings_.slack || cr.height() <= settings_.slack) continue;
      if (auto missed = tapMisses(*control, bar, cr)) add(LayoutCheck::Taps, *control, itemText(*control), *missed, cr);
    }
  }
  static std::string where(const gfx::Rect& r) {
    return figures(r.minX()) + "," + figures(r.minY()) + " " + figures(r.width()) + "x" + figures(r.height());
  }
  static std::string itemText(const View& item) {
    std::string text;
    for (const auto& child : item.subviews()) {
      if (auto* label = dynamic_cast<const Label*>(child.get()); label && !label->isHidden()) text += label->text();
    }
    return text.empty() ? "#" + std::to_string(item.tag()) : text;
  }
  // Inside a pop-over's panel narrower than the screen.
  bool inSmallPopover(const View& view) const {
    for (const View* v = &view; v; v = v->superview()) {
      if (ViewController* c = v->viewController(); c && c->popoverController()) {
        const gfx::Rect r = screenRectOf(*v, v->bounds()).intersection(maskedArea(*v, screen_));
        return !spans(r);
      }
    }
    return false;
  }
  // A view of the bar's own page painted after the bar over it, or one of its texts.
  void checkDrawnOver(const View& bar, const View& page, const gfx::Rect& seen, const AuditContext& context) {
    if (seen.isNull()) return;
    const View* over = nullptr;
    gfx::Rect where;
    order_.forEachCoverAfter(bar, [&](const View& view, const gfx::Rect& area) {
      if (over || view.isDescendantOf(&bar) || !view.isDescendantOf(&page)) return;
      if (meets(area, seen, settings_.slack)) {
        over = &view;
        where = area.intersection(seen);
      }
    });
    std::string text;
    if (!over) {
      const int at = order_.orderOf(bar);
      for (const DrawnText& drawn : context.texts) {
        if (!drawn.view || blank(drawn.text) || drawn.view->isDescendantOf(&bar) || !drawn.view->isDescendantOf(&page) ||
            order_.orderOf(*drawn.view) <= at) {
          continue;
        }
        const gfx::Rect ink = drawn.transform.apply(geometryOf(drawn).ink);
        const gfx::Rect visible =
            ink.intersection(drawn.drawClip.intersection(maskedArea(*drawn.view, screen_)).intersection(screen_));
        if (!visible.isNull() && meets(visible, seen, settings_.slack)) {
          over = drawn.view;
          text = drawn.text;
          where = visible.intersection(seen);
          break;
        }
      }
    }
    if (over) {
      add(LayoutCheck::Covered, bar, text, "the title bar is drawn over by " + layoutViewName(*over) + " at " +
                                               ScreenRules::where(where), where);
    }
  }
  // The first control or text of a bar at the screen's top sits right under the status bar.
  void checkBand(const View& bar, const gfx::Rect& r) {
    double top = r.maxY();
    for (const auto& child : bar.subviews()) {
      if (child->isHidden() || child->alpha() <= 0.01) continue;
      const gfx::Rect c = screenRectOf(*child, child->bounds());
      if (c.width() <= 0 || c.height() <= 0) continue;
      top = std::min(top, c.minY());
    }
    if (top >= r.maxY()) return;
    if (const double gap = top - std::max(statusFoot_, r.minY()); gap > settings_.band) {
      add(LayoutCheck::Band, bar, "",
          figures(gap) + " pt empty between the status bar and the title bar's first control", r);
    }
  }
  void add(LayoutCheck check, const View& view, std::string text, std::string detail, gfx::Rect rect) {
    findings.push_back({check, layoutViewName(view), std::move(text), std::move(detail), rect});
  }

  const WholeScreenSettings& settings_;
  gfx::Rect screen_;
  PaintOrder order_;
  double statusFoot_ = 0;
};

}  // namespace

std::string_view layoutCheckName(LayoutCheck check) {
  switch (check) {
    case LayoutCheck::Cut: return "cut";
    case LayoutCheck::Clipped: return "clipped";
    case LayoutCheck::Outside: return "outside";
    case LayoutCheck::Overlap: return "overlap";
    case LayoutCheck::Contrast: return "contrast";
    case LayoutCheck::Small: return "small";
    case LayoutCheck::Blank: return "blank";
    case LayoutCheck::TabBar: return "tab-bar";
    case LayoutCheck::Covered: return "covered";
    case LayoutCheck::Span: return "span";
    case LayoutCheck::Band: return "band";
    case LayoutCheck::Keyboard: return "keyboard";
    case LayoutCheck::Taps: return "taps";
    case LayoutCheck::ListTop: return "list-top";
  }
  return "?";
}

double contrastRatio(double red1, double green1, double blue1, double red2, double green2, double blue2) {
  return gfx::contrastRatio(gfx::Color::rgba(red1, green1, blue1), gfx::Color::rgba(red2, green2, blue2));
}

std::string layoutViewName(const View& view) {
  auto named = [](const View& v) {
    std::string name = v.className();
    if (v.tag() != 0) name += "#" + std::to_string(v.tag());
    return name;
  };
  std::string name = named(view);
  if (!isPlatformClass(view.className())) return name;
  for (const View* v = view.superview(); v; v = v->superview()) {
    if (!isPlatformClass(v->className())) return named(*v) + ">" + name;
    if (v->viewController() && !isPlatformClass(v->viewController()->className())) {
      return v->viewController()->className() + ">" + name;
    }
  }
  return name;
}

std::vector<LayoutFinding> auditScreen(const LayoutAuditSettings& settings) {
  const gfx::Rect screen = Device::current().screenBounds();
  AuditContext context(screen.size);
  Renderer::paintScreen(context, false);
  Auditor auditor(settings, screen);
  auditor.checkTexts(context);
  auditor.checkControls();
  if (settings.webPages) auditor.checkWebViews(context.pixelRows());
  return std::move(auditor.findings);
}

}  // namespace ui

namespace ui {

std::vector<LayoutFinding> auditWholeScreen(const WholeScreenSettings& settings) {
  const gfx::Rect screen = Device::current().screenBounds();
  AuditContext context(screen.size);
  Renderer::paintScreen(context, false);
  ScreenRules rules(settings, screen);
  rules.checkRoot();
  rules.checkTabBars();
  rules.checkTitleBars(context);
  rules.checkStatusBand(context);
  rules.checkKeyboard();
  return std::move(rules.findings);
}

}  // namespace ui
