// The order form and the buy/sell page on a fake trading link with fixed metrics: the page
// through the hub's order rows, the definition by page id and side, code entry and the
// stock-information requests, the answers in their order, the quote buttons, price types,
// the buttons, the validation and confirmation, the order request and the held stocks.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "charts/qzr_tech_setting.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_reqno.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_message_box.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/param.h"
#include "platform/ui/control.h"
#include "support/comm/quote_link_double.h"
#include "trade/qzr_stock_buy_sell_view.h"
#include "trade/qzr_ui_stock_buy_sell_view_controller.h"

namespace {

using Strings = std::vector<std::string>;
using qzrtest::AnswerFields;

// The default type in open(), so a code given there counts as an ordinary stock and reaches the
// page.
constexpr int32_t kBuySellShanghaiA = 4353;
// With this type the hub still opens the page but hands it no code, so no stock-information
// request goes out.
constexpr int32_t kBuySellShanghaiIndex = 4352;
// A quote record: total, ask 1, bid 1 (price, volume), the reference, limits, asks 2-5,
// bids 2-5.
constexpr const char* kBuySellRecord =
    "1234567|10.02|300|10.01|500|10.00|11.00|9.00|10.03|12000|10.04|400|10.05|500|10.06|600|10.00|700|9.99|800|9.98|"
    "900|9.97|1000";

// Stands in for the intraday chart, which the order form makes by class name: records what
// the form tells it.
class BuySellTrendDouble : public qzrHqBaseView {
public:
  // This must be the same name the chart test registers in the class registry and uses for the
  // price-style hook, because the form asks for its chart by that name.
  std::string className() const override { return kQzrOrderTrendClass; }
  // Each call becomes one string of code, name and request value. A missing code or name is
  // written as "?", which keeps it apart from an empty one: after clearing, the expected entry has
  // an empty code and so two spaces in a row.
  void setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t request) override {
    calls.push_back("stock " + stock->stockCode().value_or("?") + " " + stock->stockName().value_or("?") + " " +
                    std::to_string(request));
  }
  void onSetViewRequest(bool request) override { calls.push_back(request ? "request YES" : "request NO"); }
  void onClearData() override { calls.push_back("clear"); }
  std::vector<std::string> calls;
  // Set only by the price-style hook. It starts at -1 so that the expected 0 proves that the hook
  // ran.
  int64_t priceStyle = -1;
};

// Each test drives a real form or page and plays the server by hand: the form sends a request, the
// test looks it up on link_ by its action number and answers it, then reads the result back from
// the controls by tag. Actions 150 and 151 ask for stock information when buying and selling, 110
// places an order and 117 lists the held stocks.
class StockBuySellTest : public hubtest::HubTest {
protected:
  // The base fixture goes first. The font metrics are in place before any test builds a view, so
  // the frames and titles checked later do not depend on the fonts of the machine.
  void SetUp() override {
    HubTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    setConfig(sys::Value::object());
    logIn();
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>(qzrMoblieStockComm::getShareInstance());
  }
  // Releases in the reverse order of SetUp, so the link double and the metrics are gone before the
  // base fixture takes down what they were set up on.
  void TearDown() override {
    link_.reset();
    metrics_.reset();
    HubTest::TearDown();
  }

