// Frames per second of scrolling a report grid of 200 rows and 15 columns through all its
// rows, one row per frame, rendering the window at the device's resolution each time.
#include <benchmark/benchmark.h>

#include "platform/gfx/cairo_context.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "tests/src/controls/report_grid_sample.h"

namespace {

void BM_ScrollReportGrid(benchmark::State& state, ui::Idiom idiom) {
  ui::resetPlatformState();
  ui::Device::current().setIdiom(idiom);
  const gfx::Rect screen = ui::Device::current().screenBounds();
  auto window = std::make_shared<ui::Window>(screen);
  auto grid = qzrsample::quoteGrid({0, 20, screen.size.width, screen.size.height - 20}, 200);
  window->addSubview(grid);
  auto* centre = grid->centerview();
  const double step = grid->nDefaultCellHeight();
  const double bottom = centre->contentSize().height - centre->frame().size.height;
  double y = 0;
  for (auto _ : state) {
    centre->setContentOffset(gfx::Point{0, y}, false);
    auto ctx = ui::Renderer::renderWindow(*window);
    benchmark::DoNotOptimize(ctx.get());
    y = y + step > bottom ? 0 : y + step;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  ui::resetPlatformState();
}

}  // namespace

BENCHMARK_CAPTURE(BM_ScrollReportGrid, phone, ui::Idiom::Phone)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScrollReportGrid, tablet, ui::Idiom::Pad)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
