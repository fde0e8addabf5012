// The row-detail page opened through the real hub with message 6808: where it is shown,
// what it shows, its tool bar by device, stepping (buttons, title arrows, swipes) and the
// quote and sell buttons of the row's stock.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/qzr_utility.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/sys/param.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/gesture_recognizer.h"
#include "trade/qzr_list_detail_view.h"
#include "trade/qzr_ui_list_detail_view_controller.h"

namespace {

using Strings = std::vector<std::string>;

// Tests send a dictionary from detailDict() through open() and then drive the returned controller
// directly, reading back its index, detail view and tool bar.
class RowDetailPageTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    // With no handler set, message 6808 goes on to open a real page, which open() then looks up.
    qzrPageHub::setOnMsg({});
  }
  // The dictionary a form sends for row 1 of three 4-column rows.
  static sys::Value detailDict(int64_t pageId, sys::Value extra = sys::Value::object()) {
    // Numbers travel as text and CurIndex counts from zero, so "1" selects the 000001 row.
    sys::Value d = {{"GridDATA", {{"600000", "浦发银行", "买入", "100"},
                                  {"000001", "平安银行", "卖出", "200"},
                                  {"600519", "贵州茅台", "买入", "300"}}},
                    {"TitleData", {"证券代码", "证券名称", "方向", "数量"}},
                    {"CurIndex", "1"},
                    {"MaxColNum", "2"},
                    {"qzrMsgType", std::to_string(pageId)}};
    // Extras are written after the defaults, so a key given in both takes the caller's value.
    for (auto& [k, v] : extra.items()) d[k] = v;
    return d;
  }
  // Takes the last of the shown detail pages, or null if the message opened none; callers assert
  // on it before use.
  std::shared_ptr<qzrUIListDetailViewController> open(const sys::Value& dict) {
    QZRUIBaseVCMsg::OnMsg(6808, sys::Param::dictionary(dict), sys::Param());
    auto pages = shownPagesOf<qzrUIListDetailViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  // Joins title and tag as "行情|3300", the form the qzrToolBarBtn entries have, so expected lists
  // can be written alike. Views that are no buttons are skipped, and a page without a bar gives an
  // empty list.
  static Strings bottomRowTitles(const qzrUIListDetailViewController& page) {
    Strings out;
    if (const auto* bars = page.GetAyToolBar())
      for (const auto& view : *bars)
        if (auto* b = dynamic_cast<ui::Button*>(view.get()))
          out.push_back(b->titleForState(ui::ControlStateNormal).value_or("") + "|" + std::to_string(b->tag()));
    return out;
  }
  // A detached button to pass as the sender; only its tag tells the click handler which action is
  // meant.
  static std::shared_ptr<ui::Button> buttonTagged(long tag) {
    auto b = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    b->setTag(tag);
    return b;
  }
};

TEST_F(RowDetailPageTest, PhonePushesThePageWithTheRowAndItsBottomRow) {
  auto page = open(detailDict(12342, {{"qzrToolBarBtn", {"行情|3300", "卖出|3804"}}}));
  ASSERT_TRUE(page);
  EXPECT_EQ(shownOf(*page), hubtest::Shown::Pushed);
  EXPECT_EQ(current()->topViewController(), page.get());
  EXPECT_EQ(page->nMsgType(), 12342);
  EXPECT_EQ(page->nCurIndex(), 1);
  ASSERT_TRUE(page->pDetailView());
  EXPECT_EQ(page->pDetailView()->pAyTitle(), (Strings{"证券代码", "证券名称", "方向", "数量"}));
  EXPECT_EQ(page->pDetailView()->pAyContent(), (Strings{"000001", "平安银行", "卖出", "200"})) << "no column limit";
  ASSERT_TRUE(page->qzrTitleView());
  EXPECT_EQ(page->qzrTitleView()->nType(), 8209);
  EXPECT_EQ(page->nsTitle(), "详情显示");
  // The two step buttons come first, followed by the dictionary's own entries in their order.
  EXPECT_EQ(bottomRowTitles(*page), (Strings{"上条|6809", "下条|6810", "行情|3300", "卖出|3804"}));
  const gfx::Rect detail = page->pDetailView()->frame();
  EXPECT_EQ(detail.origin.y, page->titleBarBottom());
  EXPECT_EQ(detail.maxY(), page->view()->bounds().size.height - 44) << "room for the bottom row";
}