  // The system login (whose range the order ids lie in too) and the ordinary trading login.
  void logIn() {
    qzrUserData::getShareClass()->setNsMobileCode("13800000000");
    // The login kinds are bits joined by OR, and the confirmation test adds the margin bit for
    // page 3924. Tests that call useDevice() call logIn() again right after it.
    setLogin(0x10000 | kQzrLoginStock);
  }
  // Opens an order page through the hub, with a stock of the type when a code is given.
  std::shared_ptr<qzrUIStockBuySellViewController> open(int64_t id, const std::string& code = "",
                                                        int32_t type = kBuySellShanghaiA) {
    // Without a code the message carries no parameters at all, rather than a stock with an empty
    // code.
    if (code.empty()) {
      QZRUIBaseVCMsg::OnMsg(id);
    } else {
      auto stock = qzrStockInfo::create();
      stock->setStockCode(code);
      stock->setStockType(type);
      QZRUIBaseVCMsg::OnMsg(id, sys::Param(stock), sys::Param());
    }
    // The queued work has to run before the shown pages are read.
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUIStockBuySellViewController>();
    // Takes the last page of this kind, or null when none is shown, so callers assert on the
    // result before using it.
    return pages.empty() ? nullptr : pages.back();
  }
  // A form made directly, laid out on the phone.
  std::shared_ptr<qzrStockBuySellView> makeForm(int64_t id, bool buy) {
    // The side and the page id are set before the frame, because they choose the table definition
    // and have to be in place when the form is laid out. The height of 500 is what the pager
    // frames in the chart test are worked out from.
    auto form = std::make_shared<qzrStockBuySellView>();
    form->setBBuyFlag(buy);
    form->setNMsgType(id);
    form->setFrame(gfx::Rect(0, 0, 320, 500));
    window_->addSubview(form);
    return form;
  }
  // Goes through the code field as typing would and then runs the main loop, so a request caused
  // by the text is already on link_ when this returns. It takes six characters to cause one.
  void type(qzrStockBuySellView& form, const std::string& text) {
    form.qzrTradeView()->setEditorText(text, std::nullopt, kQzrOrderCode);
    sys::MainLoop::shared().drain();
  }
  // Answers the latest stock-information request with a complete, successful reply. In the grid
  // the third column is the largest quantity, 12300. The ASSERT here leaves only this helper, not
  // the calling test, so a missing request is reported while the test runs on.
  void answerInfo(qzrStockBuySellView& form, AnswerFields extra = {}, const char* account = "A100000001",
                  const char* accountType = "SHACCOUNT") {
    // Page 12319 is made with the buy flag off but asks with the buying action, so the flag alone
    // would look for the wrong request.
    auto request = link_->last(form.bBuyFlag() || form.nMsgType() == 12319 ? "150" : "151");
    ASSERT_TRUE(request);
    AnswerFields fields = {{"ErrorNo", "0"},
                           {"StockCode", request->field("StockCode")},
                           {"Title", "浦发银行"},
                           {"Grid", std::string(account) + "|" + accountType + "|12300|"},
                           {"Volume", "2"},
                           {"Usable", "123456.78"},
                           {"Price", "10.01"},
                           {"ContactID", "10.02"},
                           {"buysell", kBuySellRecord}};
    // An extra field replaces the default of the same name in place and is appended otherwise. For
    // example {"Volume", "3"} overwrites the "2" above, while CommBatchEntrustInfo, which has no
    // default, is added at the end.
    for (const auto& [k, v] : extra) {
      bool replaced = false;
      for (auto& [k2, v2] : fields)
        if (k2 == k) v2 = v, replaced = true;
      if (!replaced) fields.emplace_back(k, v);
    }
    link_->answerNow(*request, fields);
  }
  // A missing title reads as an empty string here. Where the difference matters, as after
  // ClearData() in the chart test, the title is read directly with another fallback.
  static std::string title(qzrStockBuySellView& form, int64_t tag) {
    return form.qzrTradeView()->getButtonTitle(tag, ui::ControlStateNormal).value_or("");
  }
  // Gives no value when the tag has no button or the button has no inner one. Such a result never
  // equals a colour, so a missing button fails the comparison instead of passing unnoticed.
  static std::optional<gfx::Color> titleColor(qzrStockBuySellView& form, int64_t tag) {
    auto button = std::dynamic_pointer_cast<qzrUIButton>(form.qzrTradeView()->getViewWithTag(tag));
    if (!button || !button->valuebtn()) return std::nullopt;
    return button->valuebtn()->titleColorForState(ui::ControlStateNormal);
  }
  static std::string text(qzrStockBuySellView& form, int64_t tag) {
    return form.qzrTradeView()->GetEidtorText(tag).value_or("");
  }
  // Returns the entries of a drop-down list, or an empty list when the tag holds no such control
  // or it has no values yet.
  static Strings shown(qzrStockBuySellView& form, int64_t tag) {
    auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form.qzrTradeView()->getViewWithTag(tag));
    return list && list->ayValue ? *list->ayValue : Strings{};
  }
  // Sets the index first and then calls the form's handler directly, so the handler finds the list
  // already on the new choice.
  static void choose(qzrStockBuySellView& form, int64_t tag, int64_t index) {
    auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form.qzrTradeView()->getViewWithTag(tag));
    ASSERT_TRUE(list);
    list->setSelectindex(index);
    form.qzrDroplistView_didSelectIndex(*list, index);
  }
  // Hands the button straight to the form's handler. Touch handling is not part of these tests,
  // and neither is whether the button is visible or enabled.
  static void press(qzrStockBuySellView& form, int64_t tag) {
    auto button = form.qzrTradeView()->getViewWithTag(tag);
    ASSERT_TRUE(button) << tag;
    form.OnButton(*button);
  }

  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  // Attached to the shared communication object, so it sees the requests of every form in a test.
  // Tests that loop over cases call clear() so that last() and count() speak of the current case
  // only.
  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;
};

TEST_F(StockBuySellTest, DefinitionByPageIdSideAndDevice) {
  // The tablet flag changes the name for 12310 and 12311, while 3803 keeps the phone definition on
  // a tablet. Page 12319 has its own table with the buy flag off, and 3901 falls back to the
  // ordinary selling table.
  const struct {
    int64_t id;
    bool buy, pad;
    const char* name;
  } cases[] = {
      {3803, true, false, "qzrUITradeBuyStock_NewVersion"},
      {3804, false, false, "qzrUITradeSaleStock_NewVersion"},
      {12310, true, true, "qzrUITradeBuyStock_NewVersion_ipad"},
      {12310, true, false, "qzrUITradeBuyStock_NewVersion"},
      {12311, false, true, "qzrUITradeSaleStock_NewVersion_ipad"},
      {3803, true, true, "qzrUITradeBuyStock_NewVersion"},
      {12319, false, false, "qzrUITradeBuyStock_NHG"},
      {13210, true, false, "qzrUITradeDZJYBuyStock"},
      {50085, false, false, "qzrUITradeDZJYSaleStock"},
      {3903, true, false, "qzrUISBQRTradeBuyStock"},
      {13017, false, false, "qzrUISBHBQRTradeSaleStock"},
      {3901, false, false, "qzrUITradeSaleStock_NewVersion"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(qzrStockBuySellView::TableConfigFor(c.id, c.buy, c.pad), c.name) << c.id << " " << c.buy << c.pad;
}

// On a tablet the trade tool bar's OK places the order, so the form's own order row is
// hidden where the bar offers OK (it did not fit in the tablet trade page's left pane); it
// stays where the bar has no OK, and on a phone.
TEST_F(StockBuySellTest, TheTabletToolBarsOKReplacesTheOrderRow) {
  // Page 12319 is the case whose tool bar has no OK, so it must keep its own order row on the
  // tablet as well.
  const struct {
    int64_t id;
    bool buy, toolBarOK;
  } cases[] = {{3803, true, true}, {3804, false, true}, {12310, true, true}, {12319, false, false}};
  for (bool pad : {false, true}) {
    useDevice(pad);
    logIn();
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << (pad ? "tablet " : "phone ") << c.id);
      auto form = makeForm(c.id, c.buy);
      EXPECT_EQ(form->ToolBarConfirms(), pad && c.toolBarOK);
      auto button = form->qzrTradeView()->getViewWithTag(kQzrOrderSend);
      // The row may be hidden through a parent view and not on the button itself, so the check
      // climbs from the button up to the table view and counts any hidden view on the way. A
      // button that was never made counts as not shown.
      bool shown = button != nullptr;
      for (ui::View* v = button.get(); v && v != form->qzrTradeView().get(); v = v->superview())
        if (v->isHidden()) shown = false;
      EXPECT_EQ(shown, !(pad && c.toolBarOK));
    }
  }
}

