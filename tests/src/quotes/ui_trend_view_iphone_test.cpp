// The phone intraday page: its layout with and without the tab row and the quick-trade bar,
// tab switching and which view joins the quote link and asks, the large orders behind the
// trading and system logins, the header fed from each view's answer, the quick-trade buttons
// and their images, the adopted stock of the chart and the own-stock button.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chart_views/qzr_trend_view.h"
#include "charts/qzr_quote_records.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "core/image_ext.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "quotes/qzr_detail_view.h"
#include "quotes/qzr_fen_jia_view.h"
#include "quotes/qzr_large_monitor_view.h"
#include "quotes/qzr_quote_view.h"
#include "quotes/qzr_ui_trend_view_iphone.h"
#include "quotes/qzr_user_stock.h"
#include "support/comm/quote_link_double.h"
#include "support/pump.h"

namespace {

using TrendPage = qzrUITrendView_iphone;

std::shared_ptr<qzrStockInfo> trendStock(int type, const char* code = "600000") {
  auto stock = qzrStockInfo::create();
  stock->setStockCode(code);
  stock->setStockType(type);
  return stock;
}

// Prices are whole thousandths, so 10100 with two decimals is shown as 10.10. Fields not set here
// stay zero, the price change among them, which is why the header test below expects a change of
// 0.00 although the price differs from the previous close.
std::string trendRecordText(int32_t last, int32_t preClose = 10000) {
  TNewPriceData r{};
  r.nPreClosePrice = preClose;
  r.nNewPrice = last;
  r.nHighPrice = last;
  r.nLowPrice = preClose;
  r.nOpenPrice = preClose;
  r.ucDecimal = 2;
  return qzrFormatPriceData(r);
}

// The tolerance covers fractions from halved image sizes and centring. The name is printed on
// failure, since one layout case checks many frames through this function.
void trendExpectRect(gfx::Rect actual, gfx::Rect expected, const char* what) {
  EXPECT_NEAR(actual.origin.x, expected.origin.x, 0.01) << what;
  EXPECT_NEAR(actual.origin.y, expected.origin.y, 0.01) << what;
  EXPECT_NEAR(actual.size.width, expected.size.width, 0.01) << what;
  EXPECT_NEAR(actual.size.height, expected.size.height, 0.01) << what;
}

// Compares the encoded bytes, so two separately loaded copies of a picture match; a missing
// picture matches nothing.
bool trendSameImage(const gfx::ImagePtr& a, const gfx::ImagePtr& b) { return a && b && a->pngBytes() == b->pngBytes(); }

// Plays the pager that owns the page and records in order what the page passes up: the kind of a
// tapped quick-trade button and the stocks reported by the chart.
struct TrendOwner : qzrHqBaseViewDelegate {
  std::vector<int32_t> quickTrades;
  std::vector<std::shared_ptr<qzrStockInfo>> renamed;
  void qzrQuickBuySell(qzrHqBaseView&, int32_t kind) override { quickTrades.push_back(kind); }
  void qzrhqView_setStockCode(qzrHqBaseView&, const std::shared_ptr<qzrStockInfo>& stock) override {
    renamed.push_back(stock);
  }
};

class TrendPageTest : public hubtest::HubTest {
protected:
  // The login controllers are registered by name, so a login the page opens becomes a recording
  // object that pageOf() finds and whose calls can be read back.
  void SetUp() override {
    HubTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    link = std::make_unique<qzrtest::QuoteLinkDouble>();
    hubtest::registerPages({"qzrUISysLoginViewController", "qzrUITradeLogindViewController"});
  }
  // The page leaves before the link it asks through, and the shared communication objects are
  // freed after pending work has settled. The base class comes last because the page sits in its
  // window.
  void TearDown() override {
    if (page) page->removeFromSuperview();
    page.reset();
    link.reset();
    qzrtest::settle();
    qzrMoblieStockComm::freeAllCommInstance();
    metrics_.reset();
    HubTest::TearDown();
  }