// The dictionary brings a 行情 button here too, but the tablet's tool bar must hold only 6809 and
// 6810.
TEST_F(RowDetailPageTest, TabletShowsAPopoverWithTheTwoStepButtons) {
  useDevice(true);
  qzrSetBundleName("WKVN_iphone");
  setConfig(sys::Value::object());  // the tool bar's buttons need a configuration
  auto page = open(detailDict(3810, {{"qzrToolBarBtn", {"行情|3300"}}}));
  ASSERT_TRUE(page);
  EXPECT_EQ(shownOf(*page), hubtest::Shown::Popover);
  // The pop-over is 500 high although the page asks for 550, and the layout has to fit the smaller
  // one: the detail ends at 456 and 456 + 44 for the tool bar gives 500.
  EXPECT_EQ(popoverSize(*page), gfx::Size(400, 500));
  EXPECT_EQ(page->preferredContentSize(), gfx::Size(400, 550)) << "what the page itself asks for";
  EXPECT_EQ(page->nsTitle(), "转账流水") << "the page id's function name";
  ASSERT_TRUE(page->toolBar());
  std::vector<long> tags;
  for (const auto& item : page->toolBar()->items()) tags.push_back(item->tag());
  EXPECT_EQ(tags, (std::vector<long>{6809, 6810}));
  EXPECT_EQ(page->pDetailView()->frame().size.width, 400);
  // The tool bar of 上条/下条 goes right under the detail view and stays within the pop-over.
  EXPECT_EQ(page->pDetailView()->frame().maxY(), 456);
  EXPECT_EQ(page->toolBar()->frame(), gfx::Rect(0, 456, 400, 44));
}

TEST_F(RowDetailPageTest, AKeptPageShowsTheRowItIsHandedAgain) {
  auto page = open(detailDict(3810));
  ASSERT_TRUE(page);
  // Same page id and rows with only the index changed, so new content can come only from the
  // second message being applied to the kept page.
  sys::Value again = detailDict(3810);
  again["CurIndex"] = "2";
  EXPECT_EQ(open(again), page);
  EXPECT_EQ(page->pDetailView()->pAyContent(), (Strings{"600519", "贵州茅台", "买入", "300"}));
}

// Steps both by tool bar tag and by the direct methods, which must share one index: 1 to 0,
// refused at 0, then 1, 2, and refused at 2.
TEST_F(RowDetailPageTest, SteppingKeepsTheSelectionAtTheEnds) {
  auto page = open(detailDict(3810));
  ASSERT_TRUE(page);
  page->OnToolbarMenuClick(buttonTagged(6809).get());
  EXPECT_EQ(page->nCurIndex(), 0);
  EXPECT_EQ(page->pDetailView()->pAyContent()[0], "600000");
  page->OnBtnPreStock(nullptr);
  EXPECT_EQ(page->nCurIndex(), 0);
  EXPECT_EQ(shownMessage(), "当前页第一条记录!");
  // The box is answered before going on, so the text read at the other end belongs to the step
  // past the last row.
  answerMessage(0);
  page->OnToolbarMenuClick(buttonTagged(6810).get());
  page->OnBtnNextStock(nullptr);
  EXPECT_EQ(page->nCurIndex(), 2);
  EXPECT_EQ(page->pDetailView()->pAyContent()[0], "600519");
  EXPECT_EQ(page->pDetailView()->contentOffset(), gfx::Point(0, 0));
  page->OnBtnNextStock(nullptr);
  EXPECT_EQ(page->nCurIndex(), 2);
  EXPECT_EQ(shownMessage(), "当前页最后一条记录!");
  answerMessage(0);
}

TEST_F(RowDetailPageTest, LeftSwipeOnFirstAppearanceShowsTheNextRow) {
  auto page = open(detailDict(3810));
  ASSERT_TRUE(page);
  // The swipe points are computed from the detail view's rectangle, so layout has to be settled
  // first.
  window_->layoutNow();
  const gfx::Rect area = page->pDetailView()->convertRectTo(page->pDetailView()->bounds(), nullptr);
  const gfx::Point mid(area.origin.x + area.size.width / 2, area.origin.y + 100);
  // The finger travels 200 points to the left, from 100 right of the middle to 100 left of it; the
  // reverse swipe below steps back from row 2 to row 1.
  EXPECT_TRUE(ui::EventInjector::swipe({mid.x + 100, mid.y}, {mid.x - 100, mid.y}));
  EXPECT_EQ(page->nCurIndex(), 2);
  EXPECT_TRUE(ui::EventInjector::swipe({mid.x - 100, mid.y}, {mid.x + 100, mid.y}));
  EXPECT_EQ(page->nCurIndex(), 1);
  // Laying the page out again must not attach a second pair of recognizers, which would make the
  // count 4 instead of 2.
  page->LoadLayoutView();
  int swipes = 0;
  for (const auto& g : page->pDetailView()->gestureRecognizers())
    swipes += dynamic_cast<ui::SwipeGestureRecognizer*>(g.get()) != nullptr;
  EXPECT_EQ(swipes, 2) << "attached once";
}

