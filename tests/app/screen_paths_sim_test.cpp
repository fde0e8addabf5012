// Screens along a person's paths, the whole client in-process against qzr-sim on each
// device: after every step of each path the whole screen keeps its rules (the tab bar's items
// inside the screen and each taking a tap at its middle, title bars spanning their pages, not
// drawn over by them and right under the status bar, the root page spanning the screen as it
// is turned). The paths are those that broke it: leaving the phone's landscape chart by its
// back arrow or by turning upright, opening a second group of the margin menu, turning the
// tablet, and the tablet's F9 page over the whole screen.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app_run.h"
#include "walk.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "framework/qzr_base_title_view_old.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/layout_audit.h"
#include "platform/ui/window.h"
#include "sim/engine/simulator.h"
#include "sim_config.h"
#include "support/home_fixture.h"
#include "support/pump.h"

namespace {

struct ScreenPath {
  const char* name;
  bool tablet;
  // Walk lines, one step each; the screen is checked after every one.
  std::vector<std::string> steps;
};

void PrintTo(const ScreenPath& path, std::ostream* out) { *out << path.name; }

// The phone's way to a stock page: the quotes tab, a market list, its first row.
const std::vector<std::string> kPhoneStockPage = {
    "tap 96,548",          "wait text \"沪深市场\"", "tap \"沪深市场\"",  "wait text \"沪深A股\"",
    "tap \"沪深A股\"",     "wait text \"上证A股\"",  "tap \"上证A股\"",   "pause 2",
    "tap 60,150",          "pause 2",
};

std::vector<std::string> then(std::vector<std::string> steps, const std::vector<std::string>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

const ScreenPath kScreenPaths[] = {
    // Sideways, then back by the title bar's arrow; the tabs are tapped after it.
    {"PhoneLandscapeChartLeftByItsArrow", false,
     then(kPhoneStockPage, {"rotate landscape-right", "pause 1", "tap 20,42", "pause 1", "tap 288,548", "pause 1"})},
    // Sideways, then upright again.
    {"PhoneLandscapeChartTurnedUpright", false,
     then(kPhoneStockPage, {"rotate landscape-right", "pause 1", "rotate portrait", "pause 1", "tap 224,548",
                            "pause 1"})},
    // Two groups of the margin menu opened one after the other, then closed.
    {"PhoneMarginMenuSecondGroup", false,
     {"tap 160,548", "wait text \"融资融券\"", "tap \"融资融券\"", "pause 2", "tap \"信用交易\"", "pause 1",
      "tap \"撤单\"", "pause 1", "tap \"撤单\"", "pause 1"}},
    // Turned to the other landscape and back.
    {"TabletTurnedBothWays", true, {"rotate landscape-right", "pause 1", "rotate landscape-left", "pause 1"}},
    // The detail panel's F9 page, over the whole screen.
    {"TabletF9Page", true, {"tap \"F9\"", "pause 2"}},
};

void collectTitleBars(const ui::View& view, std::vector<const ui::View*>& bars) {
  if (view.isHidden() || view.alpha() <= 0.01) return;
  if (dynamic_cast<const QZRUIBaseTitleViewOld*>(&view)) {
    bars.push_back(&view);
    return;
  }
  for (const auto& child : view.subviews()) collectTitleBars(*child, bars);
}

std::string describe(const std::vector<ui::LayoutFinding>& findings) {
  std::ostringstream out;
  for (const auto& f : findings) {
    out << ui::layoutCheckName(f.check) << " " << f.view << " \"" << f.text << "\" " << f.detail << "\n";
  }
  return out.str();
}

class ScreenPathsSimTest : public qzrtest::HomeTest, public ::testing::WithParamInterface<ScreenPath> {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    ASSERT_TRUE(simulator_.startAllRoles());
    ASSERT_TRUE(apptest::writeConfigurationFor(home(), apptest::simulatorPorts(simulator_)));
  }
  void TearDown() override {
    run_.reset();
    qzrMoblieStockComm::freeAllCommInstance();
    qzrtest::settle();
    simulator_.stop();
    metrics_.reset();
    ui::resetPlatformState();
    HomeTest::TearDown();
  }

  // Launched until the first tab shows, the disclaimer answered.
  void launch(bool tablet) {
    QzrAppRunSettings settings;
    settings.tablet = tablet;
    run_ = std::make_unique<QzrAppRun>(settings, [](const std::string&) {});
    run_->launch();
    ASSERT_TRUE(sys::MainLoop::shared().runUntil([&] { return run_->rootBuilt(); }, 60));
    ASSERT_TRUE(sys::MainLoop::shared().runUntil([] { return ui::Alerts::top() != nullptr; }, 10));
    ui::EventInjector::pressAlertButton(0);
    sys::MainLoop::shared().runFor(1);
  }

  static std::vector<ui::LayoutFinding> screenFindings() {
    ui::WholeScreenSettings rules;
    for (const auto& window : ui::Application::shared().windows()) {
      if (!window->isHidden()) collectTitleBars(*window, rules.titleBars);
    }
    return ui::auditWholeScreen(rules);
  }

  sim::Simulator simulator_;
  std::unique_ptr<QzrAppRun> run_;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_P(ScreenPathsSimTest, TheWholeScreenHoldsAfterEveryStep) {
  const ScreenPath& path = GetParam();
  launch(path.tablet);
  ASSERT_EQ(describe(screenFindings()), "") << "at the start";
  for (const std::string& step : path.steps) {
    QzrActionContext context;
    context.rootBuilt = [] { return true; };
    const QzrWalkOutcome outcome = qzrRunWalkText(step, path.name, context, 0.5);
    ASSERT_EQ(outcome.status, 0) << step << ": " << outcome.message;
    EXPECT_EQ(describe(screenFindings()), "") << "after \"" << step << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, ScreenPathsSimTest, ::testing::ValuesIn(kScreenPaths),
                         [](const ::testing::TestParamInfo<ScreenPath>& info) { return std::string(info.param.name); });

}  // namespace
