// Fixture of the application launched through its delegate against qzr-sim in-process, on
// the virtual clock, for phone and tablet (the test's parameter): the brand's configuration
// pointed at the simulator, the launch run to the real root, the screen written as PNG.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "comm/qzr_server_list_deal.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_data_base.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "framework/qzr_navigation.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/net/reachability.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/value.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "shell/qzr_app_delegate.h"
#include "shell/qzr_app_launch.h"
#include "shell/qzr_app_obj_service.h"
#include "shell/qzr_app_obj_shell.h"
#include "shell/qzr_init_report_market_menu.h"
#include "shell/qzr_push_data_obj.h"
#include "sim/engine/simulator.h"
#include "support/comm/sim_quote_link.h"
#include "support/home_fixture.h"
#include "web/qzr_http_server.h"

namespace shelltest {

class AppSimTest : public qzrtest::HomeTest,
                   protected qzrtest::SimQuoteLink,
                   public ::testing::WithParamInterface<ui::Idiom> {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    ui::Device::current().setIdiom(GetParam());
    // The brand's configuration, as the application object's creation reads it.
    qzrSetBundleName("WKVN_iphone");
    ASSERT_TRUE(startSimulator());
    auto list = QZRServerListDeal::getShareClass();
    list->SetJYPort(simulator.port(sim::Role::Trade));
    list->SetZXPort(simulator.port(sim::Role::Info));
    list->SetKHPort(simulator.port(sim::Role::AccountOpening));
    list->SetQzrJHServer("127.0.0.1");
    auto config = QZRCSystermConfig::getShareClass();
    config->setQzriniturl("");  // no launch image fetched from outside
    config->setBJHOpen(1);
    config->setQzrJHPort(simulator.port(sim::Role::Balancing));
  }
  void TearDown() override {
    if (delegate) delegate->window()->setRootViewController(nullptr);
    delegate.reset();
    QZRAppObjService::freeShareInstance();
    QZRAppObj::freeShareInstance();
    QZRInitReportMarketMenu::freeShareInstance();
    qzrPushDataObj::freeShareInstance();
    qzrlocalHTTPServer::freeShareInstance();
    qzrSetRootTabBarController({});
    qzrSetCurrentNavigationController({});
    qzrSetHostNavigationController({});
    net::Reachability::freeShared();
    qzrWaitForStockDataBase();
    stopSimulator();
    ui::resetPlatformState();
    HomeTest::TearDown();
  }

  // Launches and runs the main loop until the real root is the window's (at most `limit`
  // seconds of virtual time).
  bool launchAndStart(std::optional<sys::Value> options = std::nullopt, double limit = 40) {
    delegate = qzrLaunchApplication(options);
    if (!delegate) return false;
    return sys::MainLoop::shared().runUntil([] { return QZRAppObjShell::bInitApplication(); }, limit);
  }

  // The screen as PNG into QZR_UI_SAMPLE_DIR when it is set, to look at.
  void writeScreen(const std::string& name) {
    const char* dir = std::getenv("QZR_UI_SAMPLE_DIR");
    if (!dir) return;
    gfx::ScopedFontMetrics pango(nullptr);
    ui::EventInjector::settle(1);
    delegate->window()->layoutNow();
    auto ctx = ui::Renderer::renderScreen();
    ASSERT_NE(ctx, nullptr);
    ctx->writePng(std::filesystem::path(dir) / name);
  }

  std::shared_ptr<qzrAppDelegate> delegate;
};

}  // namespace shelltest
