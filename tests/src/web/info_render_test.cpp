// The information screens drawn with qzr-sim's content, in the dark and the light skin: the
// tablet centre in both orientations, a phone list of two-line rows, and the article page on
// phone and tablet, the articles drawn by the real web engine. Written as PNG files to QZR_UI_SAMPLE_DIR when it is set, to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/qzr_skin.h"
#include "core/qzr_utility.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/webkit_web_engine.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "support/comm/sim_quote_link.h"
#include "support/pump.h"
#include "web/qzr_info_content_view.h"
#include "web/qzr_info_table_view.h"
#include "web/qzr_web_registration.h"
#include "web/qzr_zx_center_view_controller.h"
#include "web/qzr_zx_content_view_controller.h"

namespace {

using qzrtest::pumpUntil;

const char* skinName(int skin) { return skin == 0 ? "dark" : "light"; }

// A plain page holding one information list, as the phone pages embed it.
class InfoListSamplePage : public QZRUIBaseViewController {
public:
  std::string className() const override { return "infotestListSamplePage"; }
  void LoadLayoutView() override {
    onSetQzrTitleView(std::string("国内财经"), 257);
    auto base = qzrBaseView();
    if (!base || list) return;
    const double top = titleBarBottom();
    list = qzrInfoTableView::createWithFrame({0, top, base->bounds().size.width, base->bounds().size.height - top});
    list->setNCellRow(2);
    list->setHsString("1101");
    base->addSubview(list);
    list->setStockInfo_Request(nullptr, true);
  }
  void viewWillAppear(bool animated) override {
    QZRUIBaseViewController::viewWillAppear(animated);
    LoadLayoutView();
  }
  std::shared_ptr<qzrInfoTableView> list;
};

class InfoRenderTest : public hubtest::HubTest, protected qzrtest::SimQuoteLink {
protected:
  void SetUp() override {
    qzrRegisterWebClasses();
    HubTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
    ASSERT_TRUE(startSimulatorWithQuoteLink());
#ifdef QZR_HAVE_WEBENGINE
    // The articles are drawn by the real engine, as the client shows them.
    ui::WebView::setDefaultEngineFactory(ui::WebKitWebEngine::factory());
#endif
  }
  void TearDown() override {
    ui::WebView::setDefaultEngineFactory(nullptr);
    own_.reset();
    stopSimulator();
    HubTest::TearDown();
  }

  static std::string render(const std::string& file) {
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
    return ctx->pngBytes().value_or("");
  }
  // Hides every window shown so far except `keep`, so a screen shows one page's windows.
  static void hideWindowsBut(const ui::Window* keep) {
    for (const auto& w : ui::Application::shared().windows())
      if (w.get() != keep) w->setHidden(true);
  }
  // A page as the root of a stack in a key window of its own.
  void showAlone(const std::shared_ptr<ui::ViewController>& page) {
    auto nav = qzrUINavigationController::create(page);
    nav->setNavigationBarHidden(true);
    own_ = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    own_->setRootViewController(nav);
    own_->makeKeyAndVisible();
    hideWindowsBut(own_.get());
    own_->layoutNow();
  }
  // Whether the article's page shows the text (in the page's body).
  static bool shows(qzrInfoContentView& view, const std::string& text) {
    return pumpUntil(
        [&] {
          auto web = view.infoWebView();
          return web && !web->isLoading() &&
                 web->stringByEvaluatingJavaScriptFromString("document.body?document.body.innerText:''").find(text) !=
                     std::string::npos;
        },
        60);
  }

  std::shared_ptr<ui::Window> own_;
};

TEST_F(InfoRenderTest, CentreListAndArticlePagesInBothSkins) {
  gfx::ScopedFontMetrics pango(nullptr);
  for (int skin : {0, 1}) {
    SCOPED_TRACE(skinName(skin));
    qzrSetSkinIndex(skin);

    // The tablet centre, landscape then portrait.
    for (auto orientation : {ui::InterfaceOrientation::LandscapeLeft, ui::InterfaceOrientation::Portrait}) {
      useDevice(true);
      ui::Device::current().setOrientation(orientation);
      auto centre = std::make_shared<qzrZXCenterViewController>();
      showAlone(centre);
      ASSERT_TRUE(centre->qzrContentInfoView());
      ASSERT_TRUE(shows(*centre->qzrContentInfoView(), "央行开展逆回购操作"));
      own_->layoutNow();
      const bool landscape = ui::isLandscape(orientation);
      EXPECT_FALSE(render(std::string("info_centre_tablet_") + (landscape ? "landscape_" : "portrait_") +
                          skinName(skin) + ".png")
                       .empty());
      own_.reset();
    }

    // A phone list of two-line rows.
    useDevice(false);
    auto listPage = std::make_shared<InfoListSamplePage>();
    showAlone(listPage);
    ASSERT_TRUE(listPage->list);
    ASSERT_TRUE(pumpUntil([&] { return listPage->list->ayInfoData().size() >= 10; }));
    own_->layoutNow();
    EXPECT_FALSE(render(std::string("info_list_phone_") + skinName(skin) + ".png").empty());

    // The article page of one of its rows, pushed on a phone and in a pop-over on a tablet.
    for (bool pad : {false, true}) {
      useDevice(pad);
      hideWindowsBut(window_.get());
      auto item = listPage->list->ayInfoData()[0];
      QZRUIBaseVCMsg::OnMsg(3602, sys::Param(item), sys::Param(listPage->list));
      auto pages = shownPagesOf<qzrZXContentViewController>();
      ASSERT_EQ(pages.size(), 1u);
      ASSERT_TRUE(pages[0]->qzrInfoContent());
      ASSERT_TRUE(shows(*pages[0]->qzrInfoContent(), "央行开展逆回购操作"));
      window_->layoutNow();
      EXPECT_FALSE(render(std::string("info_article_") + (pad ? "tablet_" : "phone_") + skinName(skin) + ".png").empty());
      pages[0]->qzrInfoContent()->removeFromSuperview();
    }
    listPage->list->removeFromSuperview();
    own_.reset();
  }
}

}  // namespace