TEST_F(StockBuySellTest, HubOpensThePageWithCodeAndSide) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    useDevice(pad);
    logIn();
    link_->clear();
    auto page = open(3803, "600000");
    ASSERT_TRUE(page);
    EXPECT_EQ(shownOf(*page), pad ? hubtest::Shown::Popover : hubtest::Shown::Pushed);
    // Only the tablet shows the page in a popover, so only there is a size to check.
    if (pad) {
      EXPECT_EQ(popoverSize(*page), gfx::Size(490, 640));
    }
    EXPECT_TRUE(page->bBuyFlag());
    EXPECT_EQ(page->CurStockCode(), "600000");
    EXPECT_EQ(page->nsTitle(), "委托买入");
    EXPECT_EQ(page->qzrTitleView()->nType(), pad ? 4096 : 257);
    auto form = page->pStockBuySell();
    ASSERT_TRUE(form);
    // The same definition is expected on both devices, since 3803 has no tablet table of its own.
    EXPECT_EQ(form->qzrTradeView()->tableConfig(), "qzrUITradeBuyStock_NewVersion");
    EXPECT_EQ(form->CurStockCode(), "600000");
    // Nothing was typed: the code handed over by the hub is enough to make the form ask for the
    // stock.
    auto request = link_->last("150");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("StockCode"), "600000");
  }
}

TEST_F(StockBuySellTest, HubPassesNoCodeForAnIndexAndRelaysAFoundPhonePage) {
  // The page still opens and takes its side from the id, but its code stays empty, and without a
  // code there is nothing to ask for.
  auto page = open(3804, "000001", kBuySellShanghaiIndex);
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->bBuyFlag());
  EXPECT_EQ(page->CurStockCode(), "");
  EXPECT_EQ(link_->count("151"), 0u);
  EXPECT_EQ(page->nsTitle(), "委托卖出");

  // 3803 again on a phone: the found page turns to buying with a new form and asks.
  link_->clear();
  auto again = open(3803, "600000");
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->bBuyFlag());
  ASSERT_TRUE(again->pStockBuySell());
  EXPECT_TRUE(again->pStockBuySell()->bBuyFlag());
  EXPECT_EQ(again->pStockBuySell()->qzrTradeView()->tableConfig(), "qzrUITradeBuyStock_NewVersion");
  // At least one request is required, not exactly one, so the test does not depend on how often
  // the form asks while the page is turning over.
  EXPECT_GE(link_->count("150"), 1u);

  // The side switch opens the other order page with the code.
  recordSentMessages();
  // Recording has to be on before this call, as the switch shows only in the message it sends.
  // From the buying page 3803 that is 3804, with the current stock as the first parameter and 1 as
  // the second.
  again->pushQHView();
  ASSERT_FALSE(sent_.empty());
  EXPECT_EQ(sent_.back().id, 3804);
  EXPECT_EQ(sent_.back().w, "stock:600000");
  EXPECT_EQ(sent_.back().l, "int:1");
}

TEST_F(StockBuySellTest, TypedCodeSendsTheStockInformationRequestAtTheSixthCharacter) {
  // Page 12319 differs from the other two: it asks with 150 although its buy flag is off, and its
  // price type is 4 instead of 0.
  const struct {
    int64_t id;
    bool buy;
    const char* action;
    const char* priceType;
  } cases[] = {{3803, true, "150", "0"}, {3804, false, "151", "0"}, {12319, false, "150", "4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    link_->clear();
    auto form = makeForm(c.id, c.buy);
    type(*form, "60000");
    EXPECT_EQ(link_->sent().size(), 0u) << "the fifth character only clears";
    type(*form, "600000");
    auto request = link_->last(c.action);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("StockCode"), "600000");
    EXPECT_EQ(request->field("StartPos"), "1");
    EXPECT_EQ(request->field("Maxcount"), "100");
    EXPECT_EQ(request->field("NeedCheck"), "1");
    EXPECT_EQ(request->field("CommBatchEntrustInfo"), "1");
    EXPECT_EQ(request->field("PriceType"), c.priceType);
    EXPECT_FALSE(request->has("PRICE"));
    // A request number is built from the form and a counter. The first full request of a new form
    // uses 1, while 0 belongs to the tick requests.
    EXPECT_EQ(request->reqno(), qzrMakeReqno(*form, 1));
    // Taken out of the window so that the next case has only its own form there.
    form->removeFromSuperview();
  }
}

TEST_F(StockBuySellTest, SpecialPriceTypeCodesByPage) {
  // The switch lives in the shared configuration and outlasts the form, hence the reset at the end
  // of the test.
  QZRCSystermConfig::getShareClass()->setBSBSpecialPriceType(true);
  const struct {
    int64_t id;
    const char* code;
  } cases[] = {{3901, "a"}, {13011, "a"}, {3903, "c"}, {3906, "b"}, {13016, "d"}, {3803, ""}};
  for (const auto& c : cases) {
    link_->clear();
    // This form never enters a window. The code is set directly and OnRefresh() sends the request,
    // and as the buy flag is on for every id, all cases are looked up under 150.
    auto form = std::make_shared<qzrStockBuySellView>();
    form->setBBuyFlag(true);
    form->setNMsgType(c.id);
    form->setFrame(gfx::Rect(0, 0, 320, 500));
    form->setCurStockCode("600000");
    form->OnRefresh();
    auto request = link_->last("150");
    ASSERT_TRUE(request) << c.id;
    EXPECT_EQ(request->field("PriceType"), c.code) << c.id;
  }
  QZRCSystermConfig::getShareClass()->setBSBSpecialPriceType(false);
}

