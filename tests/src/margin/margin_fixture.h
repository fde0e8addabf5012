// The margin tests' fixture: the hub's window on phone or tablet with fixed font metrics, the
// credit login set, and the trading link's requests kept by a fake link whose answers take
// the link's own answer path. Helpers open the order page through the hub, make order forms
// directly, type into them and answer their requests.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_moblie_stock_comm.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "margin/qzr_rzrq_buy_sell_view.h"
#include "margin/qzr_ui_rzrq_buy_sell_view_controller.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/control.h"
#include "support/comm/quote_link_double.h"

namespace margintest {

using Strings = std::vector<std::string>;
using qzrtest::AnswerFields;

// A bid/ask record: total, ask 1, bid 1 (price, volume), the reference, limits, asks 2-5,
// bids 2-5.
inline constexpr const char* kMarginRecord =
    "1234567|10.02|300|10.01|500|10.00|11.00|9.00|10.03|12000|10.04|400|10.05|500|10.06|600|9.99|700|9.98|800|9.97|"
    "900|9.96|1000";

class MarginTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    setConfig(sys::Value::object());
    logIn();
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>(qzrMoblieStockComm::getShareInstance());
  }
  void TearDown() override {
    link_.reset();
    metrics_.reset();
    HubTest::TearDown();
  }
  // The system login (its range covers the margin IDs) and the credit login.
  void logIn(bool credit = true) {
    qzrUserData::getShareClass()->setNsMobileCode("13800000002");
    setLogin(0x10000 | (credit ? kQzrLoginMargin : 0));
  }
  void usePad(bool pad) {
    useDevice(pad);
    logIn();
  }
  // Opens an order page through the hub, with a stock record when a code is given.
  std::shared_ptr<qzrUIRZRQBuySellViewController> open(int64_t id, const std::string& code = "") {
    if (code.empty()) {
      QZRUIBaseVCMsg::OnMsg(id);
    } else {
      auto stock = qzrStockInfo::create();
      stock->setStockCode(code);
      QZRUIBaseVCMsg::OnMsg(id, sys::Param(stock), sys::Param());
    }
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUIRZRQBuySellViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  // A form made directly, laid out in the window.
  std::shared_ptr<qzrRZRQBuySellView> makeForm(int64_t id, bool buy, gfx::Rect frame = gfx::Rect(0, 0, 320, 500)) {
    auto form = std::make_shared<qzrRZRQBuySellView>();
    form->setBBuyFlag(buy);
    form->setNMsgType(id);
    form->setFrame(frame);
    window_->addSubview(form);
    return form;
  }
  static void type(qzrRZRQBuySellView& form, const std::string& text, int64_t tag = kRZRQCode) {
    // As the control reports typing: the text set, then the change (also for the same text).
    auto control = form.qzrTradeView()->getViewWithTag(tag);
    ASSERT_TRUE(control);
    if (tag == kRZRQCode) form.qzrTradeView()->setEditorText(text, std::nullopt, tag, false);
    form.qzrUIBaseView_textchange(*control, text);
    sys::MainLoop::shared().drain();
  }
  // Answers the last code-information request (428 or 429) with the fields, extra ones
  // replacing or added.
  void answerInfo(qzrRZRQBuySellView& form, AnswerFields extra = {}) {
    auto request = link_->last(form.bBuyFlag() ? "428" : "429");
    ASSERT_TRUE(request);
    AnswerFields fields = {{"ErrorNo", "0"},
                           {"StockCode", request->field("StockCode")},
                           {"Title", "浦发银行"},
                           {"Grid", "E200000001|SHACCOUNT|12300|\r\nE200000002|SHACCOUNT|500|"},
                           {"Volume", "2"},
                           {"Price", "10.01"},
                           {"ContactID", "10.02"},
                           {"buysell", kMarginRecord}};
    merge(fields, extra);
    link_->answerNow(*request, fields);
  }
  void answerLast(const char* action, AnswerFields fields) {
    auto request = link_->last(action);
    ASSERT_TRUE(request) << action;
    link_->answerNow(*request, fields);
  }
  static void merge(AnswerFields& fields, const AnswerFields& extra) {
    for (const auto& [k, v] : extra) {
      bool replaced = false;
      for (auto& [k2, v2] : fields)
        if (k2 == k) v2 = v, replaced = true;
      if (!replaced) fields.emplace_back(k, v);
    }
  }
  static std::string title(qzrRZRQBuySellView& form, int64_t tag) {
    return form.qzrTradeView()->getButtonTitle(tag, ui::ControlStateNormal).value_or("");
  }
  static std::optional<gfx::Color> titleColor(qzrRZRQBuySellView& form, int64_t tag) {
    auto button = std::dynamic_pointer_cast<qzrUIButton>(form.qzrTradeView()->getViewWithTag(tag));
    if (!button || !button->valuebtn()) return std::nullopt;
    return button->valuebtn()->titleColorForState(ui::ControlStateNormal);
  }
  static std::string text(qzrRZRQBuySellView& form, int64_t tag) {
    return form.qzrTradeView()->GetEidtorText(tag).value_or("");
  }
  static std::string label(qzrRZRQBuySellView& form, int64_t tag) {
    return form.qzrTradeView()->GetLabelText(tag).value_or("");
  }
  static void setText(qzrRZRQBuySellView& form, int64_t tag, const std::string& value) {
    form.qzrTradeView()->setEditorText(value, std::nullopt, tag, false);
  }
  static std::shared_ptr<qzrUIDroplistView> list(qzrRZRQBuySellView& form, int64_t tag) {
    return std::dynamic_pointer_cast<qzrUIDroplistView>(form.qzrTradeView()->getViewWithTag(tag));
  }
  static Strings shown(qzrRZRQBuySellView& form, int64_t tag) {
    auto l = list(form, tag);
    return l && l->ayValue ? *l->ayValue : Strings{};
  }
  static void press(qzrRZRQBuySellView& form, int64_t tag) {
    auto button = form.qzrTradeView()->getViewWithTag(tag);
    ASSERT_TRUE(button) << tag;
    form.OnButton(*button);
    sys::MainLoop::shared().drain();
  }
  // A code typed and its information answered: the form is ready to order.
  std::shared_ptr<qzrRZRQBuySellView> readyForm(int64_t id, bool buy, AnswerFields extra = {}) {
    auto form = makeForm(id, buy);
    type(*form, "600000");
    answerInfo(*form, extra);
    return form;
  }

  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;
};

}  // namespace margintest