  // The setting has the opposite sense of the argument: true in the configuration means no
  // quick-trade bar, so setTradeBar(true) stores false.
  void setTradeBar(bool shown) { QZRCSystermConfig::getShareClass()->setBFenShiSupportTrade(!shown); }
  // Stores the fixture KMKM-0 or KMKM-1 as the "KMKM" setting, from which a page picks its button
  // images when it makes them. Call it before open(). A failed ASSERT leaves just this helper, not
  // the test that called it.
  void useAccountKind(int kind) {
    const auto fixture = std::filesystem::path(QZR_FIXTURE_DIR) / "quotes" / ("KMKM-" + std::to_string(kind) + ".plist");
    auto dict = qzrLoadDictionaryPlist(fixture.string());
    ASSERT_TRUE(dict);
    ASSERT_TRUE(qzrSaveDictionaryPlist(*dict, "KMKM"));
  }
  // The page with a stock, as the pager makes it.
  void open(int type, bool request = true) {
    // The frame comes before the stock, so the first layout runs with type 0 and makes the tab row
    // even when the stock given below has no tabs. The owner is set before the stock so that it is
    // there for whatever the stock sets off.
    page = TrendPage::create(gfx::Rect(0, 0, 320, 400));
    page->setQzrdelegate(owner);
    window_->addSubview(page);
    page->setStockInfo(trendStock(type), request ? 1 : 0);
  }
  // Takes the base view so that one helper serves the chart, the lists and the header. The cast
  // gives the listener base that hasListener() expects.
  bool listening(const qzrHqBaseView* view) const {
    return qzrMoblieStockComm::getSharehqInstance()->hasListener(static_cast<const qzrSocketDataDelegate*>(view));
  }
  // Logins as the hub tests set them: trading bits, and the verified mobile number.
  void logins(bool trade, bool system) {
    // The system login needs both its bit and the mobile number. The number is set but not cleared
    // here, so passing false after true takes away just the bit.
    if (system) qzrUserData::getShareClass()->setNsMobileCode("13800000000");
    setLogin((trade ? kQzrLoginStock : 0) | (system ? kQzrLoginSystem : 0));
  }
  // The row has three buttons and none for the large orders, so a free button with that tag takes
  // its place; OnBtnClick() goes by the tag. The page is handed a raw pointer, so the caller must
  // hold the button, in the login test until the login has replayed the tap.
  std::shared_ptr<ui::Button> largeOrdersButton() {
    auto b = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    b->setTag(TrendPage::kTabLargeOrders);
    return b;
  }

