// The fund form pattern's pieces: exact amounts, answer grids read by index fields,
// drop-list entries, request numbering with its two limits and the back button.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_new_ms_parse.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_navigation.h"
#include "fund/qzr_fund_amount.h"
#include "fund/qzr_fund_base_trade_view.h"
#include "fund_fixture.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"

namespace {

using fundtest::FundTest;

// The expected text() drops surrounding blanks, leading zeros and trailing zeros of the fraction:
// " 5. " becomes "5" and "00012.500" becomes "12.5". The thirty-digit row must come back digit for
// digit, which a double could not do. Signs, exponents, grouping commas and a lone point are
// refused.
TEST(FundAmount, ReadsDecimalTextExactly) {
  struct Case {
    const char* text;
    const char* read;  // nullptr: refused
    // Asked of the raw text, so a refused text has to give false as well. The edge is 0.01:
    // "0.010" reaches it, "0.0099999" does not and must not be rounded up.
    bool reachesMinimum;
  };
  const Case cases[] = {
      {"0.01", "0.01", true},   {"0.010", "0.01", true}, {"0.009", "0.009", false}, {"0.0099999", "0.0099999", false},
      {"0.019", "0.019", true}, {"1000", "1000", true},  {" 5. ", "5", true},        {".5", "0.5", true},
      {"00012.500", "12.5", true}, {"0", "0", false},    {"0.00", "0", false},      {"", nullptr, false},
      {".", nullptr, false},    {"-1", nullptr, false},  {"+1", nullptr, false},    {"1e3", nullptr, false},
      {"1,000", nullptr, false}, {"1.2.3", nullptr, false}, {"12abc", nullptr, false},
      {"123456789012345678901234567890.01", "123456789012345678901234567890.01", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto amount = qzrFundAmount::fromText(c.text);
    // ASSERT_TRUE leaves the test before an empty result would be dereferenced on the next line.
    if (c.read) {
      ASSERT_TRUE(amount);
      EXPECT_EQ(amount->text(), c.read);
    } else {
      EXPECT_FALSE(amount);
    }
    EXPECT_EQ(qzrFundAmountReachesMinimum(c.text), c.reachesMinimum);
  }
  // Order goes by value, not by characters: as text "9.99" would sort after "10". The next two
  // lines compare fractions of different length and different spellings of one value.
  EXPECT_LT(*qzrFundAmount::fromText("9.99"), *qzrFundAmount::fromText("10"));
  EXPECT_LT(*qzrFundAmount::fromText("0.1"), *qzrFundAmount::fromText("0.10001"));
  EXPECT_EQ(*qzrFundAmount::fromText("2.50"), *qzrFundAmount::fromText("002.5"));
}

// An entry is the code followed by the name in parentheses, and the parentheses stay even when the
// name is empty. Reading back takes what stands before "(", so an entry without a parenthesis, or
// with nothing before it, has no code.
TEST(FundPattern, DropListEntriesAndTheirCodes) {
  EXPECT_EQ(qzrFundBaseTradeView::FundListEntry("000001", "青岚成长"), "000001(青岚成长)");
  EXPECT_EQ(qzrFundBaseTradeView::FundListEntry("000001", ""), "000001()");
  struct Case {
    const char* entry;
    const char* code;
  } cases[] = {{"000001(青岚成长)", "000001"}, {"5(x)", "5"}, {"(000001)", nullptr}, {"000001", nullptr}, {"", nullptr}};
  for (const auto& c : cases) {
    const auto code = qzrFundBaseTradeView::FundCodeOfEntry(c.entry);
    EXPECT_EQ(code.has_value(), c.code != nullptr) << c.entry;
    // Both sides are tested because a failed EXPECT above does not stop the loop, and either one
    // may be missing.
    if (code && c.code) EXPECT_EQ(*code, c.code);
  }
}

// Empty and absent index fields both read as -1, and FundCell refuses -1, so an index can be
// passed straight on to the cell lookup.
TEST(FundPattern, IndexFieldsAndCellsInsideTheRow) {
  qzrNewMSParse answer;
  answer.setDictvalue({{"JJDMINDEX", "2"}, {"JJMCINDEX", ""}});
  const std::vector<std::string> row = {"a", "b", "c"};
  EXPECT_EQ(qzrFundBaseTradeView::FundIndexField(answer, "JJDMIndex"), 2);
  EXPECT_EQ(qzrFundBaseTradeView::FundIndexField(answer, "jjdmindex"), 2) << "names are found in any case";
  EXPECT_EQ(qzrFundBaseTradeView::FundIndexField(answer, "JJMCIndex"), -1) << "empty";
  EXPECT_EQ(qzrFundBaseTradeView::FundIndexField(answer, "JJGSDM"), -1) << "absent";
  ASSERT_TRUE(qzrFundBaseTradeView::FundCell(row, 2));
  EXPECT_EQ(*qzrFundBaseTradeView::FundCell(row, 2), "c");
  // The row has three cells: index 2 is the last, 3 is the first one outside.
  EXPECT_FALSE(qzrFundBaseTradeView::FundCell(row, 3));
  EXPECT_FALSE(qzrFundBaseTradeView::FundCell(row, -1));
}

// The back button: the current stack pops without animation and the network indicator goes
// off; below a page that is no base page the navigation bar and the menu bar show again.
TEST_F(FundTest, BackButtonPopsAndShowsTheMenuBarOverAPlainPage) {
  std::vector<std::pair<bool, bool>> menuCalls;
  qzrSetMenuBarHandler([&](bool hidden, bool animated) { menuCalls.emplace_back(hidden, animated); });
  for (bool plainBelow : {true, false}) {
    SCOPED_TRACE(plainBelow ? "a plain page below" : "a base page below");
    menuCalls.clear();
    auto nav = tab(kQzrTabTrade);
    ASSERT_TRUE(nav);
    std::shared_ptr<ui::ViewController> below =
        plainBelow ? std::make_shared<ui::ViewController>() : std::make_shared<QZRUIBaseViewController>();
    nav->pushViewController(below, false);
    auto page = open(4002);
    ASSERT_TRUE(page);
    ASSERT_EQ(nav->topViewController(), page.get());
    // The bar is hidden and the indicator switched on first, so that the checks below see a change
    // made by the button.
    nav->setNavigationBarHidden(true);
    ui::Application::shared().setNetworkActivityIndicatorVisible(true);
    page->pFundTradeRGSG()->OnButton(kFundRGSGBack);
    sys::MainLoop::shared().drain();
    EXPECT_EQ(nav->topViewController(), below.get());
    EXPECT_FALSE(ui::Application::shared().isNetworkActivityIndicatorVisible());
    // Over a plain page the bar is shown again; over a base page it stays hidden as set above, and
    // the menu bar handler is not called.
    EXPECT_EQ(nav->isNavigationBarHidden(), !plainBelow);
    if (plainBelow) {
      EXPECT_EQ(menuCalls, (std::vector<std::pair<bool, bool>>{{false, true}}));
    } else {
      EXPECT_TRUE(menuCalls.empty());
    }
    nav->popToRootViewControllerAnimated(false);
  }
  // The handler refers to the local menuCalls, so it is removed before that vector goes out of
  // scope.
  qzrSetMenuBarHandler(nullptr);
}

}  // namespace
