// The third-board order form and page on a fake trading link with fixed metrics, phone and
// tablet: every order kind through the hub (title, side, definition, price type and extra
// fields of the order), the checks before the confirmation and at sending, the clearing, the
// tool bar's switch and cancel, the other-side page, and the hub handing a quote row's seat
// and serial number to a new page while a page already open keeps its inputs.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_reqno.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/param.h"
#include "platform/ui/button.h"
#include "platform/ui/bars.h"
#include "support/comm/quote_link_double.h"
#include "trade/qzr_sb_trade_buy_sell_view.h"
#include "trade/qzr_ui_sb_trade_buy_sell_view_controller.h"

namespace {

using Strings = std::vector<std::string>;
using qzrtest::AnswerFields;

// The code requested and the account answered are the same throughout, so the orders sent can be
// checked against these two constants.
constexpr const char* kSBCode = "830799";
constexpr const char* kSBAccount = "C300000001";

// Orders run the whole way here: a code set on the form asks the link for stock information,
// answerInfo() supplies it, put() fills the editors, CheckInput() raises the confirmation, and
// answering that with 0 sends request 178, which the tests read back from the link.
class SBTradeBuySellTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
    // Fixed metrics make text measuring, and so the layout, independent of the fonts installed.
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    setConfig(sys::Value::object());
    logIn();
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>(qzrMoblieStockComm::getShareInstance());
  }
  // Both are released by hand because members outlive TearDown; otherwise the link and the metrics
  // would still be in force while the base class takes its part down.
  void TearDown() override {
    link_.reset();
    metrics_.reset();
    HubTest::TearDown();
  }
  // Kept apart from SetUp because the tests log in again after each useDevice().
  void logIn() {
    qzrUserData::getShareClass()->setNsMobileCode("13800000000");
    setLogin(0x10000 | kQzrLoginStock);
  }
  // An empty argument leaves its field unset instead of setting it to "".
  // TheHubSetsWhatTheRecordHolds depends on that difference.
  static std::shared_ptr<qzrStockInfo> stock(const std::string& code, const std::string& unit = "",
                                             const std::string& serial = "") {
    auto s = qzrStockInfo::create();
    if (!code.empty()) s->setStockCode(code);
    if (!unit.empty()) s->setTradeUnit(unit);
    if (!serial.empty()) s->setAppointmentSerial(serial);
    return s;
  }
  // Opens an order page through the hub; the newest page of the class.
  std::shared_ptr<qzrUISBTradeBuySellViewController> open(int64_t id, std::shared_ptr<qzrStockInfo> record = {}) {
    if (record) QZRUIBaseVCMsg::OnMsg(id, sys::Param(record), sys::Param());
    else QZRUIBaseVCMsg::OnMsg(id);
    // Runs the work queued on the main loop, so the page is looked up only after anything posted
    // while opening has been done.
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUISBTradeBuySellViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  // Answers the form's last stock-information request with the third-board account.
  void answerInfo(qzrSBTradeBuySellView& form, AnswerFields extra = {}) {
    // Buying forms ask with request 150 and selling forms with 151, so the form's flag picks which
    // request to answer.
    auto request = link_->last(form.bBuyFlag() ? "150" : "151");
    // A failed assertion leaves only this helper; the calling test goes on with an unanswered
    // form.
    ASSERT_TRUE(request);
    // The code is echoed from the request, so the answer always fits the stock asked for. The
    // first two parts of Grid come back later as the order's WTAccount and WTAccountType.
    AnswerFields fields = {{"ErrorNo", "0"},    {"StockCode", request->field("StockCode")},
                           {"Title", "股转样本"}, {"Grid", std::string(kSBAccount) + "|SBACCOUNT|5000|"},
                           {"Volume", "2"},     {"Usable", "60000.00"},
                           {"Price", "1.50"},   {"ContactID", "1.52"}};
    // Extras are appended and do not replace a default of the same key, so they suit only fields
    // not listed above.
    for (const auto& [k, v] : extra) fields.emplace_back(k, v);
    link_->answerNow(*request, fields);
  }
  static void put(qzrSBTradeBuySellView& form, int64_t tag, const std::string& text) {
    form.qzrTradeView()->setEditorText(text, std::nullopt, tag, false);
  }
  // An editor without a value reads as "", the same as an emptied one.
  static std::string text(qzrSBTradeBuySellView& form, int64_t tag) {
    return form.qzrTradeView()->GetEidtorText(tag).value_or("");
  }
  static std::shared_ptr<ui::Button> button(long tag) {
    auto b = std::make_shared<ui::Button>();
    b->setTag(tag);
    return b;
  }
  // A form of the kind laid out on its own, with a code answered and price and quantity.
  std::shared_ptr<qzrSBTradeBuySellView> readyForm(int64_t id, const std::string& price = "1.50",
                                                   const std::string& volume = "1000") {
    auto form = std::make_shared<qzrSBTradeBuySellView>();
    // The side comes from the order kind, whose result is dereferenced unchecked, so id must be
    // one of the known kinds.
    form->setBBuyFlag(qzrSBOrderKindFor(id)->buy);
    form->setNMsgType(id);
    form->setFrame(gfx::Rect(0, 0, 320, 500));
    window_->addSubview(form);
    // Setting the code sends the request that answerInfo() needs. Price and quantity follow the
    // answer, so nothing it fills in can overwrite them.
    form->setStockCode(kSBCode);
    answerInfo(*form);
    put(*form, kQzrOrderPrice, price);
    put(*form, kQzrOrderVolume, volume);
    return form;
  }

  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;
};

