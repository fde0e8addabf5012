/*
 * Paints windows and their view trees into a drawing context, for one window or the whole screen,
 * and can write the result as PNG. Each view is placed by its centre, transform and bounds, then
 * its background, own drawing, sublayers, subviews and border follow from back to front.
 * Presentation values are used throughout, so a picture taken during an animation shows its
 * current state. The context and view being painted are kept in file-wide variables, saved and
 * restored around nested painting. Window layout runs before painting, so frames are settled
 * first.
 */
#include "platform/ui/renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/cairo_context.h"
#include "platform/gfx/context.h"
#include "platform/sys/clock.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/layer.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace ui {

namespace {
gfx::Context* g_current = nullptr;
View* g_currentView = nullptr;

std::function<StatusBarContent()>& statusBarProvider() {
  // Allocated once and never freed, so the provider stays usable even while other static objects
  // are being destroyed at exit.
  static auto* provider = new std::function<StatusBarContent()>;
  return *provider;
}

// Offset and fade a running transition gives the content.
void applyTransition(const View& view, gfx::Context& ctx) {
  for (const auto& key : view.layer().animationKeys()) {
    auto a = std::dynamic_pointer_cast<Transition>(view.layer().animationForKey(key));
    if (!a) continue;
    // Progress scales the effect: at 0.25, content 320 wide coming from the right is drawn 240
    // points to the right, and a fade multiplies the alpha by 0.25. Several running transitions
    // add up.
    double p = a->progress(sys::Clock::now());
    gfx::Size s = view.bounds().size;
    if (a->type == "fade") {
      ctx.setAlpha(ctx.state().alpha * p);
      continue;
    }
    double rest = 1 - p;
    if (a->subtype == "fromRight") ctx.translate(s.width * rest, 0);
    else if (a->subtype == "fromLeft") ctx.translate(-s.width * rest, 0);
    else if (a->subtype == "fromTop") ctx.translate(0, -s.height * rest);
    else if (a->subtype == "fromBottom") ctx.translate(0, s.height * rest);
  }
}
}  // namespace

gfx::Context* currentContext() { return g_current; }

View* currentPaintingView() { return g_currentView; }

void Renderer::paintContents(View& view, gfx::Context& ctx) {
  const Layer& layer = view.layer();
  gfx::Rect b = view.presentationBounds();
  ctx.save();
  applyTransition(view, ctx);
  paintLayerBackground(layer, b, view.presentationBackgroundColor(), ctx);
  // The old values go back after drawing because a view's drawing may itself paint another view.
  // Without that, the outer view would continue with the inner one's context.
  gfx::Context* previous = g_current;
  View* previousView = g_currentView;
  g_current = &ctx;
  g_currentView = &view;
  ctx.save();
  view.drawRect(ctx, b);
  ctx.restore();
  g_current = previous;
  // Cleared after drawing, so a redraw request that the view makes on itself while drawing is
  // dropped rather than repeated for every picture.
  view.clearNeedsDisplay();
  // Layers added to the view's layer draw over its own drawing, under its subviews.
  paintSublayers(layer, ctx);
  // Restored only after the sublayers are painted, so they still find this view as the one being
  // painted.
  g_currentView = previousView;
  // A view's drawing may move its subviews (a panel placing its buttons as it draws): they
  // lay out now, so this picture shows their contents where their frames are.
  for (const auto& child : std::vector<std::shared_ptr<View>>(view.subviews())) {
    if (child->needsLayout()) child->layoutIfNeeded();
  }
  // The list is read again because the layout above may have changed it. The stable sort keeps
  // subview order among equal z positions.
  std::vector<std::shared_ptr<View>> children = view.subviews();
  std::stable_sort(children.begin(), children.end(),
                   [](const auto& a, const auto& c) { return a->layer().zPosition < c->layer().zPosition; });
  for (auto& child : children) paintView(*child, ctx);
  ctx.restore();
  // Comes last so the border lies over the subviews.
  paintLayerBorder(layer, b, ctx);
}

void Renderer::paintView(View& view, gfx::Context& ctx) {
  if (view.isHidden()) return;
  double alpha = view.presentationAlpha();
  if (alpha <= 0) return;
  gfx::Point c = view.presentationCenter();
  gfx::Rect b = view.presentationBounds();
  ctx.save();
  ctx.translate(c.x, c.y);
  gfx::AffineTransform t = view.presentationTransform();
  if (!t.isIdentity()) ctx.concat(t);
  // Moves the middle of the bounds onto the centre, so the transform turns and scales about the
  // middle. With centre (50, 50) and bounds 100 by 100 from (0, 0), the corner lands at (0, 0); a
  // bounds origin of y = 30 shifts the content up by 30.
  ctx.translate(-b.origin.x - b.size.width / 2, -b.origin.y - b.size.height / 2);
  // Alpha multiplies down the tree: a view at 0.5 inside another at 0.5 paints at 0.25.
  ctx.setAlpha(ctx.state().alpha * alpha);
  paintContents(view, ctx);
  ctx.restore();
}

