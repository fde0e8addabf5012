// Frames per second of rendering the sample screen (navigation bar, a table of 30 CJK rows,
// a tool bar and an alert) into a bitmap at the phone's resolution (640 x 1136 pixels).
#include <benchmark/benchmark.h>

#include "platform/gfx/cairo_context.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "tests/platform/ui/sample_screen.h"

namespace {

void setUpProfile(ui::Idiom idiom) {
  ui::resetPlatformState();
  ui::Device::current().setIdiom(idiom);
}

void BM_RenderSampleScreen(benchmark::State& state, ui::Idiom idiom) {
  setUpProfile(idiom);
  auto screen = qzrsample::buildSampleScreen();
  for (auto _ : state) {
    auto ctx = ui::Renderer::renderScreen();
    benchmark::DoNotOptimize(ctx.get());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  ui::resetPlatformState();
}

void BM_LayoutAndScrollTable(benchmark::State& state) {
  setUpProfile(ui::Idiom::Phone);
  auto screen = qzrsample::buildSampleScreen(false);
  auto* table = screen.page->table();
  double y = 0;
  for (auto _ : state) {
    y = y >= 1000 ? 0 : y + 37;
    table->setContentOffset({0, y});
    benchmark::DoNotOptimize(table->visibleCells().size());
  }
  ui::resetPlatformState();
}

}  // namespace

BENCHMARK_CAPTURE(BM_RenderSampleScreen, phone, ui::Idiom::Phone)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderSampleScreen, tablet, ui::Idiom::Pad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutAndScrollTable);
BENCHMARK_MAIN();