  std::unique_ptr<qzrtest::QuoteLinkDouble> link;
  std::shared_ptr<TrendPage> page;
  // Made with the fixture and held through TearDown, so it is there for as long as a page may call
  // it.
  std::shared_ptr<TrendOwner> owner = std::make_shared<TrendOwner>();

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_F(TrendPageTest, LayoutWithAndWithoutTabsAndTradeBar) {
  // The trade buttons are half the pixel size of their image, so the expected sizes are taken from
  // the picture and not written out.
  const gfx::Size buy = imageQzrNamed("qzrTrendTradeBuy.png")->size();
  const double bw = buy.width / 2, bh = buy.height / 2;
  struct Case {
    int type;
    bool bar;
    double contentTop;
  };
  // The content starts under the 60-point header, plus a 32-point tab row for type 1: 60 + 32 =
  // 92. Type 80 has no row, so it starts at 60.
  for (const Case& c : {Case{1, true, 92}, Case{1, false, 92}, Case{80, true, 60}, Case{80, false, 60}}) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " bar " << c.bar);
    setTradeBar(c.bar);
    open(c.type);
    const double hc = 400 - c.contentTop;
    // The chart alone gives up the 32 points of the bar; the other views keep the full content
    // height. For type 1 that is 308 for the lists and 276 for a chart above the bar.
    const double chartH = hc - (c.bar ? 32 : 0);
    trendExpectRect(page->pQuoteView()->frame(), gfx::Rect(0, 0, 320, 60), "header");
    trendExpectRect(page->pTrendView()->frame(), gfx::Rect(0, c.contentTop, 320, chartH), "chart");
    trendExpectRect(page->pDetailView()->frame(), gfx::Rect(0, c.contentTop, 320, hc), "ticks");
    trendExpectRect(page->pLargInfoView()->frame(), gfx::Rect(0, c.contentTop, 320, hc), "large orders");
    trendExpectRect(page->pFenJiaView()->frame(), gfx::Rect(0, c.contentTop, 320, hc), "price distribution");
    EXPECT_FALSE(page->pTrendView()->isHidden());
    if (c.type == 1) {
      ASSERT_EQ(page->pAyBtn().size(), 3u);
      const int32_t tags[] = {TrendPage::kTabTrend, TrendPage::kTabDetail, TrendPage::kTabFenJia};
      const char* titles[] = {"分时", "明细", "分价"};
      for (int i = 0; i < 3; ++i) {
        ui::Button* b = page->tabButton(tags[i]);
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->isHidden());
        EXPECT_EQ(b->titleForState(0).value_or(""), titles[i]);
        // Same rule as on the information page: (320 - 24) / 3 cut to 98, then steps of 98 + 6 =
        // 104, which puts the tabs at 6, 110 and 214. Their 26 points leave 3 above and 3 below in
        // the 32-point row.
        trendExpectRect(b->frame(), gfx::Rect(6 + i * 104, 63, 98, 26), "tab");
      }
    } else {
      // Made by the first layout (no stock yet: type 0 has tabs), hidden for this type.
      for (auto& b : page->pAyBtn()) EXPECT_TRUE(b->isHidden());
    }
    if (c.bar) {
      double x = 3;
      for (int32_t kind : {TrendPage::kTradeBuy, TrendPage::kTradeSell, TrendPage::kTradeCancel, TrendPage::kTradeHoldings}) {
        ui::Button* b = page->tradeButton(kind);
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->isHidden());
        // The buttons are centred in the 32-point strip under the chart, starting at 3 with gaps
        // of 5.
        trendExpectRect(b->frame(), gfx::Rect(x, c.contentTop + chartH + (32 - bh) / 2, bw, bh), "trade");
        x += bw + 5;
      }
    } else {
      // With the bar off from the start the buttons are not made at all. Turning it off later
      // merely hides them, as the quick-trade test shows, so callers must expect both a null and a
      // hidden button.
      EXPECT_EQ(page->tradeButton(TrendPage::kTradeBuy), nullptr);
    }
    page->removeFromSuperview();
  }
}

TEST_F(TrendPageTest, EmptyFramesAreIgnored) {
  // An empty frame makes no child views, so they are null until the first real frame arrives.
  page = TrendPage::create(gfx::Rect());
  EXPECT_EQ(page->pTrendView(), nullptr);
  page->setFrame(gfx::Rect(0, 0, 320, 400));
  ASSERT_NE(page->pTrendView(), nullptr);
  // An empty frame is refused as a whole: the page keeps its old size as well as its views.
  page->setFrame(gfx::Rect(0, 0, 0, 0));
  EXPECT_EQ(page->frame().size.width, 320);
}

TEST_F(TrendPageTest, TypesWithoutTabsKeepTheTrendChart) {
  open(1);
  // Leaves the chart hidden, so the new stock below has to bring it back and not just keep it.
  page->OnBtnClick(page->tabButton(TrendPage::kTabDetail));
  ASSERT_FALSE(page->pDetailView()->isHidden());
  // A stock of a type without tabs: the row hides and the chart shows.
  page->setStockInfo(trendStock(80, "EURUSD"), 1);
  EXPECT_FALSE(page->pTrendView()->isHidden());
  EXPECT_TRUE(page->pDetailView()->isHidden());
  for (auto& b : page->pAyBtn()) EXPECT_TRUE(b->isHidden());
  // Without the row the chart moves up to 60 and, with the bar still shown, is 400 - 60 - 32 = 308
  // high.
  trendExpectRect(page->pTrendView()->frame(), gfx::Rect(0, 60, 320, 308), "chart");
  // A page made for such a type keeps the chart for the next one.
  page->removeFromSuperview();
  open(80);
  page->setStockInfo(trendStock(80, "USDJPY"), 1);
  EXPECT_FALSE(page->pTrendView()->isHidden());
  EXPECT_TRUE(listening(page->pTrendView().get()));
  // The second stock of the type must still reach the chart and be asked for, although no tab was
  // ever tapped.
  EXPECT_EQ(link->last("20109")->field("StockCode"), "USDJPY");
}