TEST_F(SBTradeBuySellTest, EveryOrderKindThroughTheHubOnBothDevices) {
  // priceType and definition are the codes expected in the order and on the form's table. extras
  // decides which editors are filled and which order fields must be present.
  const struct {
    int64_t id;
    const char* title;
    bool buy;
    const char* priceType;
    int extras;  // 0 none, 1 serial and seat, 2 also the counterparty account
    const char* definition;
  } kinds[] = {
      // 3901's title is the bundle's localized function name.
      {3901, "股转交易", true, "a", 0, "qzrUITradeSBBuyStock"},
      {13010, "意向买入", true, "a", 0, "qzrUITradeSBBuyStock"},
      {3902, "意向卖出", false, "a", 0, "qzrUITradeSBSaleStock"},
      {13011, "意向卖出", false, "a", 0, "qzrUITradeSBSaleStock"},
      {3903, "确认买入", true, "c", 1, "qzrUISBQRTradeBuyStock"},
      {13012, "确认买入", true, "c", 1, "qzrUISBQRTradeBuyStock"},
      {3904, "确认卖出", false, "c", 1, "qzrUISBQRTradeSaleStock"},
      {13013, "确认卖出", false, "c", 1, "qzrUISBQRTradeSaleStock"},
      {3905, "定价买入", true, "b", 0, "qzrUITradeSBBuyStock"},
      {13014, "定价买入", true, "b", 0, "qzrUITradeSBBuyStock"},
      {3906, "定价卖出", false, "b", 0, "qzrUITradeSBSaleStock"},
      {13015, "定价卖出", false, "b", 0, "qzrUITradeSBSaleStock"},
      {13016, "互报成交买入", true, "d", 2, "qzrUISBHBQRTradeBuyStock"},
      {13017, "互报成交卖出", false, "d", 2, "qzrUISBHBQRTradeSaleStock"},
  };
  // Fourteen kinds on two devices make 28 runs. 13010 to 13015 behave like 3901 to 3906 in side,
  // price type and definition, while the mutual reports 13016 and 13017 have no counterpart in the
  // first numbering.
  for (bool pad : {false, true}) {
    for (const auto& k : kinds) {
      SCOPED_TRACE(std::to_string(k.id) + (pad ? " tablet" : " phone"));
      useDevice(pad);
      logIn();
      // Forgets earlier requests, so the order read below is from this run and not from the
      // previous kind.
      link_->clear();
      auto page = open(k.id, stock(kSBCode));
      ASSERT_TRUE(page);
      EXPECT_EQ(page->nsTitle(), k.title);
      // 257 | 0x1000 is 4353: the tablet adds one bit to the phone's type.
      EXPECT_EQ(page->qzrTitleView()->nType(), pad ? (257 | 0x1000) : 257) << "a tablet shows the title";
      EXPECT_EQ(page->bBuyFlag(), k.buy);
      auto form = page->pView();
      ASSERT_TRUE(form);
      EXPECT_EQ(form->nMsgType(), k.id);
      EXPECT_EQ(form->qzrTradeView()->tableConfig(), k.definition);
      EXPECT_EQ(form->CurStockCode(), kSBCode);
      EXPECT_EQ(text(*form, kQzrOrderCode), kSBCode);
      answerInfo(*form);
      put(*form, kQzrOrderPrice, "1.50");
      put(*form, kQzrOrderVolume, "1000");
      if (k.extras >= 1) {
        put(*form, kQzrOrderSerial, "20261215001");
        put(*form, kQzrOrderSeat, "002001");
      }
      if (k.extras == 2) put(*form, kQzrOrderOppClient, "C900000009");
      ASSERT_TRUE(form->CheckInput()) << shownMessage();
      EXPECT_EQ(shownMessageTitle(), "系统提示");
      // The form is locked while the confirmation is open and must be free again once it is
      // answered, whichever way.
      EXPECT_FALSE(form->bCanChange());
      ASSERT_TRUE(answerMessage(0));
      EXPECT_TRUE(form->bCanChange());
      auto order = link_->last("178");
      ASSERT_TRUE(order);
      EXPECT_EQ(order->field("PriceType"), k.priceType);
      EXPECT_EQ(order->field("Direction"), k.buy ? "B" : "S");
      EXPECT_EQ(order->field("WTAccount"), kSBAccount);
      EXPECT_EQ(order->field("StockAccount"), kSBAccount);
      EXPECT_EQ(order->field("WTAccountType"), "SBACCOUNT");
      EXPECT_EQ(order->field("Price"), "1.50");
      EXPECT_EQ(order->field("Volume"), "1000");
      EXPECT_EQ(order->field("StockCode"), kSBCode);
      // Tested for presence, not for an empty value: a kind without these extras has to leave the
      // fields out of the order.
      EXPECT_EQ(order->has("CONFERNO"), k.extras >= 1);
      EXPECT_EQ(order->has("OPPOSEATNO"), k.extras >= 1);
      EXPECT_EQ(order->has("oppclientno"), k.extras == 2);
      if (k.extras >= 1) {
        EXPECT_EQ(order->field("CONFERNO"), "20261215001");
        EXPECT_EQ(order->field("OPPOSEATNO"), "002001");
      }
      if (k.extras == 2) {
        EXPECT_EQ(order->field("oppclientno"), "C900000009");
      }
      // The counter still holds the number just used, so the expected request number can be
      // rebuilt from the form afterwards.
      EXPECT_EQ(order->reqno(), qzrMakeReqno(*form, form->nqzrReqNo()));
      // The answer's message, then a cleared form.
      link_->answerNow(*order, {{"ErrorNo", "0"}, {"ErrorMessage", "委托已提交，合同号:1"}});
      EXPECT_EQ(shownMessage(), "委托已提交，合同号:1");
      answerMessage(0);
      EXPECT_EQ(text(*form, kQzrOrderCode), "");
      EXPECT_EQ(text(*form, kQzrOrderPrice), "");
    }
  }
}

