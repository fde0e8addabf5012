// The shipped fund menus (the trade fund list of 4000 and 12701, the open-end list of 4199,
// the tablet trade page's list): no entry opens a subscription or purchase form directly;
// those entries start the suitability check (4033) with the form as its follow-up, and a
// questionnaire entry (4032) is offered beside them.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/qzr_menu_list_view.h"
#include "fund_fixture.h"
#include "platform/sys/text.h"

namespace {

struct FundMenuEntry {
  int64_t id;
  std::string value;
};

void collectFundMenuEntries(const qzrUITableListInfo& item, std::vector<FundMenuEntry>& out) {
  if (item.hasInfo("qzriconmsgtype"))
    out.push_back({sys::longLongValue(item.infoText("qzriconmsgtype")), item.infoText("qzriconvalue")});
  for (const auto& child : item.cellayChild()) collectFundMenuEntries(*child, out);
}

using fundtest::FundTest;

TEST_F(FundTest, OrderEntriesOfTheFundMenusGoThroughTheSuitabilityCheck) {
  // The subscription and purchase forms (over the counter, on the exchange, wealth products).
  const std::vector<int64_t> orderForms = {4001, 4002, 4004, 4005, 12710, 12711, 12720, 12721, 50122, 50123};
  for (const char* profile : {"qzrUITradeFundListSetting", "qzrUIFundTradeListSetting", "qzrTradeStockSetting"}) {
    SCOPED_TRACE(profile);
    auto list = qzrUITableListView::create(gfx::Rect(0, 0, 320, 600));
    list->setPlistfile(profile, "QZRTradeGrid");
    std::vector<FundMenuEntry> entries;
    for (const auto& section : list->aylist()) collectFundMenuEntries(*section, entries);
    ASSERT_FALSE(entries.empty());
    std::vector<int64_t> checked;
    bool questionnaire = false;
    for (const auto& e : entries) {
      SCOPED_TRACE(e.id);
      EXPECT_EQ(std::find(orderForms.begin(), orderForms.end(), e.id), orderForms.end()) << "opened unchecked";
      if (e.id == 4032) questionnaire = true;
      if (e.id != 4033) continue;
      const int64_t next = sys::longLongValue(e.value);
      EXPECT_NE(std::find(orderForms.begin(), orderForms.end(), next), orderForms.end()) << e.value;
      checked.push_back(next);
    }
    for (int64_t form : {4001, 4002, 4004, 4005})
      EXPECT_NE(std::find(checked.begin(), checked.end(), form), checked.end()) << form << " after the check";
    EXPECT_TRUE(questionnaire);
  }
}

}  // namespace