TEST_F(TrendPageTest, SwitchingTabsMovesTheQuoteLinkAndTheRequests) {
  open(1);
  EXPECT_TRUE(listening(page->pTrendView().get()));
  // The request numbers tell the views apart: 20109 is the chart, 44 the ticks, 35 the price
  // distribution, 20119 the large orders and 43 the header's own record.
  EXPECT_EQ(link->count("20109"), 1u);
  EXPECT_FALSE(listening(page->pDetailView().get()));
  EXPECT_FALSE(listening(page->pLargInfoView().get()));
  EXPECT_FALSE(listening(page->pFenJiaView().get()));
  // The header listens like any price panel from its making, but asks nothing itself.
  EXPECT_EQ(link->count("43"), 0u);

  link->clear();
  page->tabButton(TrendPage::kTabDetail)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_TRUE(page->pTrendView()->isHidden());
  EXPECT_FALSE(page->pDetailView()->isHidden());
  EXPECT_TRUE(listening(page->pDetailView().get()));
  EXPECT_FALSE(listening(page->pTrendView().get()));
  EXPECT_FALSE(listening(page->pLargInfoView().get()));
  // The header leaves the link with the switch because the visible view's answers fill it; staying
  // on would ask for the same prices twice.
  EXPECT_FALSE(listening(page->pQuoteView().get()));
  EXPECT_EQ(link->count("44"), 1u);
  EXPECT_EQ(link->last("44")->field("StockCode"), "600000");
  // Ticks of the refresh reach only the tick list: no chart, large-order or header request.
  link->clear();
  // Plays one refresh of the link. A hidden view that was still registered would ask now and show
  // up in the counts below.
  link->tick();
  EXPECT_EQ(link->count("20109"), 0u);
  EXPECT_EQ(link->count("20119"), 0u);
  EXPECT_EQ(link->count("43"), 0u);
  // Images: the chosen tab looks selected.
  const auto normal = imageQzrNamed("QZRTabButtonBg.png");
  const auto selected = imageQzrNamed("QZRTabButtonSelBg.png");
  EXPECT_TRUE(trendSameImage(page->tabButton(TrendPage::kTabDetail)->backgroundImageForState(0), selected));
  EXPECT_TRUE(trendSameImage(page->tabButton(TrendPage::kTabTrend)->backgroundImageForState(0), normal));
  EXPECT_TRUE(trendSameImage(page->tabButton(TrendPage::kTabFenJia)->backgroundImageForState(0), normal));

  link->clear();
  page->OnBtnClick(page->tabButton(TrendPage::kTabFenJia));
  EXPECT_FALSE(page->pFenJiaView()->isHidden());
  EXPECT_TRUE(page->pDetailView()->isHidden());
  EXPECT_TRUE(listening(page->pFenJiaView().get()));
  EXPECT_FALSE(listening(page->pDetailView().get()));
  EXPECT_EQ(link->count("35"), 1u);

  // A new stock while the price distribution shows: only it asks; the others keep theirs.
  link->clear();
  page->setStockInfo(trendStock(1, "600036"), 1);
  EXPECT_EQ(link->count("35"), 1u);
  // The sum is zero only if all three counts are, so one check covers the chart, the ticks and the
  // large orders.
  EXPECT_EQ(link->count("44") + link->count("20109") + link->count("20119"), 0u);
  // A hidden view keeps its old stock until it is shown, while the header, which is in view on
  // each tab, takes the new one at once.
  EXPECT_EQ(page->pDetailView()->pStockInfo()->stockCode().value_or(""), "600000");
  EXPECT_EQ(page->pQuoteView()->pStockInfo()->stockCode().value_or(""), "600036");
}