// Mends one input after another, so each refusal can be put down to the single field still wrong.
// Every refusal has to leave the form unlocked and the link without an order.
TEST_F(SBTradeBuySellTest, ChecksBeforeTheConfirmation) {
  // A confirmed order without its serial number, then without the seat.
  auto form = readyForm(3903);
  link_->clear();
  EXPECT_FALSE(form->CheckInput());
  EXPECT_EQ(shownMessage(), "约定序号输入有误!");
  EXPECT_EQ(shownMessageTitle(), "股转系统");
  answerMessage(0);
  put(*form, kQzrOrderSerial, "7");
  EXPECT_FALSE(form->CheckInput());
  EXPECT_EQ(shownMessage(), "对方席位号输入有误!");
  EXPECT_EQ(shownMessageTitle(), "股转系统");
  answerMessage(0);
  EXPECT_TRUE(form->bCanChange());
  EXPECT_EQ(link_->count("178"), 0u);

  // Quantity 0 is refused before; so is a price of 0 (no confirmation shows a nonsense
  // price), and a quantity that is no whole number.
  put(*form, kQzrOrderSeat, "002001");
  put(*form, kQzrOrderVolume, "0");
  EXPECT_FALSE(form->CheckInput());
  EXPECT_EQ(shownMessage(), "委托数量输入有误!");
  answerMessage(0);
  put(*form, kQzrOrderVolume, "1000");
  put(*form, kQzrOrderPrice, "0");
  EXPECT_FALSE(form->CheckInput());
  EXPECT_EQ(shownMessage(), "委托价格输入有误!");
  answerMessage(0);
  put(*form, kQzrOrderPrice, "1.5");
  // A fraction has its own message, different from the one for a quantity of 0.
  put(*form, kQzrOrderVolume, "1000.5");
  EXPECT_FALSE(form->CheckInput());
  EXPECT_EQ(shownMessage(), "委托数量必须为整数!");
  answerMessage(0);
  put(*form, kQzrOrderVolume, "1000");
  ASSERT_TRUE(form->CheckInput());
  // The price appears as typed, "1.5" and not "1.50", and a confirmed order adds serial and seat
  // to the text.
  EXPECT_EQ(shownMessage(),
            "委托账号:C300000001\r\n股票代码:830799\r\n股票名称:股转样本\r\n委托价格:1.5\r\n委托数量:1000\r\n"
            "约定席位号:7\r\n对方席位号:002001\r\n\r\n确认买入该股票？");
  // 1 is the cancel button: no order goes out and the form is unlocked.
  answerMessage(1);
  EXPECT_EQ(link_->count("178"), 0u);
  EXPECT_TRUE(form->bCanChange());

  // Without a shareholder account (the code's answer listed none) the form asks for one in
  // the list's words, before and at sending; nothing is sent.
  auto bare = std::make_shared<qzrSBTradeBuySellView>();
  bare->setNMsgType(3901);
  bare->setBBuyFlag(true);
  bare->setFrame(gfx::Rect(0, 0, 320, 500));
  window_->addSubview(bare);
  // The code goes straight into the editor instead of through setStockCode(), and no answer is
  // given, so the account list stays empty while the other inputs are valid.
  put(*bare, kQzrOrderCode, kSBCode);
  put(*bare, kQzrOrderPrice, "1.5");
  put(*bare, kQzrOrderVolume, "100");
  // Both entry points are tried, because OnSendBuySell() can be reached without CheckInput() and
  // has to refuse for itself.
  expectCheckAndSendRefuse([&] { return bare->CheckInput(); }, [&] { bare->OnSendBuySell(); }, "请选择股东账号");
  EXPECT_TRUE(bare->bCanChange());
  EXPECT_EQ(link_->count("178"), 0u);
}

