// The home page's ranking strip against qzr-sim in-process on the real quote link: the first
// page shows the top of the simulator's ranking, swipes page through it and wrap at both
// ends; a picture of the strip on a phone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/text.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"
#include "quotes/qzr_report_page.h"
#include "sim/engine/sim_home_ranking.h"
#include "support/comm/sim_quote_link.h"
#include "support/home_fixture.h"
#include "support/pump.h"

namespace {

using qzrtest::pumpUntil;

class ReportStripSimTest : public qzrtest::HomeTest, protected qzrtest::SimQuoteLink {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    ui::Device::current().setIdiom(ui::Idiom::Phone);
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    ASSERT_TRUE(startSimulatorWithQuoteLink());
    window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 320, 120));
    window->makeKeyAndVisible();
    strip = qzrReportPage::create(gfx::Rect(0, 36, 320, 48));
    window->addSubview(strip);
    strip->layoutIfNeeded();
  }
  void TearDown() override {
    if (strip) strip->removeFromSuperview();
    strip.reset();
    window.reset();
    stopSimulator();
    ui::resetPlatformState();
    metrics_.reset();
    HomeTest::TearDown();
  }
  // The codes of the simulator's ranking window from a position.
  std::vector<std::string> simCodes(int start) {
    sim::SimRequest request;
    request.fields = {{"StartPos", std::to_string(start)}, {"MaxCount", "2"}, {"Direction", "0"}};
    const sim::SimAnswer answer = sim::simHomeRankingAnswer(request, simulator.market());
    std::vector<std::string> codes;
    for (const auto& [key, value] : answer.fields) {
      if (key != "Grid") continue;
      const auto lines = sys::split(value, "\r\n");
      for (std::size_t i = 1; i < lines.size(); ++i)
        if (!lines[i].empty()) codes.push_back(sys::split(lines[i], "|")[4]);
    }
    return codes;
  }
  // Waits until the strip's cells show the codes.
  bool shows(const std::vector<std::string>& codes) {
    return pumpUntil([&] {
      for (std::size_t i = 0; i < 2; ++i) {
        const std::string want = i < codes.size() ? codes[i] : std::string("--");
        if (strip->cell(static_cast<int32_t>(i))->codeLabel()->text() != want) return false;
      }
      return true;
    });
  }
  void swipe(double from, double to) {
    strip->touchesBegan({std::make_shared<ui::Touch>(window.get(), gfx::Point(from, 60), 0)}, ui::Event{});
    strip->touchesEnded({std::make_shared<ui::Touch>(window.get(), gfx::Point(to, 60), 0.1)}, ui::Event{});
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<qzrReportPage> strip;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_F(ReportStripSimTest, PagesThroughTheRankingWithWrap) {
  strip->setStockInfo(nullptr, 1);
  ASSERT_TRUE(shows(simCodes(1)));
  const int32_t total = strip->countindex();
  ASSERT_GT(total, 4);
  auto shot = ui::Renderer::renderWindow(*window);
  ASSERT_NE(shot, nullptr);
  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) shot->writePng(std::filesystem::path(dir) / "home_strip_phone.png");

  swipe(250, 100);
  EXPECT_EQ(strip->curindex(), 3);
  ASSERT_TRUE(shows(simCodes(3)));
  swipe(100, 250);
  swipe(100, 250);  // back from the first page: the last one
  EXPECT_EQ(strip->curindex(), total - 1);
  ASSERT_TRUE(shows(simCodes(total - 1)));
  swipe(250, 100);  // on from the last page: the first again
  EXPECT_EQ(strip->curindex(), 1);
  ASSERT_TRUE(shows(simCodes(1)));
  qzrtest::settle();
}

}  // namespace
