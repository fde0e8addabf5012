// The on-exchange, conversion and dividend-mode tests' fixture: the fund fixture (window,
// trading login, fake trading link) with pages opened through the hub by type, forms made
// directly by type, and their controls read and driven as the user drives them.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "fund/qzr_fund_base_trade_view.h"
#include "fund/qzr_ui_fund_base_view_controller.h"
#include "fund_fixture.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/popover_controller.h"

namespace fundtest {

// Closes a fund page as the user would: its pop-over on a tablet, back otherwise.
inline void closeFundPage(qzrUIFundBaseViewController& page, bool pad) {
  if (auto* popover = pad ? page.popoverController() : nullptr) {
    popover->dismissPopoverAnimated(false);
  } else {
    qzrFundBaseTradeView::OnFundBack();
  }
  sys::MainLoop::shared().drain();
}

class ExchangeTest : public FundTest {
protected:
  // Opens a page through the hub, with a stock record of the code when one is given; the
  // newest shown page of the type.
  template <class Page>
  std::shared_ptr<Page> openPage(int64_t id, const std::string& code = "") {
    if (code.empty()) {
      QZRUIBaseVCMsg::OnMsg(id);
    } else {
      auto stock = qzrStockInfo::create();
      stock->setStockCode(code);
      stock->setStockName("record");
      QZRUIBaseVCMsg::OnMsg(id, sys::Param(stock), sys::Param());
    }
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<Page>();
    return pages.empty() ? nullptr : pages.back();
  }
  // A form made directly with its ID and laid out in the window.
  template <class Form>
  std::shared_ptr<Form> makeFormOf(int64_t id, bool withId = true) {
    auto form = std::make_shared<Form>();
    if (withId) form->setNMsgType(id);
    form->setFrame(gfx::Rect(0, 0, 320, 480));
    window_->addSubview(form);
    form->SetDefaultData();
    return form;
  }
  template <class Form>
  static std::shared_ptr<qzrUIDroplistView> listOf(Form& form, int64_t tag) {
    return std::dynamic_pointer_cast<qzrUIDroplistView>(form.qzrTradeTable()->getViewWithTag(tag));
  }
  template <class Form>
  static Strings entriesOf(Form& form, int64_t tag) {
    auto l = listOf(form, tag);
    return l && l->ayValue ? *l->ayValue : Strings{};
  }
  template <class Form>
  static Strings valuesOf(Form& form, int64_t tag) {
    auto l = listOf(form, tag);
    return l && l->ayData ? *l->ayData : Strings{};
  }
  template <class Form>
  static std::string labelOf(Form& form, int64_t tag) {
    return form.qzrTradeTable()->GetLabelText(tag).value_or("");
  }
  template <class Form>
  static std::string editorOf(Form& form, int64_t tag) {
    return form.qzrTradeTable()->GetEidtorText(tag).value_or("");
  }
  // Types into a text field: the text set, then the change reported.
  template <class Form>
  static void typeInto(Form& form, int64_t tag, const std::string& text) {
    auto control = form.qzrTradeTable()->getViewWithTag(tag);
    ASSERT_TRUE(control) << tag;
    form.qzrTradeTable()->setEditorText(text, std::nullopt, tag, false);
    form.qzrUIBaseView_textchange(*control, text);
    sys::MainLoop::shared().drain();
  }
  // Opens a drop list as a tap does: begin-show, then (when it is empty) the request for data.
  template <class Form>
  static void openList(Form& form, int64_t tag) {
    auto l = listOf(form, tag);
    ASSERT_TRUE(l) << tag;
    form.qzrDroplistViewBeginShowData(*l);
    if (!l->ayValue || l->ayValue->empty()) form.qzrDroplistViewGetData(*l);
    sys::MainLoop::shared().drain();
  }
  // Chooses an entry of a drop list as a tap on its row does.
  template <class Form>
  static void chooseIn(Form& form, int64_t tag, int64_t index) {
    auto l = listOf(form, tag);
    ASSERT_TRUE(l) << tag;
    ASSERT_TRUE(l->ayValue && index < static_cast<int64_t>(l->ayValue->size())) << tag;
    l->setSelectindex(index);
    form.qzrDroplistView_didSelectIndex(*l, index);
    sys::MainLoop::shared().drain();
  }
  // Requests of an action sent so far.
  std::vector<qzrtest::SentRequest> sentOf(const std::string& action) const {
    std::vector<qzrtest::SentRequest> out;
    for (const auto& r : link_->sent())
      if (r.action == action) out.push_back(r);
    return out;
  }
  // The field names of a request, as sent.
  static Strings namesOf(const qzrtest::SentRequest& request) {
    Strings names;
    for (const auto& [key, value] : request.dict.items()) names.push_back(key);
    return names;
  }
};

}  // namespace fundtest