TEST_F(SBTradeBuySellTest, ConfirmationTextsAndTheDelistingNotice) {
  auto form = std::make_shared<qzrSBTradeBuySellView>();
  // The side is not set here, so the form keeps its default; that it sells shows in the 卖出
  // question expected below.
  form->setNMsgType(13011);
  form->setFrame(gfx::Rect(0, 0, 320, 500));
  window_->addSubview(form);
  form->setStockCode(kSBCode);
  // The notice comes with the stock answer in BankMoney and must end up on a line of its own after
  // the question.
  answerInfo(*form, {{"CommBatchEntrustInfo", "0"}, {"BankMoney", "该股票已进入退市整理期"}});
  put(*form, kQzrOrderPrice, "2.00");
  put(*form, kQzrOrderVolume, "300");
  ASSERT_TRUE(form->CheckInput());
  EXPECT_EQ(shownMessage(),
            "委托账号:C300000001\r\n股票代码:830799\r\n股票名称:股转样本\r\n委托价格:2.00\r\n委托数量:300\r\n\r\n"
            "确认卖出该股票？\r\n该股票已进入退市整理期");
  answerMessage(1);
  EXPECT_TRUE(form->bCanChange());
  EXPECT_EQ(link_->count("178"), 0u) << "cancel sends nothing";
}

