// Frames per second of the desktop window: the home page rendered and presented (texture
// upload, copy, present) by the window runner under SDL's dummy video driver and software
// renderer, at phone and tablet size, zoom 1 and 2. Each iteration changes the page (a
// display request) so every pass renders a frame, as a scrolling list or ticking quote does.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app_registration.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "shell/qzr_home_page_view_controller.h"
#include "window_runner.h"

namespace {

void BM_WindowFrames(benchmark::State& state, ui::Idiom idiom, int zoom) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  ui::resetPlatformState();
  ui::Device::current().setIdiom(idiom);
  QzrWindowSettings settings;
  settings.zoom = zoom;
  settings.hidden = true;
  std::string error;
  auto runner = QzrWindowRunner::open(settings, &error);
  if (!runner) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto home = std::make_shared<qzrHomePageViewController_iphone>();
  auto nav = std::make_shared<ui::NavigationController>(home);
  auto window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  sys::MainLoop::shared().drain();
  runner->presentNow();
  // QZR_BENCH_PNG=DIR: the frame measured, to look at.
  if (const char* dir = std::getenv("QZR_BENCH_PNG")) {
    const std::string name = std::string(idiom == ui::Idiom::Pad ? "tablet" : "phone") + "-zoom" + std::to_string(zoom);
    ui::Renderer::writeScreenPng(std::filesystem::path(dir) / (name + ".png"), zoom);
  }
  for (auto _ : state) {
    home->view()->setNeedsDisplay();
    runner->presentNow();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  window.reset();
  runner.reset();
  ui::resetPlatformState();
}

}  // namespace

BENCHMARK_CAPTURE(BM_WindowFrames, phone_zoom1, ui::Idiom::Phone, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowFrames, phone_zoom2, ui::Idiom::Phone, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowFrames, tablet_zoom1, ui::Idiom::Pad, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowFrames, tablet_zoom2, ui::Idiom::Pad, 2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  qzrRegisterApplicationClasses();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