TEST_F(TrendPageTest, RefreshRegistrationFollowsTheVisibleView) {
  open(1);
  // Switching the refresh off must clear the hidden views and the header as well as the chart,
  // hence the loop over all three kinds.
  page->onSetViewRequest(false);
  for (const qzrHqBaseView* v : {static_cast<const qzrHqBaseView*>(page->pTrendView().get()),
                                 static_cast<const qzrHqBaseView*>(page->pDetailView().get()),
                                 static_cast<const qzrHqBaseView*>(page->pQuoteView().get())})
    EXPECT_FALSE(listening(v));
  // Switching it on again brings back the visible view alone. The header stays off, since the
  // chart fills it.
  page->onSetViewRequest(true);
  EXPECT_TRUE(listening(page->pTrendView().get()));
  EXPECT_FALSE(listening(page->pDetailView().get()));
  EXPECT_FALSE(listening(page->pQuoteView().get()));
  // A stock given without a request leaves the visible view off the link.
  page->setStockInfo(trendStock(1, "600036"), 0);
  EXPECT_FALSE(listening(page->pTrendView().get()));
}

TEST_F(TrendPageTest, LargeOrdersNeedTheTradingLoginFirst) {
  // With both logins missing the trading login is asked for first, and the system login page must
  // not open beside it.
  logins(false, false);
  open(1);
  link->clear();
  auto button = largeOrdersButton();
  page->OnBtnClick(button.get());
  auto trade = pageOf("qzrUITradeLogindViewController");
  ASSERT_TRUE(trade);
  EXPECT_EQ((*trade->last("setMsgID:MsgInfo:LPARAM:"))[0].asInt(), 0);
  EXPECT_FALSE(pageOf("qzrUISysLoginViewController"));
  // The tap must leave the page as it was while a login is pending: same view, no request.
  EXPECT_FALSE(page->pTrendView()->isHidden());
  EXPECT_TRUE(page->pLargInfoView()->isHidden());
  EXPECT_EQ(link->count("20119"), 0u);
}

TEST_F(TrendPageTest, LargeOrdersAfterTheSystemLogin) {
  // With the trading login in place the tap opens the system login page, which is handed the
  // message to send back and the page as its delegate. The switch happens when that message
  // returns, not at the tap.
  logins(true, false);
  open(1);
  link->clear();
  auto button = largeOrdersButton();
  page->OnBtnClick(button.get());
  auto login = pageOf("qzrUISysLoginViewController");
  ASSERT_TRUE(login);
  const auto* held = login->last("setMsgID:MsgInfo:LPARAM:");
  ASSERT_TRUE(held);
  ASSERT_EQ(held->size(), 2u);  // the message ID and the button; no lParam
  EXPECT_EQ((*held)[0].asInt(), 0);
  // The button travels with the message so that the tap can be repeated after the login; the page
  // reads the tab from it.
  EXPECT_EQ((*held)[1].asObject().get(), button.get());
  ASSERT_TRUE(login->called("setDelegate:"));
  EXPECT_EQ((*login->last("setDelegate:"))[0].asObject().get(), page.get());
  EXPECT_EQ(login->intOf("setBIsServer:"), 0);
  // Nothing changed yet.
  EXPECT_FALSE(page->pTrendView()->isHidden());
  EXPECT_TRUE(page->pLargInfoView()->isHidden());
  EXPECT_EQ(link->count("20119"), 0u);

  // Another message ID from the page does nothing.
  auto delegate = (*login->last("setDelegate:"))[0].asObject();
  // The method is found, so perform() reports success, but ID 7 is not the 0 that was handed over.
  // The right button alone must not open the large orders.
  ASSERT_TRUE(sys::perform(*delegate, "OnDealLoginSucc:wParam_:lParam_:", {sys::Param(7), (*held)[1], sys::Param()}));
  EXPECT_TRUE(page->pLargInfoView()->isHidden());

  // The login page's call after the login, as it makes it: the delegate by name, with the
  // message it held.
  logins(true, true);
  sys::perform(*delegate, "OnDealLoginSucc:wParam_:lParam_:", {(*held)[0], (*held)[1], sys::Param()});
  EXPECT_FALSE(page->pLargInfoView()->isHidden());
  EXPECT_TRUE(page->pTrendView()->isHidden());
  EXPECT_TRUE(listening(page->pLargInfoView().get()));
  // The large orders are the one tab where the header is on the link: it asks for its own record
  // here, and leaves again once another tab is chosen.
  EXPECT_TRUE(listening(page->pQuoteView().get()));
  EXPECT_FALSE(listening(page->pTrendView().get()));
  EXPECT_EQ(link->count("20119"), 1u);
  EXPECT_EQ(link->count("43"), 1u);  // the header asks for its record itself
  // Every row button looks unselected now.
  for (auto& b : page->pAyBtn())
    EXPECT_TRUE(trendSameImage(b->backgroundImageForState(0), imageQzrNamed("QZRTabButtonBg.png")));
  // Back to the ticks: the header leaves the link again.
  page->OnBtnClick(page->tabButton(TrendPage::kTabDetail));
  EXPECT_FALSE(listening(page->pQuoteView().get()));
  EXPECT_FALSE(listening(page->pLargInfoView().get()));
}

