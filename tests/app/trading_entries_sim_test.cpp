// Every trading function the configuration gives a device has an entry a customer can tap:
// from the trading tab (the phone's grid of functions, the tablet's function list) each entry
// is tapped, its group opened first and the logins it asks for filled in, and every function
// list or grid an entry opens (融资融券, 股转, 基金, ...) is walked the same way. After the
// tap the entry's function is on the screen: the tablet trading tab's content view for it, or
// the page it opens on top, naming the entry's message (or the message its value names). And
// each trading function the phone's trading grid names (买入 to 融资融券) has an entry on
// both devices. On the tablet no page an entry opens (a function list, a form, a query) carries
// the quotes' stock search field ("代码或拼音") in its title bar, as the trading tab's own page
// carries none.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/qzr_base_view.h"
#include "framework/qzr_base_view_controller.h"
#include "menu_walk.h"
#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_ui_trade_view_controller_ipad.h"

namespace {

using apptest::describe;
using apptest::MenuPath;
using apptest::MenuStep;
using apptest::MenuWalkTest;

// The trading functions the configuration gives both devices (the phone's trading grid names
// them), each by the message ranges of its entries: each device has an entry of each.
struct TradingFunction {
  const char* name;
  std::vector<std::pair<int64_t, int64_t>> ranges;
};
const TradingFunction kTradingFunctions[] = {
    {"买入", {{3803, 3803}, {12310, 12310}}},
    {"卖出", {{3804, 3804}, {12311, 12311}}},
    {"撤单", {{3805, 3805}, {3823, 3823}, {12340, 12341}}},
    {"查询", {{3821, 3829}, {12360, 12385}}},
    {"银证转账", {{3808, 3811}, {3845, 3850}, {12330, 12332}}},
    {"修改密码", {{3807, 3807}, {12312, 12312}}},
    {"基金", {{4000, 4199}, {12701, 12899}}},
    {"股转", {{3901, 3919}, {13001, 13099}}},
    {"融资融券", {{3920, 3999}, {15000, 15499}}},
};

// Functions shown by a page that carries no message of its own.
struct PageOfFunction {
  int64_t message;
  const char* page;
};
const PageOfFunction kPagesOfFunctions[] = {
    {4032, "qzrWebViewController"},  // the risk questionnaire, a web page
};

bool shownAsPage(int64_t message, const ui::ViewController& page) {
  for (const auto& p : kPagesOfFunctions)
    if (p.message == message && page.className() == p.page) return true;
  return false;
}

class TradingEntriesSimTest : public MenuWalkTest {
protected:
  // The message of the function on the screen: the tablet trading tab's content view, else
  // the page on top; 0 for none.
  static int64_t shownFunction(ui::ViewController& page) {
    if (auto* trade = dynamic_cast<qzrUITradeViewController_iPad*>(&page))
      return trade->pBaseView() && trade->pBaseView()->superview() ? trade->pBaseView()->nMsgType() : 0;
    auto* base = dynamic_cast<QZRUIBaseViewController*>(&page);
    return base ? base->nMsgType() : 0;
  }
};

TEST_P(TradingEntriesSimTest, EveryEntryOfTheTradingMenusOpensItsFunction) {
  const std::string device = tablet() ? "tablet" : "phone";
  std::vector<std::string> failures;
  std::set<int64_t> tapped;  // the messages of the entries tapped
  walkMenus(
      [&](const MenuPath& path, ui::ViewController& page, bool opensMenu) {
        const MenuStep& entry = path.back();
        tapped.insert(entry.message);
        tapped.insert(entry.opens);
        if (tablet() && stockSearchShown())
          failures.push_back(describe(path) + ": " + page.className() + " carries the stock search field");
        // A function list or grid of its own is walked in turn.
        if (opensMenu) return;
        if (const int64_t shown = shownFunction(page); shown != entry.opens && !shownAsPage(entry.opens, page))
          failures.push_back(describe(path) + " (" + std::to_string(entry.opens) + "): " + page.className() + " shows " +
                             std::to_string(shown));
      },
      failures);
  for (const auto& function : kTradingFunctions) {
    const bool offered = std::any_of(tapped.begin(), tapped.end(), [&](int64_t id) {
      return std::any_of(function.ranges.begin(), function.ranges.end(),
                         [&](const auto& r) { return id >= r.first && id <= r.second; });
    });
    if (!offered) failures.push_back(std::string(function.name) + ": no entry on the screen");
  }
  std::string text;
  for (const auto& f : failures) text += device + " " + f + "\n";
  EXPECT_TRUE(failures.empty()) << "entries that do not open their function:\n" << text;
}

INSTANTIATE_TEST_SUITE_P(Devices, TradingEntriesSimTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "tablet" : "phone"; });

}  // namespace