TEST_F(StockBuySellTest, AnswerFillsTheFormAndTheQuoteButtons) {
  useDevice(true);
  logIn();
  // Both skins are run because the colour for an unchanged price differs: dark text in skin 1, the
  // chart settings' balance colour in skin 0.
  for (int skin : {0, 1}) {
    SCOPED_TRACE(skin);
    qzrSetSkinIndex(skin);
    link_->clear();
    auto form = makeForm(12310, true);
    type(*form, "600000");
    answerInfo(*form);
    EXPECT_EQ(form->CurStockName(), "浦发银行");
    EXPECT_EQ(form->qzrTradeView()->GetLabelText(kQzrOrderName), "浦发银行");
    EXPECT_EQ(shown(*form, kQzrOrderAccount), Strings{"A100000001"});
    EXPECT_EQ(form->ayType(), Strings{"SHACCOUNT"});
    // From 12300 in the third grid column: 万 is ten thousand, so it reads 1.23万.
    EXPECT_EQ(title(*form, kQzrOrderLargest), "1.23万");
    // The decimals are cut, not rounded: 123456.78 is 12.345678万 and shows as 12.34万, where
    // rounding would give 12.35万.
    EXPECT_EQ(title(*form, kQzrOrderFunds), "12.34万");
    EXPECT_EQ(text(*form, kQzrOrderPrice), "10.02") << "the best opposite price";
    EXPECT_EQ(form->nsNewPrice(), "10.02");
    // The list follows the account type in the answer. SHACCOUNT gives these three entries, while
    // SZACCOUNT gives six in the Shenzhen test.
    EXPECT_EQ(shown(*form, kQzrOrderPriceType), (Strings{"限价委托", "最优五档即时成交剩余撤销", "五档成交剩余转限"}));
    auto& tech = qzrTechSetting::getInstance();
    const gfx::Color neutral = skin == 1 ? gfx::Color::darkText() : tech.balanceColor();
    EXPECT_EQ(title(*form, kQzrOrderLastPrice), "10.01");
    // Colours compare a price with the reference of 10.00 in the record: 10.01 lies above it and
    // takes the up colour, the lower limit of 9.00 takes the down colour.
    EXPECT_EQ(titleColor(*form, kQzrOrderLastPrice), qzrThemeColor::qzrThemeTextColorUp());
    // The record maps onto button tags: 5004 is ask 1 and 5008 ask 5, 5009 is bid 1 and 5013 bid
    // 5, 5002 and 5003 are the upper and lower limits, and the volumes checked below start at 5017
    // with ask 1.
    EXPECT_EQ(title(*form, 5004), "10.02");
    EXPECT_EQ(title(*form, 5009), "10.01");
    EXPECT_EQ(title(*form, 5002), "11.00");
    EXPECT_EQ(title(*form, 5003), "9.00");
    EXPECT_EQ(titleColor(*form, 5003), qzrThemeColor::qzrThemeTextColorDown());
    EXPECT_EQ(title(*form, 5013), "9.97");
    EXPECT_EQ(title(*form, 5008), "10.06");
    // Tag 5010 is bid 2, whose price of 10.00 is exactly the reference.
    EXPECT_EQ(titleColor(*form, 5010), neutral) << "equal to the reference";
    EXPECT_EQ(title(*form, 5017), "300");
    EXPECT_EQ(titleColor(*form, 5017), qzrThemeColor::qzrThemeTextColorAmount());
    EXPECT_EQ(title(*form, 5018), "1.20万");
    // The total of 1234567 is 123.4567万 and is again cut to two decimals.
    EXPECT_EQ(title(*form, 4999), "123.45万");
    form->removeFromSuperview();
  }
  // The skin is a global setting, so the default is put back for the tests that follow.
  qzrSetSkinIndex(0);
}

TEST_F(StockBuySellTest, NeutralColoursWithoutAReference) {
  useDevice(true);
  logIn();
  auto& tech = qzrTechSetting::getInstance();
  // The first record has a reference of 0 and the second stops before that field. In both cases
  // there is nothing to compare with, so even a valid price stays neutral.
  for (const char* record : {"1|10.02|300|10.01|500|0|11.00|9.00", "1|10.02|300|10.01|500"}) {
    link_->clear();
    auto form = makeForm(12310, true);
    type(*form, "600000");
    answerInfo(*form, {{"buysell", record}});
    EXPECT_EQ(titleColor(*form, 5004), tech.balanceColor()) << record;
    EXPECT_EQ(titleColor(*form, kQzrOrderLastPrice), tech.balanceColor()) << record;
    form->removeFromSuperview();
  }
}