TEST_F(TrendPageTest, TheHeaderIsFilledFromTheVisibleViewsAnswer) {
  open(1);
  // Answers the recorded chart request directly. The price record travels as text in WTAccount,
  // and 10100 in thousandths must appear as 10.10.
  link->answerNow(*link->last("20109"), {{"ErrorNo", "0"}, {"WTAccount", trendRecordText(10100)}});
  EXPECT_EQ(page->pQuoteView()->btnNewPriceValue()->titleForState(0).value_or(""), "10.10");

  page->OnBtnClick(page->tabButton(TrendPage::kTabDetail));
  // The tick answer has two sources, this head and the price record. The head carries no new
  // price, so the 10.20 below can come only from the record.
  TNewDetailHead head{};
  head.nPreClosePrice = 10000;
  head.ucDecimal = 2;
  link->answerNow(*link->last("44"), {{"ErrorNo", "0"},
                                      {"Grid", ""},
                                      {"MaxCount", "0"},
                                      {"BinData", qzrFormatDetailHead("浦发银行", head)},
                                      {"WTAccount", trendRecordText(10200)}});
  EXPECT_EQ(page->pQuoteView()->btnNewPriceValue()->titleForState(0).value_or(""), "10.20");
  EXPECT_EQ(page->pQuoteView()->lblRatioValue()->text(), "0.00  0.00%");  // the record's change is 0

  page->OnBtnClick(page->tabButton(TrendPage::kTabFenJia));
  link->answerNow(*link->last("35"), {{"ErrorNo", "0"}, {"NewMarketNo", "1"}, {"WTAccount", trendRecordText(9900)}});
  EXPECT_EQ(page->pQuoteView()->btnNewPriceValue()->titleForState(0).value_or(""), "9.90");
  // 9900 lies below the previous close of 10000, so the price takes the falling colour.
  EXPECT_EQ(page->pQuoteView()->btnNewPriceValue()->titleColorForState(0), qzrThemeColor::qzrThemeHQDownColor());
}

