// The fund tests' fixture: the hub's window on phone or tablet with fixed font metrics, the
// ordinary trading login set, and the trading link's requests kept by a fake link whose
// answers take the link's own answer path. Helpers open the subscription, purchase and
// redemption page through the hub, make forms directly, type into them and answer their
// requests.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_moblie_stock_comm.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "fund/qzr_ui_found_sg_or_rg.h"
#include "fund/qzr_ui_fund_trade_rgsg_view.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "support/comm/quote_link_double.h"
#include "support/recorded.h"

namespace fundtest {

using Strings = std::vector<std::string>;
using qzrtest::AnswerFields;

// The fields a request's sender set: without the link's common and trading header fields
// (an empty "Account" is the header's, given when no session is current).
inline std::map<std::string, std::string> ownFields(const qzrtest::SentRequest& request) {
  static const std::set<std::string> header = {"Reqno", "Action", "Cfrom", "IMEI", "IphoneKey", "MobileCode",
                                               "TFrom", "Token", "from", "mobilekind"};
  std::map<std::string, std::string> out;
  for (const auto& [k, v] : request.dict.items()) {
    if (header.count(k) || !v.is_string() || (k == "Account" && v.get<std::string>().empty())) continue;
    out[k] = v.get<std::string>();
  }
  return out;
}

class FundTest : public hubtest::HubTest {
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
  // The system login and, unless told otherwise, the ordinary trading login.
  void logIn(bool trading = true) {
    qzrUserData::getShareClass()->setNsMobileCode("13800000002");
    setLogin(kQzrLoginSystem | (trading ? kQzrLoginStock : 0));
  }
  void usePad(bool pad) {
    useDevice(pad);
    logIn();
  }
  // Opens the page through the hub, with a stock record when a code is given.
  std::shared_ptr<qzrUIFoundSGOrRG> open(int64_t id, const std::string& code = "") {
    if (code.empty()) {
      QZRUIBaseVCMsg::OnMsg(id);
    } else {
      auto stock = qzrStockInfo::create();
      stock->setStockCode(code);
      QZRUIBaseVCMsg::OnMsg(id, sys::Param(stock), sys::Param());
    }
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUIFoundSGOrRG>();
    return pages.empty() ? nullptr : pages.back();
  }
  // A form made directly, laid out in the window.
  std::shared_ptr<qzrUIFundTradeRGSGView> makeForm(int64_t id, gfx::Rect frame = gfx::Rect(0, 0, 320, 480)) {
    auto form = std::make_shared<qzrUIFundTradeRGSGView>();
    form->setNMsgType(id);
    form->setFrame(frame);
    window_->addSubview(form);
    return form;
  }
  // As the field reports typing: the text set, then the change.
  static void type(qzrUIFundTradeRGSGView& form, const std::string& text) {
    auto control = form.qzrTradeTable()->getViewWithTag(kFundRGSGCode);
    ASSERT_TRUE(control);
    form.qzrTradeTable()->setEditorText(text, std::nullopt, kFundRGSGCode, false);
    form.qzrUIBaseView_textchange(*control, text);
    sys::MainLoop::shared().drain();
  }
  static void setAmount(qzrUIFundTradeRGSGView& form, const std::string& amount) {
    form.qzrTradeTable()->setEditorText(amount, std::nullopt, kFundRGSGAmount, false);
  }
  // Answers the last information request (145 or 666) with a row of the requested code,
  // extra fields replacing or added.
  void answerInfo(AnswerFields extra = {}) {
    const auto request = lastOf({"145", "666"});
    ASSERT_TRUE(request);
    const std::string code = request->field("FUNDCODE");
    AnswerFields fields = {{"ErrorNo", "0"},
                           {"JJSTATEINDEX", "2"},
                           {"JJMCINDEX", "1"},
                           {"JJSFFSINDEX", "5"},
                           {"PRICEINDEX", "3"},
                           {"JJDMINDEX", "0"},
                           {"JJGSDM", "4"},
                           {"RiskLevelIndex", "6"},
                           {"Grid", "基金代码|基金名称|状态|净值|公司|收费|风险|\r\n" + code + "|青岚成长|正常|1.2345|80|前端|3|"},
                           {"Usable", "100000.00"},
                           {"StockNum", "5000.00"}};
    merge(fields, extra);
    link_->answerNow(*request, fields);
  }
  // The newest request of any of the actions.
  qzrtest::Found<qzrtest::SentRequest> lastOf(std::initializer_list<const char*> actions) const {
    const auto all = link_->sent();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      for (const char* action : actions)
        if (it->action == action) return *it;
    return std::nullopt;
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
  static std::string text(qzrUIFundTradeRGSGView& form, int64_t tag) {
    return form.qzrTradeTable()->GetEidtorText(tag).value_or("");
  }
  static std::string label(qzrUIFundTradeRGSGView& form, int64_t tag) {
    return form.qzrTradeTable()->GetLabelText(tag).value_or("");
  }
  static std::shared_ptr<qzrUIDroplistView> list(qzrUIFundTradeRGSGView& form) {
    return std::dynamic_pointer_cast<qzrUIDroplistView>(form.qzrTradeTable()->getViewWithTag(kFundRGSGList));
  }
  static Strings shown(qzrUIFundTradeRGSGView& form) {
    auto l = list(form);
    return l && l->ayValue ? *l->ayValue : Strings{};
  }
  // A code typed and its information answered: the form is ready to order.
  std::shared_ptr<qzrUIFundTradeRGSGView> readyForm(int64_t id, AnswerFields extra = {}) {
    auto form = makeForm(id);
    type(*form, "000001");
    answerInfo(extra);
    return form;
  }

  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;
};

}  // namespace fundtest