TEST_F(StockBuySellTest, AnswersInTheirOrder) {
  auto form = makeForm(3803, true);
  type(*form, "600000");
  auto first = link_->last("150");
  ASSERT_TRUE(first);
  answerInfo(*form);
  // A tick answer for another code is dropped; for this code only the quote buttons change.
  link_->tick();
  auto tick = link_->last("150");
  ASSERT_TRUE(tick);
  EXPECT_EQ(tick->field("StockIndex"), "1");
  EXPECT_FALSE(tick->has("PriceType"));
  // Tick requests carry counter 0 and leave the numbering of the full requests alone, so a tick
  // does not make an outstanding full request look old.
  EXPECT_EQ(tick->reqno(), qzrMakeReqno(*form, 0));
  link_->answerNow(*tick, {{"ErrorNo", "0"}, {"StockCode", "000004"}, {"Title", "别的"}, {"Price", "20.00"},
                           {"buysell", "1|20.00|1|19.99|1|20.00|22|18"}});
  EXPECT_EQ(title(*form, 5002), "11.00");
  // The title and the account grid differ on purpose: the checks below show that a tick answer
  // changes the quote and leaves the name and the accounts as they were.
  link_->answerNow(*tick, {{"ErrorNo", "0"}, {"StockCode", "600000"}, {"Title", "别的"}, {"Price", "10.50"},
                           {"Grid", "X|SZACCOUNT|1|"}, {"buysell", "1|10.51|1|10.50|1|10.00|11.5|9"}});
  EXPECT_EQ(title(*form, 5002), "11.5");
  EXPECT_EQ(title(*form, kQzrOrderLastPrice), "10.50");
  EXPECT_EQ(form->CurStockName(), "浦发银行") << "the tick answer touches only the quote";
  EXPECT_EQ(form->ayAccount(), Strings{"A100000001"});

  // An older numbered answer is ignored.
  form->OnRefresh();
  // The first request had counter 1 and OnRefresh() has since sent a newer one, so this late
  // answer must not replace the name.
  link_->answerNow(*first, {{"ErrorNo", "0"}, {"StockCode", "600000"}, {"Title", "旧的"}});
  EXPECT_EQ(form->CurStockName(), "浦发银行");

  // While the confirmation is open, answers that change the form are dropped, orders not.
  form->qzrTradeView()->setEditorText("100", std::nullopt, kQzrOrderVolume);
  // Answers the newer request, which also brings the last price back from 10.50 to 10.01. That is
  // the value the check with the open box relies on.
  answerInfo(*form);
  // True means that the input passed and the confirmation is showing, not that an order was sent.
  // The order goes out only after the box is answered with button 0.
  ASSERT_TRUE(form->CheckInput());
  EXPECT_FALSE(form->bCanChange());
  link_->tick();
  link_->answerNow(*link_->last("150"), {{"ErrorNo", "0"}, {"StockCode", "600000"}, {"Price", "10.77"},
                                         {"buysell", "1|11.11|1|10.50|1|10.00|11.11|9"}});
  EXPECT_EQ(title(*form, kQzrOrderLastPrice), "10.01") << "dropped while the box is open";
  ASSERT_TRUE(answerMessage(0));
  auto order = link_->last("110");
  ASSERT_TRUE(order);
  EXPECT_TRUE(form->bCanChange());
  link_->answerNow(*order, {{"ErrorNo", "0"}, {"ErrorMessage", "委托已提交，合同号:1"}});
  EXPECT_EQ(shownMessage(), "委托已提交，合同号:1");
  answerMessage(0);
  // Once the order is accepted the form is emptied for the next one: no code, an empty code field
  // and -1 for no chosen account.
  EXPECT_EQ(form->CurStockCode(), "");
  EXPECT_EQ(text(*form, kQzrOrderCode), "");
  EXPECT_EQ(form->nAccountIndex(), -1);
}

TEST_F(StockBuySellTest, LoginEndingAnswerLogsOut) {
  auto form = makeForm(3803, true);
  type(*form, "600000");
  // The error arrives in an ordinary stock-information answer, not in one about the login, and
  // still ends the trading login.
  link_->answerNow(*link_->last("150"), {{"ErrorNo", "-204009"}, {"ErrorMessage", "登录已失效"}});
  EXPECT_FALSE(QZRUserInfoDeal::IsTradeLogin(kQzrLoginStock));
}

TEST_F(StockBuySellTest, DelistingNotice) {
  // The notice text is the same in every case and the flag decides its use: "-1" shows the notice
  // in place of the confirmation, "0" adds it to the end of the confirmation, and without the flag
  // it is not shown. The optional keeps a missing flag apart from "0".
  const struct {
    std::optional<std::string> flag;
    bool boxOnly, appended;
  } cases[] = {{std::string("-1"), true, false}, {std::string("0"), false, true}, {std::nullopt, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag.value_or("missing"));
    link_->clear();
    auto form = makeForm(3803, true);
    type(*form, "600000");
    AnswerFields extra = {{"BankMoney", "退市整理期"}};
    if (c.flag) extra.emplace_back("CommBatchEntrustInfo", *c.flag);
    answerInfo(*form, extra);
    form->qzrTradeView()->setEditorText("100", std::nullopt, kQzrOrderVolume);
    form->goBuySell();
    if (c.boxOnly) {
      EXPECT_EQ(shownMessageTitle(), "退市提醒");
      EXPECT_EQ(shownMessage(), "退市整理期");
      // The notice is not a confirmation, so the form is not locked against new answers while it
      // is showing.
      EXPECT_TRUE(form->bCanChange());
    } else {
      const std::string message = shownMessage();
      const std::string tail = "\r\n退市整理期";
      // The length is tested first because the subtraction is unsigned: with a shorter message it
      // would wrap round and compare() would throw. Using > also demands some text in front of the
      // notice.
      const bool ends = message.size() > tail.size() && message.compare(message.size() - tail.size(), tail.size(), tail) == 0;
      EXPECT_EQ(ends, c.appended) << message;
      EXPECT_EQ(shownMessageTitle(), "委托买入");
    }
    answerMessage(1);
    form->removeFromSuperview();
  }
}

