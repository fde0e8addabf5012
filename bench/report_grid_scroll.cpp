// Scrolling a report grid of 200 rows and 15 columns through all its rows, one row per
// frame, rendering the window at the device's resolution each time; beside a bare Cairo fill
// of a bitmap of the same size, with ratio lines (support/qzr_bench.h). The phone frame has
// a budget of its own: 8 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/gfx/cairo_context.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "support/qzr_bench.h"
#include "tests/src/controls/report_grid_sample.h"

namespace {

// The grid in a window of the device, scrolled one row further on every call.
qzrbench::Setup gridFrames(ui::Idiom idiom) {
  return [idiom] {
    ui::resetPlatformState();
    ui::Device::current().setIdiom(idiom);
    const gfx::Rect screen = ui::Device::current().screenBounds();
    auto window = std::make_shared<ui::Window>(screen);
    auto grid = qzrsample::quoteGrid({0, 20, screen.size.width, screen.size.height - 20}, 200);
    window->addSubview(grid);
    auto y = std::make_shared<double>(0);
    return qzrbench::Operation([window, grid, y] {
      auto* centre = grid->centerview();
      const double step = grid->nDefaultCellHeight();
      const double bottom = centre->contentSize().height - centre->frame().size.height;
      centre->setContentOffset(gfx::Point{0, *y}, false);
      auto ctx = ui::Renderer::renderWindow(*window);
      benchmark::DoNotOptimize(ctx.get());
      *y = *y + step > bottom ? 0 : *y + step;
    });
  };
}

// A bitmap of the device's screen at its scale, made and filled with one colour (the Cairo
// context the window is rendered into, with nothing but the fill).
qzrbench::Setup bareFill(ui::Idiom idiom) {
  return [idiom] {
    ui::Device::current().setIdiom(idiom);
    const gfx::Rect screen = ui::Device::current().screenBounds();
    const double scale = ui::Device::current().scale();
    return qzrbench::Operation([screen, scale] {
      gfx::CairoContext ctx(screen.size, scale);
      ctx.setFillColor(gfx::Color::rgb255(14, 16, 20));
      ctx.fillRect(screen);
      benchmark::DoNotOptimize(&ctx);
    });
  };
}

void gridRow(std::string row, std::string goal, ui::Idiom idiom) {
  qzrbench::Comparison c;
  c.row = std::move(row);
  c.goal = std::move(goal);
  c.project = gridFrames(idiom);
  c.referenceName = "bare Cairo fill of a bitmap of the same size";
  c.reference = bareFill(idiom);
  qzrbench::compare(std::move(c));
}

}  // namespace

int main(int argc, char** argv) {
  gridRow("one frame of the 200 x 15 report grid, phone, scale 2", "project<=8000", ui::Idiom::Phone);
  gridRow("one frame of the 200 x 15 report grid, tablet", "-", ui::Idiom::Pad);
  return qzrbench::runMain(argc, argv);
}
