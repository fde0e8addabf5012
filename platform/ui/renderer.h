// Painting view trees: a view and its subviews into any drawing context (views draw with
// drawRect in their bounds coordinates), a window or the whole screen into a bitmap at the
// device scale, written as PNG.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/image.h"

namespace gfx {
class CairoContext;
class Context;
}  // namespace gfx

namespace ui {

class View;
class Window;

// The context drawRect is drawing into (nullptr outside a paint).
gfx::Context* currentContext();
// The view whose own drawing (drawRect and the layers added to its layer) is being painted;
// nullptr outside a paint. Lets a context tell which view drew what.
View* currentPaintingView();

// What the status bar shows on its left and in its middle.
struct StatusBarContent {
  std::string time = "9:41";
  std::string carrier = "qzr";
};

class Renderer {
public:
  // Paints the view, placed by its frame in the context's current coordinates (the
  // superview's space), with its subviews. Hidden and fully transparent views are skipped.
  static void paintView(View& view, gfx::Context& context);
  // Paints a view's contents in its own bounds space (not placed by its frame).
  static void paintContents(View& view, gfx::Context& context);
  // Lays out and paints a window (its own coordinates) into a new bitmap at a scale
  // (0: the device scale).
  static std::unique_ptr<gfx::CairoContext> renderWindow(Window& window, double scale = 0);
  // Every visible window, lowest level first, and the status bar (over the windows below the
  // status-bar level, under the others), at the device scale.
  static std::unique_ptr<gfx::CairoContext> renderScreen(double scale = 0);
  // Paints what renderScreen paints into a context whose user units are screen points.
  static void paintScreen(gfx::Context& context, bool statusBar = true);
  // The picture files get the permission bits `mode` (the user's own by default).
  static bool writeWindowPng(Window& window, const std::filesystem::path& path, double scale = 0,
                             unsigned mode = 0600);
  static bool writeScreenPng(const std::filesystem::path& path, double scale = 0, unsigned mode = 0600);
  // The status bar as the device shows it over the windows.
  static void paintStatusBar(gfx::Context& context, double width);
  // What the status bar shows: a window host sets a provider (time of day, network); unset,
  // it shows fixed texts, so tests and headless shots stay the same run to run.
  static void setStatusBarProvider(std::function<StatusBarContent()> provider);
};

}  // namespace ui