TEST_F(SBTradeBuySellTest, ChecksAtSending) {
  // Mutual report with serial and seat but no counterparty account: the short text, then the
  // refusal after OK.
  auto form = readyForm(13016);
  put(*form, kQzrOrderSerial, "11");
  put(*form, kQzrOrderSeat, "002001");
  // The check lets a mutual report through without its counterparty account, and the confirmation
  // lists neither serial nor seat, unlike that of a confirmed order.
  ASSERT_TRUE(form->CheckInput());
  EXPECT_EQ(shownMessage(),
            "委托账号:C300000001\r\n股票代码:830799\r\n股票名称:股转样本\r\n委托价格:1.50\r\n委托数量:1000\r\n\r\n"
            "确认买入该股票？");
  answerMessage(0);
  // Answering the confirmation starts the sending, which makes its own checks, so a second box
  // follows at once and no order leaves.
  EXPECT_EQ(shownMessage(), "对方股东输入有误!");
  EXPECT_NE(shownMessageTitle(), "股转系统");
  answerMessage(0);
  EXPECT_EQ(link_->count("178"), 0u);
  EXPECT_TRUE(form->bCanChange());

  // A mutual report skips the serial check before the confirmation, not at sending.
  const struct {
    const char* serial;
    const char* seat;
    const char* message;
  } cases[] = {{"", "002001", "约定序号输入有误!"}, {"11", "", "对方席位号输入有误!"}};
  // Each round empties one field and fills the others, the counterparty account included, so the
  // message has to name the empty one.
  for (const auto& c : cases) {
    put(*form, kQzrOrderSerial, c.serial);
    put(*form, kQzrOrderSeat, c.seat);
    put(*form, kQzrOrderOppClient, "C9");
    ASSERT_TRUE(form->CheckInput());
    answerMessage(0);
    EXPECT_EQ(shownMessage(), c.message);
    EXPECT_NE(shownMessageTitle(), "股转系统") << "untitled when sending";
    answerMessage(0);
    EXPECT_EQ(link_->count("178"), 0u);
  }

  // A fixed-price buy: type "b" and neither serial nor seat, even when the fields were filled.
  auto fixed = readyForm(3905);
  ASSERT_TRUE(fixed->CheckInput());
  // Set between the check and the OK, as the next number is taken only on sending; 65534 is the
  // last one before the count starts over.
  fixed->setNqzrReqNo(65534);
  answerMessage(0);
  auto order = link_->last("178");
  ASSERT_TRUE(order);
  EXPECT_EQ(order->field("PriceType"), "b");
  EXPECT_FALSE(order->has("CONFERNO"));
  EXPECT_FALSE(order->has("OPPOSEATNO"));
  EXPECT_EQ(order->reqno(), qzrMakeReqno(*fixed, 1)) << "after 65534 comes 1";
}

