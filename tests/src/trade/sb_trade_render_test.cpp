// The third-board pages drawn with real text metrics, written as PNG files to
// QZR_UI_SAMPLE_DIR when it is set, to look at: the six order definitions on the phone, and
// the tablet's quote view with its selector bar, list and open chooser.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "comm/qzr_moblie_stock_comm.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/renderer.h"
#include "support/comm/quote_link_double.h"
#include "trade/qzr_sb_trade_hq_view.h"
#include "trade/qzr_ui_sb_trade_buy_sell_view_controller.h"

namespace {

// Fixture for the drawn pages. Unlike the quote tests it installs no fixed metrics and does not
// log in during SetUp; each test picks its device first and logs in afterwards.
class SBTradeRenderTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
    setConfig(sys::Value::object());
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>(qzrMoblieStockComm::getShareInstance());
  }
  void TearDown() override {
    link_.reset();
    HubTest::TearDown();
  }
  void logIn() {
    qzrUserData::getShareClass()->setNsMobileCode("13800000000");
    setLogin(0x10000 | kQzrLoginStock);
  }
  // Draws the current screen. The file is written only when the variable is set, but the PNG bytes
  // are returned either way, so the tests check the drawing without a sample directory. An empty
  // string means no bytes were produced.
  static std::string shot(const std::string& file) {
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
    return ctx->pngBytes().value_or("");
  }

  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;
};

TEST_F(SBTradeRenderTest, TheSixOrderDefinitionsOnThePhone) {
  // Passing null instead of a metrics object gives this test real text metrics until the scope
  // ends.
  gfx::ScopedFontMetrics pango(nullptr);
  for (int64_t id : {3901, 3902, 3903, 3904, 13016, 13017}) {
    SCOPED_TRACE(id);
    useDevice(false);
    logIn();
    link_->clear();
    // The record handed over with the message carries code, seat and serial, which lets one loop
    // open six different forms from the same data.
    auto stock = qzrStockInfo::create();
    stock->setStockCode("830799");
    stock->setTradeUnit("002001");
    stock->setAppointmentSerial("20261201001");
    QZRUIBaseVCMsg::OnMsg(id, sys::Param(stock), sys::Param());
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUISBTradeBuySellViewController>();
    ASSERT_EQ(pages.size(), 1u);
    auto form = pages[0]->pView();
    // A buying form asks for its stock information with 150, a selling form with 151, so the
    // form's own flag decides which request to look for.
    auto request = link_->last(form->bBuyFlag() ? "150" : "151");
    ASSERT_TRUE(request);
    link_->answerNow(*request, {{"ErrorNo", "0"},
                                {"StockCode", "830799"},
                                {"Title", "前海科技"},
                                {"Grid", "C300000001|SBACCOUNT|5000|"},
                                {"Volume", "2"},
                                {"Usable", "60000.00"},
                                {"Price", "1.52"},
                                {"ContactID", "1.52"},
                                {"buysell", "0|1.52|5000|1.48|8000|1.52|0|0"}});
    // Entered once the answer has been delivered, so the picture shows a completed form with a
    // quantity of 1000.
    form->qzrTradeView()->setEditorText("1000", std::nullopt, kQzrOrderVolume, false);
    const std::string file = "sb_order_" + std::to_string(id) + "_phone.png";
    EXPECT_FALSE(shot(file).empty()) << file;
  }
}

TEST_F(SBTradeRenderTest, TheTabletQuoteViewWithItsChooser) {
  gfx::ScopedFontMetrics pango(nullptr);
  // Hidden before the switch to the tablet, while window_ is still the one in use up to then; the
  // view below goes into window_ as it stands after the switch.
  window_->setHidden(true);
  useDevice(true);
  logIn();
  auto view = std::make_shared<qzrSBTradeHQView>();
  view->setNMsgType(3909);
  // Starts at 64 and is 704 high, so the view ends at 768.
  view->setFrame(gfx::Rect(0, 64, 1024, 704));
  window_->addSubview(view);
  view->OnRequestData();
  auto request = link_->last("199");
  ASSERT_TRUE(request);
  // Three rows over two codes, with MaxCount matching the row count and the index fields naming
  // columns 0 and 1 as code and name.
  link_->answerNow(*request, {{"ErrorNo", "0"},
                              {"Grid",
                               "证券代码|证券名称|对方席位|类别|价格|数量|约定号|\r\n"
                               "830799|前海科技|002001|意向卖出|1.52|5000|20261201001|\r\n"
                               "830799|前海科技|002003|定价卖出|1.55|10000|20261201002|\r\n"
                               "830800|星河环保|002013|定价买入|3.10|6000|20261201006|"},
                              {"MaxCount", "3"},
                              {"StockCodeIndex", "0"},
                              {"StockNameIndex", "1"}});
  EXPECT_FALSE(shot("sb_quote_view_tablet.png").empty());
  // Opened after the first picture, so that one shows the plain list; the drain lets queued work
  // finish before the second is drawn.
  view->pHQView()->OnSelectAccount();
  sys::MainLoop::shared().drain();
  EXPECT_FALSE(shot("sb_quote_chooser_tablet.png").empty());
}

}  // namespace
