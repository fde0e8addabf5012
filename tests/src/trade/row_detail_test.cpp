// The row detail of trade query grids: laid over the grid by the form (phone), with the
// detail tool bar built from the page's buttons, stepping through the rows and closing
// again; and as a page of its own through hub message 6808.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/qzr_report_grid_view.h"
#include "core/qzr_message_box.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_theme_color.h"
#include "platform/ui/button.h"
#include "trade/qzr_list_detail_view.h"
#include "trade_form_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// Each title carries its column number, so a list cut to n columns can be compared with texts("列",
// n).
std::vector<QZRGridDataTitlePtr> gridTitles(int columns) {
  std::vector<QZRGridDataTitlePtr> titles;
  for (int c = 0; c < columns; ++c) titles.push_back(QZRGridDataTitle::make("列" + std::to_string(c)));
  return titles;
}

// Each cell names its own place, "r2c3" being row 2, column 3, so a wrong row or column shows in
// the failure text.
std::vector<QZRGridRowPtr> gridRows(int rows, int columns) {
  std::vector<QZRGridRowPtr> out;
  for (int r = 0; r < rows; ++r) {
    auto row = std::make_shared<QZRGridRow>();
    for (int c = 0; c < columns; ++c) row->push_back(QZRGridData::make("r" + std::to_string(r) + "c" + std::to_string(c)));
    out.push_back(row);
  }
  return out;
}