// Clears in two steps: first everything but the code, then the code as well. The counterparty
// account has to survive both.
TEST_F(SBTradeBuySellTest, ClearingKeepsTheCounterpartyAccount) {
  auto form = readyForm(13017);
  put(*form, kQzrOrderSerial, "11");
  put(*form, kQzrOrderSeat, "002001");
  put(*form, kQzrOrderOppClient, "C9");
  form->ClearDataWithOutCode();
  EXPECT_EQ(text(*form, kQzrOrderCode), kSBCode);
  for (int64_t tag : {kQzrOrderPrice, kQzrOrderVolume, kQzrOrderSerial, kQzrOrderSeat})
    EXPECT_EQ(text(*form, tag), "") << tag;
  EXPECT_EQ(form->qzrTradeView()->GetLabelText(kQzrOrderName), "");
  // -1 means that no account is selected.
  EXPECT_EQ(form->qzrTradeView()->getComBoxSelctedIndex(kQzrOrderAccount), -1);
  EXPECT_EQ(form->nsNewPrice(), "");
  EXPECT_EQ(form->qzrTradeView()->getButtonTitle(kQzrOrderLastPrice, ui::ControlStateNormal), "");
  EXPECT_EQ(text(*form, kQzrOrderOppClient), "C9");
  form->ClearData();
  EXPECT_EQ(text(*form, kQzrOrderCode), "");
  EXPECT_EQ(form->CurStockCode(), "");
  EXPECT_EQ(text(*form, kQzrOrderOppClient), "C9");
}

TEST_F(SBTradeBuySellTest, ToolBarSwitchCancelAndTheOtherSidePage) {
  // Set before the page is opened, so that it is built with the tool bar.
  QZRCSystermConfig::getShareClass()->setBShowbottomTool(true);
  auto page = open(13012, stock(kSBCode));
  ASSERT_TRUE(page);
  // The tool bar takes 44 points off the form.
  ASSERT_TRUE(page->toolBar());
  EXPECT_EQ(page->toolBar()->items().size(), 5u);
  const gfx::Rect b = page->view()->bounds();
  EXPECT_EQ(page->pView()->frame().maxY(), b.size.height - 44);

  // Recording starts after the page is open, so the message that opened it is not in the list.
  recordSentMessages();
  // The page was opened as 13012, a confirmed buy, and 6804 asks for the confirmed sale by its
  // number in the first series, 3904, taking the stock along.
  EXPECT_TRUE(page->OnToolbarMenuClick(button(6804).get()));
  ASSERT_FALSE(sent_.empty());
  EXPECT_EQ(sent_.back().id, 3904);
  EXPECT_EQ(sent_.back().w, std::string("stock:") + kSBCode);
  sent_.clear();
  EXPECT_TRUE(page->OnToolbarMenuClick(button(6807).get()));
  ASSERT_FALSE(sent_.empty());
  EXPECT_EQ(sent_.back().id, 3907);

  // Mutual reports switch to themselves, and have no other-side page.
  useDevice(false);
  logIn();
  QZRCSystermConfig::getShareClass()->setBShowbottomTool(false);
  auto mutual = open(13017, stock(kSBCode));
  ASSERT_TRUE(mutual);
  // Accepts a page without a tool bar as well as one whose bar is empty; the form then reaches
  // down to the bottom edge.
  EXPECT_FALSE(mutual->toolBar() && !mutual->toolBar()->items().empty());
  EXPECT_EQ(mutual->pView()->frame().maxY(), mutual->view()->bounds().size.height);
  recordSentMessages();
  mutual->OnToolbarMenuClick(button(6804).get());
  ASSERT_FALSE(sent_.empty());
  EXPECT_EQ(sent_.back().id, 13017);
  // Compares the number of pages before and after, since pushQHView() has no result that would
  // tell whether a page was pushed.
  const auto before = shownPagesOf<qzrUISBTradeBuySellViewController>().size();
  mutual->pushQHView();
  EXPECT_EQ(shownPagesOf<qzrUISBTradeBuySellViewController>().size(), before);

  // The form's switch button: a new page of the other side in the first numbering.
  useDevice(false);
  logIn();
  // 13014 is the fixed-price buy, so the other side is the fixed-price sale 3906 and not 13015.
  auto buying = open(13014, stock(kSBCode));
  ASSERT_TRUE(buying);
  buying->pushQHView();
  sys::MainLoop::shared().drain();
  // Read from the top of the navigation stack, because the page opened first is still below it and
  // is of the same class.
  auto* top = dynamic_cast<qzrUISBTradeBuySellViewController*>(current()->topViewController());
  ASSERT_TRUE(top);
  EXPECT_NE(top, buying.get());
  EXPECT_EQ(top->nMsgType(), 3906);
  EXPECT_FALSE(top->bBuyFlag());
  EXPECT_EQ(top->CurStockCode(), kSBCode);
  EXPECT_EQ(top->nsTitle(), "定价卖出");
}

