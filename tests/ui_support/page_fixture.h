// Shared pieces of the page-framework tests: a fixture with a fresh home, the repository's
// resources, a clean platform, fixed font metrics and the virtual clock; and a root tab bar
// of navigation controllers standing in for the application shell's.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_navigation.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"
#include "support/home_fixture.h"

namespace qzrtest {

// Tabs of qzrUINavigationControllers; selecting a page type makes that tab current.
class TestTabBar : public qzrRootTabBar {
public:
  std::vector<std::shared_ptr<ui::NavigationController>> tabNavigationControllers() const override {
    return {tabs.begin(), tabs.end()};
  }
  // Records the page type with 0 for no options, 1 for options given.
  void didSelectItemByPageType(int32_t pageType, const sys::Param& options) override {
    selections.emplace_back(pageType, options.isNone() ? 0 : 1);
    for (auto& tab : tabs) {
      if (tab->nPageID() == pageType) qzrSetCurrentNavigationController(tab);
    }
  }
  int32_t getSideToClose() const override { return side; }
  std::shared_ptr<ui::ViewController> leftVC() const override { return left; }
  std::shared_ptr<ui::ViewController> rightVC() const override { return right; }

  // A tab with its root page; the first tab added becomes current.
  std::shared_ptr<qzrUINavigationController> addTab(int32_t pageID, std::shared_ptr<ui::ViewController> root) {
    auto nav = qzrUINavigationController::create(std::move(root));
    nav->setNPageID(pageID);
    if (tabs.empty()) qzrSetCurrentNavigationController(nav);
    tabs.push_back(nav);
    return nav;
  }

  std::vector<std::shared_ptr<qzrUINavigationController>> tabs;
  std::vector<std::pair<int32_t, int32_t>> selections;
  int32_t side = 0;
  std::shared_ptr<ui::ViewController> left;
  std::shared_ptr<ui::ViewController> right;
};

class PageTest : public HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
  }
  void TearDown() override {
    ui::resetPlatformState();
    // Pages closed during the test (or released with the windows just now) left no view on
    // a listener list.
    EXPECT_EQ(QZRUIBaseViewController::takeListenersLeftByClosedPages(), std::vector<std::string>());
    metrics_.reset();
    HomeTest::TearDown();
  }

  // Installs a root tab bar for the test.
  std::shared_ptr<TestTabBar> installTabBar() {
    tabBar_ = std::make_shared<TestTabBar>();
    qzrSetRootTabBarController(tabBar_);
    return tabBar_;
  }
  std::shared_ptr<ui::Window> makeKeyWindow() {
    auto w = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    w->makeKeyAndVisible();
    return w;
  }
  void drain() { sys::MainLoop::shared().drain(); }

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  std::shared_ptr<TestTabBar> tabBar_;
};

// Registers a class by name (the registry is reset between tests).
template <class T>
void registerPageClass(const std::string& name, const std::string& base) {
  sys::ClassRegistry::shared().addClass<T>(name, base);
}

}  // namespace qzrtest
