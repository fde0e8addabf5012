// Fixture of the mobile-number login tests: the hub harness's window and tab stacks, fixed
// font metrics, the repository's page definitions, and a fake trading link on 127.0.0.1 that
// keeps every request and answers the actions a test gives fields for (echoing the request
// number), or nothing.
#pragma once
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_comm_services.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_server_list_deal.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_keychain.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "shell/qzr_ui_sys_login_view.h"
#include "shell/qzr_ui_sys_login_view_controller.h"
#include "src/comm/fake_link_server.h"
#include "support/recorded.h"

namespace shelltest {

using Fields = std::vector<std::pair<std::string, std::string>>;

class SysLoginTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    qzrSetBundleName("WKVN_iphone");
    QZRCSystermConfig::freeShareClass();
    QZRCSystermConfig::getShareClass();
    qzrUserData::getShareClass();
    links = linktest::FakeLinkServer::start();
    links->setResponder([this](const linktest::ReceivedRequest& r) { return respond(r); });
    auto list = QZRServerListDeal::getShareClass();
    list->SetAllAddress("127.0.0.1");
    list->SetAllPort(links->port());
    qzrMoblieStockComm::getShareInstance()->onInitGCDDataSocket();
    ASSERT_TRUE(linktest::pumpUntil([this] { return links->countAction(kQzrHeartbeatAction) >= 1; }));
    linktest::settle();
  }
  void TearDown() override {
    for (auto& [id, nav] : tabs_) nav->setViewControllers({}, false);
    qzrMoblieStockComm::freeAllCommInstance();
    linktest::settle();
    links.reset();
    sys::MainLoop::shared().drain();
    metrics_.reset();
    HubTest::TearDown();
  }

  std::string respond(const linktest::ReceivedRequest& r) {
    if (r.action == kQzrHeartbeatAction) return linktest::answerFrame(kQzrHeartbeatAction, {});
    auto it = answers.find(r.action);
    if (it == answers.end()) return {};
    return linktest::answerFrame(r.action, it->second, r.reqno);
  }

  // The login page as the hub opens it for 10301, laid out.
  std::shared_ptr<qzrUISysLoginViewController> openLoginPage() {
    QZRUIBaseVCMsg::OnMsg(10301);
    window_->layoutNow();
    auto pages = shownPagesOf<qzrUISysLoginViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  std::shared_ptr<qzrUISysLoginView> openLoginView() {
    auto page = openLoginPage();
    return page ? page->pLoginView() : nullptr;
  }
  static void type(qzrUISysLoginView& view, int64_t tag, const std::string& text) {
    view.pLoginView()->setEditorText(text, std::nullopt, tag);
  }

  // The requests of an action that reached the link, waiting for `count` of them.
  qzrtest::Recorded<linktest::ReceivedRequest> sent(uint16_t action, int count = 1) {
    EXPECT_TRUE(linktest::pumpUntil([&] { return links->countAction(action) >= count; })) << action;
    qzrtest::Recorded<linktest::ReceivedRequest> out;
    for (const auto& r : links->requests())
      if (r.action == action) out.push_back(r);
    return out;
  }
  int sentCount(uint16_t action) {
    linktest::settle();
    return links->countAction(action);
  }
  // A field of a request, matched ignoring case; "<none>" when absent.
  static std::string field(const linktest::ReceivedRequest& r, const std::string& key) {
    for (const auto& [k, v] : r.fields) {
      if (k.size() == key.size() && std::equal(k.begin(), k.end(), key.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
          }))
        return v;
    }
    return "<none>";
  }
  // Waits until the answers in flight were handled.
  void handled() { linktest::settle(); }

  static std::string keychainMobile() {
    auto stored = qzrKeyChain::load(qzrKeyChainMobileCodeName());
    return stored && stored->is_string() ? stored->get<std::string>() : "<none>";
  }

  // Text measured by the real fonts (for pictures to look at).
  void useRealFontMetrics() { metrics_.reset(); }

  std::shared_ptr<linktest::FakeLinkServer> links;
  std::map<uint16_t, Fields> answers;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

}  // namespace shelltest