// The record's trade unit goes into the seat editor and its appointment serial into the serial
// editor.
TEST_F(SBTradeBuySellTest, TheHubHandsSeatAndSerialToANewPageAndAnOpenPageKeepsItsInputs) {
  link_->clear();
  auto page = open(13012, stock(kSBCode, "002001", "20261215007"));
  ASSERT_TRUE(page);
  auto form = page->pView();
  EXPECT_EQ(text(*form, kQzrOrderCode), kSBCode);
  EXPECT_EQ(text(*form, kQzrOrderSeat), "002001");
  EXPECT_EQ(text(*form, kQzrOrderSerial), "20261215007");
  // Handing over the code must already have sent the buying form's information request, with no
  // typing involved.
  ASSERT_TRUE(link_->last("150"));
  EXPECT_EQ(link_->last("150")->field("StockCode"), kSBCode);
  answerInfo(*form);
  put(*form, kQzrOrderVolume, "2000");

  // Opened again with another record while it is in the stack: moved up, inputs kept.
  auto again = open(13012, stock("830800", "009009", "20261215099"));
  EXPECT_EQ(again, page);
  EXPECT_EQ(again->pView(), form);
  EXPECT_EQ(form->nMsgType(), 13012);
  EXPECT_EQ(text(*form, kQzrOrderCode), kSBCode);
  EXPECT_EQ(text(*form, kQzrOrderSeat), "002001");
  EXPECT_EQ(text(*form, kQzrOrderSerial), "20261215007");
  EXPECT_EQ(text(*form, kQzrOrderVolume), "2000");
  EXPECT_EQ(shownPagesOf<qzrUISBTradeBuySellViewController>().size(), 1u);
}

TEST_F(SBTradeBuySellTest, TheHubSetsWhatTheRecordHolds) {
  // Pages of this class now keep a record of the setters called on them, which is what the checks
  // below read.
  hubtest::registerPages({"qzrUISBTradeBuySellViewController"});
  // The flags say which setters must be called for the record. The last one has no code at all,
  // and the page still has to open and receive the seat.
  const struct {
    std::shared_ptr<qzrStockInfo> record;
    bool code, unit, serial;
  } cases[] = {
      {stock(kSBCode, "002001", "20261215007"), true, true, true},
      {stock(kSBCode), true, false, false},
      {stock("", "002001", ""), false, true, false},
  };
  for (const auto& c : cases) {
    useDevice(false);
    logIn();
    QZRUIBaseVCMsg::OnMsg(13012, sys::Param(c.record), sys::Param());
    sys::MainLoop::shared().drain();
    auto page = pageOf("qzrUISBTradeBuySellViewController");
    ASSERT_TRUE(page);
    // A field missing from the record must cause no call at all; setting an empty text instead
    // would already be a failure.
    EXPECT_EQ(page->called("setCurStockCode:"), c.code);
    EXPECT_EQ(page->called("setCurtradeUnit:"), c.unit);
    EXPECT_EQ(page->called("setCurAppointmentSerial:"), c.serial);
    if (c.code) {
      EXPECT_EQ(page->textOf("setCurStockCode:"), kSBCode);
    }
    if (c.unit) {
      EXPECT_EQ(page->textOf("setCurtradeUnit:"), "002001");
    }
    if (c.serial) {
      EXPECT_EQ(page->textOf("setCurAppointmentSerial:"), "20261215007");
    }
    // The side comes from message 13012, not from the record, so it is set in all three cases.
    EXPECT_EQ(page->intOf("setBBuyFlag:"), 1);
  }
}

}  // namespace