TEST_F(StockBuySellTest, PriceTypesOfAShenzhenAccountAndTheMarketOrder) {
  auto form = makeForm(3803, true);
  type(*form, "000004");
  // Only the account type differs from the usual answer, and it alone turns the three price types
  // into six.
  answerInfo(*form, {}, "0100000001", "SZACCOUNT");
  EXPECT_EQ(shown(*form, kQzrOrderPriceType).size(), 6u);
  // Choosing a market type puts its name in the price field and locks it, and the form asks for
  // the stock again with the new type's code.
  choose(*form, kQzrOrderPriceType, 1);
  EXPECT_EQ(text(*form, kQzrOrderPrice), "市价委托");
  auto field = std::dynamic_pointer_cast<ui::Control>(form->qzrTradeView()->getViewWithTag(kQzrOrderPrice));
  ASSERT_TRUE(field);
  EXPECT_FALSE(field->isEnabled());
  auto refresh = link_->last("150");
  ASSERT_TRUE(refresh);
  EXPECT_EQ(refresh->field("PriceType"), "Q");

  form->qzrTradeView()->setEditorText("200", std::nullopt, kQzrOrderVolume);
  ASSERT_TRUE(form->CheckInput());
  ASSERT_TRUE(answerMessage(0));
  auto order = link_->last("110");
  ASSERT_TRUE(order);
  // The price field now holds words, so the order carries a Price of 1, and the type code Q says
  // how it is to be traded.
  EXPECT_EQ(order->field("Price"), "1");
  EXPECT_EQ(order->field("PriceType"), "Q");
  EXPECT_EQ(order->field("WTAccount"), "0100000001");
  EXPECT_EQ(order->field("WTAccountType"), "SZACCOUNT");
  EXPECT_EQ(order->field("Direction"), "B");

  // Back to the limit type: the last price returns and the field is enabled.
  choose(*form, kQzrOrderPriceType, 0);
  // The limit price from before the choice comes back, so the user need not enter it again.
  EXPECT_EQ(text(*form, kQzrOrderPrice), "10.02");
  EXPECT_TRUE(field->isEnabled());
}

TEST_F(StockBuySellTest, PriceStepsAndQuantityButtons) {
  auto form = makeForm(3804, false);
  type(*form, "600000");
  // The Volume field sets the price step here: 3 stands for three decimals, which gives 0.001.
  answerInfo(*form, {{"Volume", "3"}});
  EXPECT_FLOAT_EQ(form->fMoveStep(), 0.001f);
  const struct {
    const char* before;
    int64_t tag;
    const char* after;
  } steps[] = {{"0.001", 8000, "0.000"}, {"", 8001, "0.001"}, {"10.010", 8001, "10.011"}, {"10.010", 8000, "10.009"}};
  for (const auto& s : steps) {
    form->qzrTradeView()->setEditorText(s.before, std::nullopt, kQzrOrderPrice, false);
    press(*form, s.tag);
    EXPECT_EQ(text(*form, kQzrOrderPrice), s.after) << s.before << " " << s.tag;
  }
  const struct {
    const char* before;
    int64_t tag;
    const char* after;
  } volumes[] = {{"50", 9000, "0"}, {"", 9001, "100"}, {"300", 9000, "200"}};
  for (const auto& v : volumes) {
    form->qzrTradeView()->setEditorText(v.before, std::nullopt, kQzrOrderVolume, false);
    press(*form, v.tag);
    EXPECT_EQ(text(*form, kQzrOrderVolume), v.after) << v.before << " " << v.tag;
  }
  // The button shows the short form 1.23万 but fills in the full quantity from the answer, 12300.
  press(*form, kQzrOrderLargest);
  EXPECT_EQ(text(*form, kQzrOrderVolume), "12300");
  // A price button puts its price in the field.
  press(*form, kQzrOrderLastPrice);
  EXPECT_EQ(text(*form, kQzrOrderPrice), "10.01");
  EXPECT_EQ(form->nsNewPrice(), "10.01");
}

