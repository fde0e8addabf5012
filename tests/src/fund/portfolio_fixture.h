// The portfolio tests' fixture on the scripted trading link: portfolio list answers, the
// pages opened through the hub, the hub messages the forms send, and the bottom bar's
// button titles.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_ui_button.h"
#include "framework/qzr_base_view.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "fund_fixture.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/param.h"
#include "platform/ui/button.h"

namespace fundtest {

// Two portfolios: 稳健 (000001 at 40, 000002 at 60, minimum 1000.00) and 成长 (000003 at
// 100, no minimum, empty overview).
inline AnswerFields portfolioList() {
  return {{"ErrorNo", "0"},
          {"GroupCodeIndex", "0"},
          {"GroupNameIndex", "1"},
          {"ProductIndex", "2"},
          {"GroupTypeIndex", "3"},
          {"AmountIndex", "4"},
          {"InitDateIndex", "5"},
          {"UpdateDateIndex", "6"},
          {"GroupStockIndex", "7"},
          {"LatestIndex", "8"},
          {"RiskWarningIndex", "9"},
          {"Grid",
           "代码|名称|产品|类型|金额|成立|更新|成分|概况|风险|\r\n"
           "ZH1|稳健|P|稳健型|1000.00|20250106|20261130|a&000001&40,a&000002&60|概况一|风险一|\r\n"
           "ZH2|成长|P|成长型||20250320|20261201|a&000003&100|||"}};
}

// A portfolio order dictionary as the purchase form sends it.
inline sys::Value portfolioOrder(std::vector<std::pair<std::string, std::string>> members, const std::string& volume,
                                 const std::string& name = "稳健") {
  sys::Value order = sys::Value::object();
  sys::Value list = sys::Value::array();
  for (const auto& [code, weight] : members) list.push_back({{"qzrCode", code}, {"qzrQZ", weight}});
  order["qzrStockList"] = list;
  if (!volume.empty()) order["qzrVolume"] = volume;
  order["qzrGroupName"] = name;
  return order;
}

class PortfolioTest : public FundTest {
protected:
  template <class Page>
  std::shared_ptr<Page> openPortfolioPage(int64_t id, const sys::Param& w = {}, const sys::Param& l = {}) {
    QZRUIBaseVCMsg::OnMsg(id, w, l);
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<Page>();
    return pages.empty() ? nullptr : pages.back();
  }
  // The titles of the bottom bar's buttons on a page's base view.
  static std::vector<std::string> barTitles(QZRUIBaseViewController& page) {
    std::vector<std::string> titles;
    auto base = page.qzrBaseView();
    if (!base) return titles;
    for (const auto& button : base->GetAyToolBar())
      if (auto* b = dynamic_cast<ui::Button*>(button.get())) titles.push_back(b->titleForState(ui::ControlStateNormal).value_or(""));
    return titles;
  }
  static bool press(QZRUIBaseViewController& page, long tag) {
    ui::View button;
    button.setTag(tag);
    return page.OnToolbarMenuClick(&button);
  }
  // The hub messages of an ID sent since recordSentMessages.
  std::vector<SentMessage> sentOf(int64_t id) const {
    std::vector<SentMessage> out;
    for (const auto& m : sent_)
      if (m.id == id) out.push_back(m);
    return out;
  }
};

}  // namespace fundtest