TEST_F(TrendPageTest, QuickTradeButtonsKeepTheImagesOfTheirMaking) {
  struct Case {
    int kind;
    const char* buy;
  };
  for (const Case& c : {Case{0, "qzrTrendTradeBuy.png"}, Case{1, "qzrTrendRZRQTradeBuy.png"}}) {
    SCOPED_TRACE(c.kind);
    // Must come before open(): the images are chosen when the buttons are made.
    useAccountKind(c.kind);
    setTradeBar(true);
    open(1);
    EXPECT_TRUE(trendSameImage(page->tradeButton(TrendPage::kTradeBuy)->backgroundImageForState(0), imageQzrNamed(c.buy)));
    // The setting changes; the buttons keep their images through layouts.
    useAccountKind(1 - c.kind);
    page->setFrame(gfx::Rect(0, 0, 320, 420));
    page->setStockInfo(trendStock(1, "600036"), 1);
    EXPECT_TRUE(trendSameImage(page->tradeButton(TrendPage::kTradeBuy)->backgroundImageForState(0), imageQzrNamed(c.buy)));
    page->removeFromSuperview();
  }
  // A tap goes to the owner with the kind.
  page->tradeButton(TrendPage::kTradeSell)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  page->onTradeClick(page->tradeButton(TrendPage::kTradeHoldings));
  EXPECT_EQ(owner->quickTrades, (std::vector<int32_t>{TrendPage::kTradeSell, TrendPage::kTradeHoldings}));
  // Turning the bar off hides the buttons.
  setTradeBar(false);
  page->setFrame(gfx::Rect(0, 0, 320, 400));
  EXPECT_TRUE(page->tradeButton(TrendPage::kTradeBuy)->isHidden());
}

TEST_F(TrendPageTest, TheChartsStockIsAdoptedForAdoptionTypes) {
  // Both parts of the type count. 0x1105 is adopted, 0x1102 of the same group is not, and 0x1305
  // with the same low digits is not either.
  EXPECT_TRUE(TrendPage::IsAdoptionType(17));
  EXPECT_TRUE(TrendPage::IsAdoptionType(0x1105));
  EXPECT_TRUE(TrendPage::IsAdoptionType(0x120C));
  EXPECT_FALSE(TrendPage::IsAdoptionType(0x1102));
  EXPECT_FALSE(TrendPage::IsAdoptionType(0x1305));
  EXPECT_FALSE(TrendPage::IsAdoptionType(1));
  // 69 and 70, and 211 and 212, are neighbours on either side of a limit, so a bound moved by one
  // fails here.
  EXPECT_TRUE(TrendPage::IsTabType(69));
  EXPECT_TRUE(TrendPage::IsTabType(211));
  EXPECT_TRUE(TrendPage::IsTabType(0x1A00));
  EXPECT_FALSE(TrendPage::IsTabType(70));
  EXPECT_FALSE(TrendPage::IsTabType(212));

  open(1);
  auto renamed = trendStock(17, "600000");
  renamed->setStockName(std::string("浦发银行"));
  // Called by hand in place of the chart. Type 17 is an adoption type, so the page takes over this
  // very object, name included.
  page->qzrhqView_setStockCode(*page->pTrendView(), renamed);
  EXPECT_EQ(page->pStockInfo(), renamed);
  auto other = trendStock(1, "600000");
  page->qzrhqView_setStockCode(*page->pTrendView(), other);
  // Type 1 is not adopted, so the page keeps the earlier stock; the owner is told all the same,
  // which makes two reports.
  EXPECT_EQ(page->pStockInfo(), renamed);
  ASSERT_EQ(owner->renamed.size(), 2u);
  EXPECT_EQ(owner->renamed[1], other);
  EXPECT_EQ(page->GetCurrentStock(), page->pTrendView()->GetCurrentStock());
}

TEST_F(TrendPageTest, TheHeadersOwnStockButtonAddsAndRemoves) {
  open(1);
  // A null stock must be ignored: nothing is added, and a negative index means the stock is not in
  // the list.
  page->qzrhqView_AddOrDelStockCode(*page->pQuoteView(), nullptr);
  EXPECT_LT(qzrUserStock::IndexUserStock(trendStock(1).get()), 0);
  // The button toggles: the first call adds the page's stock, the second takes it out. The index
  // is looked up with a newly made stock object, so the match goes by what the stock holds and not
  // by its address.
  page->pQuoteView()->OnAddOrDelStock(nullptr);
  EXPECT_GE(qzrUserStock::IndexUserStock(trendStock(1).get()), 0);
  page->pQuoteView()->OnAddOrDelStock(nullptr);
  EXPECT_LT(qzrUserStock::IndexUserStock(trendStock(1).get()), 0);
}

}  // namespace