TEST_F(StockBuySellTest, ValidationMessagesInOrderAndTheConfirmationByPage) {
  auto form = makeForm(3803, true);
  type(*form, "600000");
  answerInfo(*form);
  // The form's own control check comes first (the field's placeholder), then the form's.
  form->qzrTradeView()->setEditorText("", std::nullopt, kQzrOrderPrice, false);
  EXPECT_FALSE(form->CheckInput());
  EXPECT_EQ(shownMessage(), "委托价格");
  answerMessage(0);
  form->qzrTradeView()->setEditorText("10.00", std::nullopt, kQzrOrderPrice, false);
  form->qzrTradeView()->setEditorText("100", std::nullopt, kQzrOrderVolume, false);
  // Clears the price type list and its selection, so the input passes the control check and fails
  // at the form's check of the price type.
  form->qzrTradeView()->setComBoxData(std::nullopt, std::nullopt, -1, kQzrOrderPriceType);
  EXPECT_FALSE(form->CheckInput());
  EXPECT_EQ(shownMessage(), "委托方式选择有误!");
  answerMessage(0);
  // Builds the price type list again for the Shanghai account with the first type chosen. The
  // price is then entered anew, so the next check gets as far as the quantity.
  form->SetTransType("SHACCOUNT", 0);
  form->qzrTradeView()->setEditorText("10.00", std::nullopt, kQzrOrderPrice, false);
  // A quantity of 0 is not empty, so the control check lets it through and the form's own check
  // has to refuse it.
  form->qzrTradeView()->setEditorText("0", std::nullopt, kQzrOrderVolume, false);
  EXPECT_FALSE(form->CheckInput());
  EXPECT_EQ(shownMessage(), "委托数量输入有误!");
  answerMessage(0);
  form->qzrTradeView()->setEditorText("100", std::nullopt, kQzrOrderVolume, false);
  ASSERT_TRUE(form->CheckInput());
  EXPECT_EQ(shownMessage(),
            "委托账号:A100000001\r\n股票代码:600000\r\n股票名称:浦发银行\r\n委托价格:10.00\r\n委托数量:100\r\n\r\n确认买入该股票？");
  EXPECT_EQ(shownMessageTitle(), "委托买入");
  // Button 1 is cancel. It must also unlock the form, or later answers would go on being dropped.
  answerMessage(1);
  EXPECT_EQ(link_->count("110"), 0u) << "cancel sends nothing";
  EXPECT_TRUE(form->bCanChange());

  const struct {
    int64_t id;
    bool buy;
    const char* title;
  } pages[] = {{3804, false, "委托卖出"}, {12319, false, "逆向回购"}, {3924, true, "融资买入"}, {13210, true, "系统提示"}};
  setLogin(0x10000 | kQzrLoginStock | kQzrLoginMargin);  // 3924 trades under the credit login
  for (const auto& p : pages) {
    link_->clear();
    auto other = makeForm(p.id, p.buy);
    type(*other, "600000");
    answerInfo(*other);
    // Only the quantity is entered, since the stock-information answer has already filled in the
    // price.
    other->qzrTradeView()->setEditorText("100", std::nullopt, kQzrOrderVolume, false);
    ASSERT_TRUE(other->CheckInput()) << p.id;
    EXPECT_EQ(shownMessageTitle(), p.title);
    ASSERT_TRUE(answerMessage(0));
    auto order = link_->last("110");
    ASSERT_TRUE(order) << p.id;
    EXPECT_EQ(order->field("Direction"), p.buy ? "B" : "S");
    EXPECT_EQ(order->field("Volume"), "100");
    EXPECT_EQ(order->field("StockCode"), "600000");
    other->removeFromSuperview();
  }
}

TEST_F(StockBuySellTest, CountersOfTheOrderAndTheStockInformation) {
  auto form = makeForm(3803, true);
  type(*form, "600000");
  answerInfo(*form);
  form->qzrTradeView()->setEditorText("100", std::nullopt, kQzrOrderVolume, false);
  // Starts the counter just below its upper end to show where it wraps. From 65534 an order goes
  // straight to 1, while a stock-information request still uses 65535 and wraps on the next one.
  // Neither takes 0, the counter of the tick requests.
  form->setNqzrReqNo(65534);
  // Called directly, so the order is sent without the check and the confirmation box.
  form->OnSendBuySell();
  EXPECT_EQ(link_->last("110")->reqno(), qzrMakeReqno(*form, 1));
  form->setNqzrReqNo(65534);
  form->OnRefresh();
  EXPECT_EQ(link_->last("150")->reqno(), qzrMakeReqno(*form, 65535));
  form->OnRefresh();
  EXPECT_EQ(link_->last("150")->reqno(), qzrMakeReqno(*form, 1));
}

TEST_F(StockBuySellTest, HeldStocksList) {
  auto form = std::make_shared<qzrStockBuySellView>();
  form->setBBuyFlag(false);
  form->setNMsgType(50085);
  form->setFrame(gfx::Rect(0, 0, 320, 500));
  window_->addSubview(form);
  auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form->qzrTradeView()->getViewWithTag(kQzrOrderCodeList));
  ASSERT_TRUE(list);
  // The held stocks are fetched when the list asks for its data, so the test makes that call
  // itself.
  form->qzrDroplistViewGetData(*list);
  auto request = link_->last("117");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("StartPos"), "0");
  EXPECT_EQ(request->field("MaxCount"), "1000");
  EXPECT_EQ(request->field("tokentype"), "0");
  // The first grid row is the heading and is skipped, and the two index fields say which columns
  // hold the code and the name. The row without a code is dropped, and the row without a name is
  // listed by its code alone.
  link_->answerNow(*request, {{"ErrorNo", "0"},
                              {"Grid", "代码|名称|\r\n600000|浦发银行|\r\n|空|\r\n000004||"},
                              {"StockCodeIndex", "0"},
                              {"StockNameIndex", "1"}});
  EXPECT_EQ(shown(*form, kQzrOrderCodeList), (Strings{"600000(浦发银行)", "000004"}));
  link_->clear();
  list->setSelectindex(0);
  // The entry reads "600000(浦发银行)", but only the code is taken over, both into the form and as the
  // list's text. The choice then asks for the stock with the selling action.
  form->qzrDroplistView_didSelectIndex(*list, 0);
  EXPECT_EQ(form->CurStockCode(), "600000");
  EXPECT_EQ(list->text(), "600000");
  ASSERT_TRUE(link_->last("151"));

  // No rows: the server's message, else the built-in one.
  form->qzrDroplistViewGetData(*list);
  // A heading alone counts as no records, and as the answer has no message of its own, the
  // built-in text is shown.
  link_->answerNow(*link_->last("117"), {{"ErrorNo", "0"}, {"Grid", "代码|名称|"}, {"StockCodeIndex", "0"}});
  EXPECT_EQ(shownMessage(), "查无相关记录!");
}