TEST_F(RowDetailPageTest, QuoteAndSellButtonsTakeTheRowsStock) {
  recordSentMessages();
  auto page = open(detailDict(12342));
  ASSERT_TRUE(page);
  // Drops what opening the page itself recorded, so an empty list afterwards speaks for the click
  // alone.
  sent_.clear();
  page->OnToolbarMenuClick(buttonTagged(3300).get());
  EXPECT_TRUE(sent_.empty()) << "no StockCodeIndex: nothing";

  // dictIndex names the columns of code and name as text, tag is the button pressed, and msg is
  // the message expected; an empty name also stands for a record without one.
  struct Case {
    sys::Value dictIndex;
    long tag;
    int64_t msg;
    std::string code;
    std::string name;
  };
  // The selected row is 1, so column 0 gives 000001 and column 1 平安银行. A name column of 9 lies
  // outside the four columns and costs only the name, a sell message carries no name even when its
  // column is given, and tag 12311 goes out as 3804.
  const std::vector<Case> cases = {
      {{{"StockCodeIndex", "0"}}, 3300, 3300, "000001", ""},
      {{{"StockCodeIndex", "0"}, {"StockNameIndex", "1"}}, 3300, 3300, "000001", "平安银行"},
      {{{"StockCodeIndex", "0"}, {"StockNameIndex", "9"}}, 3300, 3300, "000001", ""},
      {{{"StockCodeIndex", "0"}, {"StockNameIndex", "1"}}, 3804, 3804, "000001", ""},
      {{{"StockCodeIndex", "0"}}, 12311, 3804, "000001", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dictIndex.dump() + " " + std::to_string(c.tag));
    page->setPDictIndex(c.dictIndex);
    std::shared_ptr<qzrStockInfo> got;
    qzrPageHub::setOnMsg([&](int64_t id, const sys::Param& w, const sys::Param&) {
      EXPECT_EQ(id, c.msg);
      got = w.asObject<qzrStockInfo>();
      return true;
    });
    page->OnToolbarMenuClick(buttonTagged(c.tag).get());
    // The handler captures this iteration's locals by reference, so it is removed before the
    // assertion below can leave the test.
    qzrPageHub::setOnMsg({});
    ASSERT_TRUE(got);
    EXPECT_EQ(got->stockCode(), c.code);
    EXPECT_EQ(got->stockName().value_or(""), c.name);
  }
  // None of these names a column: 4 is one past the last of the columns 0 to 3, and blank text
  // must not be read as column 0.
  for (const char* bad : {"", "-1", "4", " "}) {
    SCOPED_TRACE(bad);
    page->setPDictIndex({{"StockCodeIndex", bad}});
    int calls = 0;
    qzrPageHub::setOnMsg([&](int64_t, const sys::Param&, const sys::Param&) { return ++calls > 0; });
    page->OnToolbarMenuClick(buttonTagged(3300).get());
    qzrPageHub::setOnMsg({});
    EXPECT_EQ(calls, 0);
  }
}

TEST_F(RowDetailPageTest, PhoneBottomRowLeavesOutTheRowButtons) {
  auto page = open(detailDict(3810));
  ASSERT_TRUE(page);
  auto refresh = buttonTagged(6802);
  refresh->setTitle(std::string("刷新"), ui::ControlStateNormal);
  auto cancel = buttonTagged(3805);
  cancel->setTitle(std::string("撤单"), ui::ControlStateNormal);
  // An entry is either a ready text without a button or a button whose title and tag make the
  // text, as 撤单 with 3805 does. The buttons tagged 6802 and 6808 drop out, and the step entries
  // are put in front.
  page->setPAyToolBar({{"", refresh}, {"", cancel}, {"行情|3300", nullptr}, {"", buttonTagged(6808)}});
  EXPECT_EQ(page->toolBarEntries(), (Strings{"上条|6809", "下条|6810", "撤单|3805", "行情|3300"}));
}

}  // namespace