std::unique_ptr<gfx::CairoContext> Renderer::renderWindow(Window& window, double scale) {
  if (scale <= 0) scale = Device::current().scale();
  window.layoutNow();
  auto ctx = std::make_unique<gfx::CairoContext>(window.bounds().size, scale);
  ctx->translate(-window.bounds().origin.x, -window.bounds().origin.y);
  // Contents are painted directly, so the window's own position, transform, alpha and hidden flag
  // have no effect on this picture.
  paintContents(window, *ctx);
  return ctx;
}

void Renderer::paintStatusBar(gfx::Context& ctx, double width) {
  const auto& app = Application::shared();
  if (app.isStatusBarHidden()) return;
  double h = app.statusBarHeight();
  gfx::Color ink = app.statusBarStyle() == StatusBarStyle::LightContent ? gfx::Color::white() : gfx::Color::black();
  ctx.save();
  ctx.setFillColor(ink);
  gfx::Font font = gfx::Font::boldSystem(12);
  double lh = gfx::FontMetrics::current().lineHeight(font);
  gfx::TextOptions center;
  center.alignment = gfx::TextAlignment::Center;
  const auto& provider = statusBarProvider();
  // With no provider set, default content is used, since calling an empty function would throw.
  const StatusBarContent content = provider ? provider() : StatusBarContent{};
  ctx.drawText(content.time, gfx::Point{0, (h - lh) / 2}, width, font, center);
  ctx.drawText(content.carrier, gfx::Point{6, (h - lh) / 2}, 80, gfx::Font::system(12), {});
  if (app.isNetworkActivityIndicatorVisible()) {
    // The network-activity spinner after the carrier: twelve spokes, fading round.
    const double carrier = gfx::FontMetrics::current().measure(content.carrier, gfx::Font::system(12)).width;
    // The text starts at 6 and is held to 80 wide, and the spinner's centre is 12 past its end: a
    // carrier name 40 wide puts it at x = 58.
    const gfx::Point centre{6 + std::min(carrier, 80.0) + 12, h / 2};
    ctx.setLineWidth(1.5);
    for (int i = 0; i < 12; ++i) {
      const double angle = i * M_PI / 6;
      const double c = std::cos(angle), s = std::sin(angle);
      // Opacity climbs from 0.25 at the first spoke to 1 at the twelfth.
      ctx.setStrokeColor(ink.withAlpha(0.25 + 0.75 * i / 11));
      ctx.strokeLine({centre.x + 3 * c, centre.y + 3 * s}, {centre.x + 6 * c, centre.y + 6 * s});
    }
  }
  // Placed from the right edge: at width 320 the outline spans 289 to 313, the filling 291 to 309,
  // and the tip starts at 314.
  gfx::Rect battery(width - 31, 6, 24, 9);
  ctx.setStrokeColor(ink);
  ctx.setLineWidth(1);
  ctx.addRoundedRect(battery, 2);
  ctx.strokePath();
  ctx.fillRect(gfx::Rect(battery.origin.x + 2, battery.origin.y + 2, 18, 5));
  ctx.fillRect(gfx::Rect(battery.maxX() + 1, battery.origin.y + 3, 1.5, 3));
  ctx.restore();
}

void Renderer::setStatusBarProvider(std::function<StatusBarContent()> provider) {
  statusBarProvider() = std::move(provider);
}

std::unique_ptr<gfx::CairoContext> Renderer::renderScreen(double scale) {
  if (scale <= 0) scale = Device::current().scale();
  gfx::Rect screen = Device::current().screenBounds();
  auto ctx = std::make_unique<gfx::CairoContext>(screen.size, scale);
  paintScreen(*ctx);
  return ctx;
}

void Renderer::paintScreen(gfx::Context& ctx, bool statusBar) {
  gfx::Rect screen = Device::current().screenBounds();
  ctx.save();
  ctx.setFillColor(gfx::Color::black());
  ctx.fillRect(screen);
  ctx.restore();
  // The status bar lies over the application's windows and under those at its own level or
  // above (a notice over the status bar, an alert), as on the device.
  bool statusBarPainted = !statusBar;
  for (auto& w : Application::shared().windows()) {
    if (!statusBarPainted && w->windowLevel() >= WindowLevelStatusBar) {
      paintStatusBar(ctx, screen.size.width);
      statusBarPainted = true;
    }
    w->layoutNow();
    paintView(*w, ctx);
  }
  // Reached with the flag unset when no window is at the status bar's level or above, including
  // when there are no windows.
  if (!statusBarPainted) paintStatusBar(ctx, screen.size.width);
}

bool Renderer::writeWindowPng(Window& window, const std::filesystem::path& path, double scale, unsigned mode) {
  return renderWindow(window, scale)->writePng(path, mode);
}

bool Renderer::writeScreenPng(const std::filesystem::path& path, double scale, unsigned mode) {
  return renderScreen(scale)->writePng(path, mode);
}

}  // namespace ui