TEST_F(StockBuySellTest, WithTrendThePanelAndTheChartLieInAPagerUnderTheForm) {
  // The form finds the chart by this name, so the double has to be registered before the first
  // form is made.
  sys::ClassRegistry::shared().add(kQzrOrderTrendClass, [] { return std::make_shared<BuySellTrendDouble>(); },
                                   "qzrHqBaseView");
  sys::Hooks::add<BuySellTrendDouble>(kQzrOrderTrendClass, kQzrOrderTrendPriceStyleHook,
                                      [](BuySellTrendDouble& chart, const sys::Param& style) {
                                        chart.priceStyle = style.asInt();
                                      });
  // This also has to come before the form is made, because the panel and the pager are built when
  // it is laid out.
  QZRCSystermConfig::getShareClass()->setBBuySellWithTrend(true);
  for (bool buy : {true, false}) {
    SCOPED_TRACE(buy ? "buy" : "sell");
    auto form = makeForm(buy ? 3803 : 3804, buy);
    ASSERT_TRUE(form->qzrWudangView());
    EXPECT_EQ(form->qzrWudangView()->tableConfig(), buy ? "qzrUIWudangSetting" : "qzrUIWudangSellSetting");
    EXPECT_EQ(form->qzrTradeView()->frame(), gfx::Rect(0, 0, 320, 170));
    auto pager = form->qzrPageView();
    ASSERT_TRUE(pager);
    // The pager takes what the form leaves below its 170 points: 500 - 170 = 330, and after the
    // later layout 600 - 170 = 430.
    EXPECT_EQ(pager->frame(), gfx::Rect(0, 170, 315, 330));
    EXPECT_FALSE(pager->bSupportLoop());
    ASSERT_EQ(pager->pageViews().size(), 2u);
    EXPECT_EQ(pager->pageViews()[0], form->qzrWudangView());
    auto chart = std::dynamic_pointer_cast<BuySellTrendDouble>(form->qzrTrend());
    ASSERT_TRUE(chart);
    EXPECT_EQ(pager->pageViews()[1], chart);
    EXPECT_EQ(pager->nCurPage(), 1) << "opens on the chart";
    EXPECT_EQ(chart->frame().size.width, 315);
    EXPECT_EQ(chart->priceStyle, 0);

    // A later layout moves the pager and makes nothing new.
    form->setFrame(gfx::Rect(0, 0, 320, 600));
    // The same object is expected, because a second pager would lose the page the user is on and
    // the chart's state.
    EXPECT_EQ(form->qzrPageView(), pager);
    EXPECT_EQ(pager->frame(), gfx::Rect(0, 170, 315, 430));

    // The stock-information answer goes to the chart (code and name) and the quote to the
    // panel's buttons, whose price buttons fill the form's price.
    chart->calls.clear();
    type(*form, "600000");
    answerInfo(*form);
    EXPECT_EQ(chart->calls, (Strings{"stock 600000 浦发银行 1", "request YES"}));
    EXPECT_EQ(form->qzrWudangView()->getButtonTitle(5004, ui::ControlStateNormal).value_or(""), "10.02");
    EXPECT_EQ(form->qzrWudangView()->getButtonTitle(4999, ui::ControlStateNormal).value_or(""), "123.45万");
    EXPECT_EQ(title(*form, 5004), "") << "the form's own ladder stays empty";
    auto level = form->qzrWudangView()->getViewWithTag(5009);
    ASSERT_TRUE(level);
    // The button belongs to the panel, yet it goes to the form's handler, which writes the bid
    // price of 10.01 into the form's own price field.
    form->OnButton(*level);
    EXPECT_EQ(text(*form, kQzrOrderPrice), "10.01");

    // Clearing empties the panel and tells the chart there is no stock.
    chart->calls.clear();
    form->ClearData();
    EXPECT_EQ(form->qzrWudangView()->getButtonTitle(5004, ui::ControlStateNormal).value_or("x"), "");
    // The chart is told to clear and then given a stock with an empty code and request 0. The old
    // name is still in it, so it is the empty code that says there is no stock.
    EXPECT_EQ(chart->calls, (Strings{"clear", "stock  浦发银行 0", "request YES"}));
    form->removeFromSuperview();
  }
  // The hook and the class are registered for the whole process, so both are taken out again.
  sys::Hooks::remove(kQzrOrderTrendClass, kQzrOrderTrendPriceStyleHook);
  sys::ClassRegistry::shared().remove(kQzrOrderTrendClass);
}

TEST_F(StockBuySellTest, WithoutTheChartLibraryThePagerHoldsThePanel) {
  // Makes sure the name is unknown, so the form finds no chart class and the pager is left with
  // the panel as its only page.
  sys::ClassRegistry::shared().remove(kQzrOrderTrendClass);
  QZRCSystermConfig::getShareClass()->setBBuySellWithTrend(true);
  auto form = makeForm(3803, true);
  ASSERT_TRUE(form->qzrPageView());
  EXPECT_FALSE(form->qzrTrend());
  EXPECT_EQ(form->qzrPageView()->pageViews().size(), 1u);
  form->ClearData();  // no chart to tell
}

TEST_F(StockBuySellTest, APushRefreshReachesTheFormOnlyWhenItAnswersIt) {
  auto page = open(3803, "600000");
  ASSERT_TRUE(page);
  ASSERT_TRUE(sys::Hooks::responds(*page, "qzrRefreshData"));
  link_->clear();
  // The page takes the call, but the form has no handler for it yet, so nothing may be sent.
  sys::perform(*page, "qzrRefreshData");
  EXPECT_FALSE(link_->last("150")) << "the order form does not answer it";
  int refreshed = 0;
  // With a handler registered for the form's class, the same call on the page must now be passed
  // on to the form, exactly once.
  sys::Hooks::add<qzrStockBuySellView>("qzrStockBuySellView", "qzrRefreshData",
                                       [&refreshed](qzrStockBuySellView&) { ++refreshed; });
  sys::perform(*page, "qzrRefreshData");
  EXPECT_EQ(refreshed, 1);
  // The handler holds a reference to the local counter, so it must not outlive this test.
  sys::Hooks::remove("qzrStockBuySellView", "qzrRefreshData");
}

}  // namespace
