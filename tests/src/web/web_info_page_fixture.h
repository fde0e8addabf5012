// Fixture of the web info page tests (qzrWebInfoContentViewController, opened by hub 10061
// with the web library's real classes): the hub harness's window on the phone or the
// tablet, fixed font metrics, pages titled by their path, the loopback port 9000, a main
// title, and the hub's messages recorded.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/qzr_msg_host.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/headless_web_engine.h"
#include "web_page_fetch.h"
#include "web/qzr_web_info_content_view_controller.h"
#include "web/qzr_web_registration.h"

namespace hubtest {

class WebInfoPageTest : public HubTest {
protected:
  using Info = qzrWebInfoContentViewController;

  void SetUp() override {
    qzrRegisterWebClasses();
    HubTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    qzrtest::useTitledPages();
    prepare(false);
  }
  void TearDown() override {
    ui::WebView::setDefaultEngineFactory(nullptr);
    HubTest::TearDown();
    metrics_.reset();
  }
  void prepare(bool pad) {
    useDevice(pad);
    qzrmsg::setLocalServerPort(9000);
    setConfig(sys::Value{{"MainTitle", "汇泽证券"}});
    recordSentMessages();
  }
  void settle() {
    for (int i = 0; i < 3; ++i) {
      window_->layoutNow();
      sys::MainLoop::shared().drain();
    }
  }
  // Hub 10061 with the parameter text; the page it shows last.
  std::shared_ptr<Info> open(const std::string& params) {
    QZRUIBaseVCMsg::OnMsg(10061, sys::Param(params), {});
    settle();
    auto pages = shownPagesOf<Info>();
    return pages.empty() ? nullptr : pages.back();
  }
  static ui::HeadlessWebEngine& engineOf(Info& page) {
    return *dynamic_cast<ui::HeadlessWebEngine*>(page.pWebView()->getCurWebView()->engine());
  }
  // The hub's messages other than the web views' busy indicator.
  std::vector<std::string> hub() const {
    std::vector<std::string> out;
    for (const auto& m : sent_)
      if (!(m.id == 3100 && m.w.rfind("text:10049", 0) == 0) && m.id != 1004 && m.id != 10061)
        out.push_back(std::to_string(m.id) + " " + m.w);
    return out;
  }

  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

}  // namespace hubtest