// The expected run of numbered texts: texts("列", 3) gives 列0, 列1, 列2.
Strings texts(const std::string& prefix, int count) {
  Strings out;
  for (int i = 0; i < count; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

// The first cells of a row as gridRows() names them: rowTexts(2, 3) gives r2c0, r2c1, r2c2.
Strings rowTexts(int row, int count) { return texts("r" + std::to_string(row) + "c", count); }

// Tests call the form's detail and stepping methods directly and read the outcome from three
// places that must agree: the form's detail view, the grid's selected row and the host page's
// title and buttons.
class RowDetailTest : public tradetest::TradeFormTest {
protected:
  // A phone page on the trading tab hosting a form with a grid of 8-column rows, and the
  // page's own bottom buttons.
  void SetUp() override {
    TradeFormTest::SetUp();
    window = makeKeyWindow();
    tabs = installTabBar();
    nav = tabs->addTab(kQzrShowKindTrade, std::make_shared<QZRUIBaseViewController>());
    window->setRootViewController(nav);
    host = std::make_shared<tradetest::FormHostPage>();
    nav->pushViewController(host, false);
    // The view is requested before the form is read from the page, so whatever loading it creates
    // is in place by then.
    host->view();
    form = host->form;
    grid = QZRUIReportGridView::create(gfx::Rect(0, 30, 320, 300));
    form->addSubview(grid);
    titles = gridTitles(8);
    // Four rows of eight columns with row 1 selected, which leaves room to step both ways.
    grid->CreatePageData(gridRows(4, 8), titles, 0);
    grid->setCurIndexRow(1);
    auto base = host->qzrBaseView();
    // The page holds these buttons, so an action capturing it by shared pointer would keep the
    // page alive through itself.
    std::weak_ptr<tradetest::FormHostPage> weak = host;
    qzrUIBarButtonItem::getTradeBottomItemByArray(
        {"详细|6808", "刷新|6802", "撤单|3805", "股份|3932", "资金|3822", "上条|6809"}, weak,
        [weak](ui::Control& sender) {
          if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
        },
        *base);
  }
  // Open boxes are kept in a list outside the fixture and would show up in the next test's
  // openMessage(). The loop ends only because hide() takes a box off that list.
  void TearDown() override {
    while (!QZRUIMessageBox::openBoxes().empty()) QZRUIMessageBox::openBoxes().back()->hide();
    TradeFormTest::TearDown();
  }
  std::vector<long> pageButtonTags() const {
    std::vector<long> tags;
    if (const auto* bars = host->GetAyToolBar())
      for (const auto& view : *bars) tags.push_back(view->tag());
    return tags;
  }
  // Views that are no buttons are left out here but counted by pageButtonTags(), so the two lists
  // match in length only on a bar made of buttons.
  std::vector<std::string> pageButtonTitles() const {
    std::vector<std::string> out;
    if (const auto* bars = host->GetAyToolBar())
      for (const auto& view : *bars)
        if (auto* b = dynamic_cast<ui::Button*>(view.get())) out.push_back(b->titleForState(ui::ControlStateNormal).value_or(""));
    return out;
  }
  // -1 means that the page has no title view.
  int32_t titleType() const { return host->qzrTitleView() ? host->qzrTitleView()->nType() : -1; }
  // Text of the newest open box. With no box open it is empty, which SteppingNeedsAnOpenDetail
  // uses to prove that no message came up.
  static std::string openMessage() {
    const auto& boxes = QZRUIMessageBox::openBoxes();
    return boxes.empty() ? std::string() : boxes.back()->m_nsContent();
  }
  static std::shared_ptr<ui::Button> buttonTagged(long tag) {
    auto b = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    b->setTag(tag);
    return b;
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<qzrtest::TestTabBar> tabs;
  std::shared_ptr<qzrUINavigationController> nav;
  std::shared_ptr<tradetest::FormHostPage> host;
  std::shared_ptr<tradetest::RecordingTradeForm> form;
  std::shared_ptr<QZRUIReportGridView> grid;
  std::vector<QZRGridDataTitlePtr> titles;
};

TEST_F(RowDetailTest, OverTheGridShowsTheSelectedRowCutToTheGridsColumns) {
  struct Case {
    int64_t maxColNum;
    int shown;
  };
  // A limit of 0 or -1 means no limit, 3 cuts the row to three cells, and 12 stops at the eight
  // columns there are.
  for (const Case c : {Case{0, 8}, Case{-1, 8}, Case{3, 3}, Case{8, 8}, Case{12, 8}}) {
    SCOPED_TRACE(c.maxColNum);
    grid->setNMaxColNum(c.maxColNum);
    ASSERT_TRUE(form->OnDetail(grid.get(), titles));
    auto* detail = form->detailView();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->pAyTitle(), texts("列", c.shown));
    EXPECT_EQ(detail->pAyContent(), rowTexts(1, c.shown));
    EXPECT_EQ(detail->superview(), form.get());
    EXPECT_EQ(detail->tag(), kQzrTagRecordDetail);
    EXPECT_EQ(detail->frame(), grid->frame());
    EXPECT_EQ(detail->backgroundColor(), qzrThemeColor::qzrThemeBackgroundColorJY());
    EXPECT_EQ(form->detailGrid(), grid);
    // Closing resets the form's detail view, so the raw pointer is not used after this. The next
    // case also needs a fresh opening, as an open detail would only be refreshed.
    detail->OnReturnBack();
    EXPECT_EQ(form->detailView(), nullptr);
  }
}

// With a limit of 5, row 3 gives r3c0 to r3c4. Row 4 is one past the last, and a negative row, a
// missing grid and an emptied grid likewise give a null result instead of an empty row.
TEST_F(RowDetailTest, GetContentCutsRowsAndAnswersNothingOutsideThem) {
  grid->setNMaxColNum(5);
  EXPECT_EQ(qzrListDetailView::textsOf(*form->GetContent(grid.get(), 3)), rowTexts(3, 5));
  EXPECT_FALSE(form->GetContent(grid.get(), 4));
  EXPECT_FALSE(form->GetContent(grid.get(), -1));
  EXPECT_FALSE(form->GetContent(nullptr, 0));
  grid->ClearGridData();
  EXPECT_FALSE(form->GetContent(grid.get(), 0));
}

// OnDetail answers true even when there is nothing to show, so callers can't take the result as
// proof that a detail opened. The second half has a valid-looking selection of 0 but no rows
// behind it.
TEST_F(RowDetailTest, NothingWithoutRowsOrSelection) {
  grid->setCurIndexRow(-1);
  EXPECT_TRUE(form->OnDetail(grid.get(), titles));
  EXPECT_EQ(form->detailView(), nullptr);
  grid->ClearGridData();
  grid->setCurIndexRow(0);
  EXPECT_TRUE(form->OnDetail(grid.get(), titles));
  EXPECT_EQ(form->detailView(), nullptr);
  EXPECT_TRUE(hub.empty());
}

// The page's own 详细, 刷新 and 上条 buttons are not copied; a new 上条 and 下条 pair leads the bar instead.
// With the setting on, 股份 and 资金 drop out as well.
TEST_F(RowDetailTest, DetailToolBarTakesThePagesButtonsExceptTheRowButtons) {
  struct Case {
    bool gpAndZj;
    Strings titles;
    std::vector<long> tags;
  };
  const Case cases[] = {
      {false, {"上条", "下条", "撤单", "股份", "资金"}, {6809, 6810, 3805, 3932, 3822}},
      {true, {"上条", "下条", "撤单"}, {6809, 6810, 3805}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gpAndZj);
    QZRCSystermConfig::getShareClass()->setBGPAndZJ(c.gpAndZj);
    // Copied by value before opening, because OnDetail replaces the page's buttons; the form must
    // hold on to the same ones to give them back later.
    const auto pageButtons = *host->GetAyToolBar();
    ASSERT_TRUE(form->OnDetail(grid.get(), titles));
    EXPECT_EQ(form->ayToolBtn(), pageButtons);
    // The title type tells the two states apart: 8465 while the detail's bar is shown, 257 for the
    // page's own.
    EXPECT_EQ(titleType(), 8465);
    EXPECT_EQ(pageButtonTitles(), c.titles);
    EXPECT_EQ(pageButtonTags(), c.tags);

    // 6807: the form leaves it to the page, whose base closes the detail and gives the
    // page its own tool bar back.
    auto close = buttonTagged(kQzrToolbarTagCloseDetail);
    EXPECT_FALSE(form->OnToolbarMenuClick(close.get()));
    EXPECT_NE(form->detailView(), nullptr);
    EXPECT_TRUE(host->OnToolbarMenuClick(close.get()));
    EXPECT_EQ(form->detailView(), nullptr);
    EXPECT_EQ(titleType(), 257);
    EXPECT_FALSE(form->OnToolbarMenuClick(close.get())) << "and NO with no detail open";
    // The page's buttons again, for the next case.
    std::weak_ptr<tradetest::FormHostPage> weak = host;
    // The actions can stay empty, as the clicks in this test are passed straight to
    // OnToolbarMenuClick.
    qzrUIBarButtonItem::getTradeBottomItemByArray(
        {"详细|6808", "刷新|6802", "撤单|3805", "股份|3932", "资金|3822", "上条|6809"}, weak,
        [](ui::Control&) {}, *host->qzrBaseView());
  }
}

TEST_F(RowDetailTest, SecondOpenOnlyRefreshesTheOpenView) {
  ASSERT_TRUE(form->OnDetail(grid.get(), titles));
  auto* detail = form->detailView();
  // Puts a marker bar on the page while the detail is open. Building the detail bar again would
  // turn the title type from 257 back to 8465.
  host->onSetToolBarBtn({"标记|1"}, false);
  grid->setCurIndexRow(2);
  ASSERT_TRUE(form->OnDetail(grid.get(), titles));
  EXPECT_EQ(form->detailView(), detail);
  EXPECT_EQ(detail->pAyContent(), rowTexts(2, 8));
  EXPECT_EQ(detail->pAyTitle(), texts("列", 8));
  EXPECT_EQ(titleType(), 257) << "the tool bar is not built again";
  // Counts by tag among the form's subviews, since a second view stacked over the first would not
  // show in detailView().
  int detailViews = 0;
  for (const auto& sub : form->subviews()) detailViews += sub->tag() == kQzrTagRecordDetail;
  EXPECT_EQ(detailViews, 1);
}

// Follows one selection through the four rows: refused at 0, then 1, 2, 3, refused at 3, and back
// to 2. Grid index and detail text are checked together, as a step has to move both.
TEST_F(RowDetailTest, SteppingStopsAtTheEndsOfThePageWithAMessage) {
  grid->setCurIndexRow(0);
  ASSERT_TRUE(form->OnDetail(grid.get(), titles));
  form->OnGridPreStock(grid.get(), titles);
  EXPECT_EQ(openMessage(), "当前页第一条记录!");
  EXPECT_EQ(grid->curIndexRow(), 0);
  EXPECT_EQ(form->detailView()->pAyContent(), rowTexts(0, 8));

  form->OnGridNextStock(grid.get(), titles);
  EXPECT_EQ(grid->curIndexRow(), 1);
  EXPECT_EQ(form->detailView()->pAyContent(), rowTexts(1, 8));
  form->OnGridNextStock(grid.get(), titles);
  form->OnGridNextStock(grid.get(), titles);
  EXPECT_EQ(grid->curIndexRow(), 3);
  // The box from the refused step at row 0 is still open, since later steps don't close it; it is
  // hidden so that the next one comes from the step past row 3.
  QZRUIMessageBox::openBoxes().back()->hide();
  form->OnGridNextStock(grid.get(), titles);
  EXPECT_EQ(openMessage(), "当前页最后一条记录!");
  EXPECT_EQ(grid->curIndexRow(), 3);
  EXPECT_EQ(form->detailView()->pAyContent(), rowTexts(3, 8));
  form->OnGridPreStock(grid.get(), titles);
  EXPECT_EQ(grid->curIndexRow(), 2);
  EXPECT_EQ(form->detailView()->pAyContent(), rowTexts(2, 8));
}

// Without an open detail a step does nothing at all: row 1 stays selected, no detail opens and no
// message appears.
TEST_F(RowDetailTest, SteppingNeedsAnOpenDetail) {
  form->OnGridNextStock(grid.get(), titles);
  EXPECT_EQ(grid->curIndexRow(), 1);
  EXPECT_EQ(form->detailView(), nullptr);
  EXPECT_EQ(openMessage(), "");
}

// The first back is used up by the detail, so the page must still be on top of the navigation
// stack.
TEST_F(RowDetailTest, PageBackClosesAnOpenDetailFirst) {
  ASSERT_TRUE(form->OnDetail(grid.get(), titles));
  host->OnReturnBack();
  EXPECT_EQ(form->detailView(), nullptr);
  EXPECT_EQ(nav->topViewController(), host.get()) << "only the detail closed";
}

TEST_F(RowDetailTest, AsAPageTheHubGetsTheRowsAsTexts) {
  struct Case {
    const char* name;
    bool pad;
    bool detailNew;
    int64_t pageId;
    bool withButtons;
  };
  // Any one of three conditions sends the detail to the hub instead of laying it over the grid: a
  // tablet, bDetailNew, or page 10422. Of these cases only page 12342 adds buttons of its own to
  // the dictionary.
  const Case cases[] = {
      {"tablet", true, false, 3810, false},
      {"phone with bDetailNew", false, true, 3810, false},
      {"phone, page 10422", false, false, 10422, false},
      {"tablet, page 12342", true, false, 12342, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    usePad(c.pad);
    hubDicts.clear();
    form->setNMsgType(c.pageId);
    form->setBDetailNew(c.detailNew);
    // The limit of 3 travels only as MaxColNum; rows and titles are sent with all eight columns.
    grid->setNMaxColNum(3);
    grid->setCurIndexRow(2);
    sys::Value dictIndex = {{"StockCodeIndex", "0"}};
    ASSERT_TRUE(form->OnDetail(grid.get(), titles, dictIndex));
    EXPECT_EQ(form->detailView(), nullptr);
    // The sizes are asserted before the lists are indexed, and exactly one message may go out per
    // case, which is why both lists are emptied between cases.
    ASSERT_EQ(hub.size(), 1u);
    EXPECT_EQ(hub[0].id, 6808);
    EXPECT_EQ(hub[0].l, "-");
    ASSERT_EQ(hubDicts.size(), 1u);
    const sys::Value& d = hubDicts[0];
    ASSERT_TRUE(d["GridDATA"].is_array());
    ASSERT_EQ(d["GridDATA"].size(), 4u);
    EXPECT_EQ(d["GridDATA"][2], sys::Value(rowTexts(2, 8))) << "whole rows";
    EXPECT_EQ(d["TitleData"], sys::Value(texts("列", 8)));
    EXPECT_EQ(d["CurIndex"], "2");
    EXPECT_EQ(d["MaxColNum"], "3");
    EXPECT_EQ(d["qzrMsgType"], std::to_string(c.pageId));
    EXPECT_EQ(d["qzrDictIndex"], dictIndex);
    if (c.withButtons) EXPECT_EQ(d["qzrToolBarBtn"], sys::Value(Strings{"行情|3300", "卖出|3804"}));
    else EXPECT_FALSE(d.contains("qzrToolBarBtn"));
    hub.clear();
  }
  form->setNMsgType(3810);
  form->setBDetailNew(false);
  usePad(true);
  hubDicts.clear();
  // Called without the index dictionary, the form must leave the key out altogether and not send
  // an empty one.
  ASSERT_TRUE(form->OnDetail(grid.get(), titles));
  ASSERT_EQ(hubDicts.size(), 1u);
  EXPECT_FALSE(hubDicts[0].contains("qzrDictIndex")) << "none given";
}

}  // namespace
