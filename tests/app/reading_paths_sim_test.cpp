// Quote lists and news along a person's paths in the whole client against qzr-sim, with the
// shipped configuration and the real fonts, each step a walk line (what a person taps, drags
// or turns). Phone: a home news row read and left by the back arrow reads as before; the
// news menu dragged up comes back to rest; 上证A股 flung back to its top shows its first
// row; the landscape chart's back arrow takes a tap at its bar's foot; the rotate key turns
// the landscape chart upright. Tablet: folding a news menu keeps the mark on the list shown;
// the F10 items page shows an article; a list put away by the handle stays away through a
// turn; the own-stock list keeps its order and the stock shown on every return to its tab;
// the rotate key turns to the other landscape.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client_sim_fixture.h"
#include "controls/qzr_report_grid_view.h"
#include "core/image_ext.h"
#include "framework/qzr_stock_info.h"
#include "platform/sys/value_text.h"
#include "platform/ui/layout_audit.h"
#include "platform/ui/table_view.h"
#include "quotes/qzr_report_list_view.h"
#include "quotes/qzr_ui_hq_hori_view_controller_iphone.h"
#include "quotes/qzr_ui_report_view_controller.h"
#include "quotes/qzr_user_stock.h"
#include "walk.h"
#include "web/qzr_info_content_view.h"
#include "web/qzr_info_table_view.h"
#include "web/qzr_stock_f10_view_controller.h"
#include "web/qzr_zx_center_view_controller.h"
#include "web/qzr_zx_content_view_controller.h"

namespace {

using apptest::ClientSimTest;

class ReadingPathsSimTest : public ClientSimTest {
protected:
  // Runs walk lines, one step each, as the walks do.
  void walk(const std::vector<std::string>& steps) {
    for (const std::string& step : steps) {
      QzrActionContext context;
      context.rootBuilt = [] { return true; };
      const QzrWalkOutcome outcome = qzrRunWalkText(step, "reading.walk", context, 0.5);
      ASSERT_EQ(outcome.status, 0) << step << ": " << outcome.message;
    }
    settle();
  }
  static std::string describe(const std::vector<ui::LayoutFinding>& findings) {
    std::ostringstream out;
    for (const auto& f : findings) out << ui::layoutCheckName(f.check) << " \"" << f.text << "\" " << f.detail << "\n";
    return out.str();
  }
};

class PhoneReadingPaths : public ReadingPathsSimTest {};
class TabletReadingPaths : public ReadingPathsSimTest {};

const std::vector<std::string> kPhoneShanghaiList = {
    "tap 96,548", "wait text \"沪深市场\"", "tap \"沪深市场\"", "wait text \"沪深A股\"", "tap \"沪深A股\"",
    "wait text \"上证A股\"", "tap \"上证A股\"", "pause 2"};

// The home's news row opened and left by the back arrow: no row stays selected, and the box's
// texts read at 4.5:1 as they did before (a grey row left them at 2.75:1 and 1.18:1).
TEST_P(PhoneReadingPaths, AHomeNewsRowReadAndLeftByTheBackArrowReadsAsBefore) {
  auto boxes = shownViews<qzrInfoTableView>();
  ASSERT_FALSE(boxes.empty());
  qzrInfoTableView* box = boxes.front();
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !box->ayInfoData().empty(); }));
  ui::LayoutAuditSettings rules;
  rules.scope = box;
  auto contrast = [&] {
    std::vector<ui::LayoutFinding> found;
    for (const auto& f : ui::auditScreen(rules))
      if (f.check == ui::LayoutCheck::Contrast) found.push_back(f);
    return describe(found);
  };
  ASSERT_EQ(contrast(), "") << "before";
  const gfx::Rect row = box->tableView()->convertRectTo(box->tableView()->rectForRowAtIndexPath({0, 0}), nullptr);
  walk({"tap " + std::to_string(row.midX()) + "," + std::to_string(row.midY()), "pause 2"});
  ASSERT_TRUE(shownPage<qzrZXContentViewController>()) << "the article opened";
  walk({"tap 20,42", "pause 1"});
  ASSERT_FALSE(shownPage<qzrZXContentViewController>()) << "left by the back arrow";
  EXPECT_FALSE(box->tableView()->indexPathForSelectedRow().has_value());
  EXPECT_EQ(contrast(), "") << "after the back arrow";
}

// The news menu (six rows) dragged up comes back to rest at its top: it has nothing below.
TEST_P(PhoneReadingPaths, TheNewsMenuDraggedUpComesBackToItsTop) {
  walk({"tap 224,548", "wait text \"要闻精选\"", "pause 1", "drag 160,400 160,250", "pause 1"});
  auto lists = shownViews<qzrInfoTableView>();
  ASSERT_FALSE(lists.empty());
  EXPECT_EQ(lists.front()->tableView()->contentOffset().y, 0);
}

// 上证A股 scrolled down (its window moved on) and flung back to its top in one fling shows its
// first row once the earlier rows are in.
TEST_P(PhoneReadingPaths, ShanghaiAFlungBackToItsTopShowsItsFirstRow) {
  walk(kPhoneShanghaiList);
  auto lists = shownViews<qzrReportListView>();
  ASSERT_FALSE(lists.empty());
  QZRUIReportGridView* grid = lists.front()->reportView();
  ASSERT_TRUE(grid);
  walk({"drag 160,450 160,150", "pause 1", "drag 160,450 160,150", "pause 1", "drag 160,450 160,150", "pause 1"});
  ASSERT_GT(grid->indexStarPos(), 1) << "the window moved on";
  walk({"swipe 160,130 160,530", "pause 2"});
  EXPECT_EQ(grid->indexStarPos(), 1);
  EXPECT_EQ(grid->centerview()->contentOffset().y, 0);
}

// The landscape chart's back arrow takes a tap near its bar's foot (down to 54-60 points of
// the 64-point bar it took none).
TEST_P(PhoneReadingPaths, TheLandscapeChartsBackArrowTakesATapAtItsBarsFoot) {
  walk(kPhoneShanghaiList);
  walk({"tap 60,150", "pause 2", "rotate landscape-right", "pause 1"});
  ASSERT_TRUE(shownPage<qzrUIHQHoriViewController_iphone>());
  walk({"tap 20,62", "pause 1"});
  EXPECT_FALSE(shownPage<qzrUIHQHoriViewController_iphone>());
}

// The window's rotate key (as a walk's rotate without a direction) on the landscape chart turns
// the phone upright as turning the device does: the chart closes and the stock page shows
// upright. Pressed again, it turns the stock page sideways into the chart.
TEST_P(PhoneReadingPaths, TheRotateKeyTurnsTheLandscapeChartUpright) {
  walk(kPhoneShanghaiList);
  walk({"tap 60,150", "pause 2", "rotate landscape-right", "pause 1"});
  ASSERT_TRUE(shownPage<qzrUIHQHoriViewController_iphone>());
  const QzrDeviceAction* key = qzrDeviceActionForKey("F2");
  ASSERT_TRUE(key);
  QzrActionContext context;
  QzrActionCall call;
  call.fromKey = true;
  EXPECT_EQ(key->run(context, call), "");
  settle();
  EXPECT_FALSE(shownPage<qzrUIHQHoriViewController_iphone>());
  EXPECT_EQ(ui::Device::current().orientation(), ui::InterfaceOrientation::Portrait);
  EXPECT_EQ(key->run(context, call), "");
  settle();
  EXPECT_TRUE(shownPage<qzrUIHQHoriViewController_iphone>());
  EXPECT_TRUE(ui::isLandscape(ui::Device::current().orientation()));
}

// The rotate key turns the tablet to its other landscape and back.
TEST_P(TabletReadingPaths, TheRotateKeyTurnsToTheOtherLandscape) {
  const QzrDeviceAction* key = qzrDeviceActionForKey("F2");
  ASSERT_TRUE(key);
  QzrActionContext context;
  QzrActionCall call;
  call.fromKey = true;
  const auto start = ui::Device::current().orientation();
  ASSERT_TRUE(ui::isLandscape(start));
  EXPECT_EQ(key->run(context, call), "");
  settle();
  EXPECT_TRUE(ui::isLandscape(ui::Device::current().orientation()));
  EXPECT_NE(ui::Device::current().orientation(), start);
  EXPECT_EQ(key->run(context, call), "");
  settle();
  EXPECT_EQ(ui::Device::current().orientation(), start);
}

// 资讯: with 滚动新闻's list shown, tapping the unfolded 要闻精选 folds it and the mark stays
// on 滚动新闻, whose list and article stay.
TEST_P(TabletReadingPaths, FoldingANewsMenuKeepsTheMarkOnTheListShown) {
  walk({"tap 1027", "wait text \"滚动新闻\"", "pause 1", "tap \"滚动新闻\"", "pause 1"});
  auto centre = shownPage<qzrZXCenterViewController>();
  ASSERT_TRUE(centre);
  auto& tree = *centre->qzrFirstInfoView();
  ASSERT_EQ(centre->qzrSecondInfoView()->hsString(), "000");
  const std::size_t unfolded = tree.ayInfoData().size();
  walk({"tap \"要闻精选\"", "pause 1"});
  ASSERT_LT(tree.ayInfoData().size(), unfolded) << "folded";
  ASSERT_GE(tree.nSelectRow(), 0);
  EXPECT_EQ(tree.ayInfoData()[static_cast<std::size_t>(tree.nSelectRow())]->InfoContent, "滚动新闻");
  EXPECT_EQ(centre->qzrSecondInfoView()->hsString(), "000");
}

// The F10 items page, opened by a long press on F10: its text pane shows the chosen item's
// article (headline and text), not a row of a list.
TEST_P(TabletReadingPaths, TheF10ItemsPageShowsAnArticle) {
  walk({"wait text \"平安银行 000001\"", "tap \"浦发银行\"", "wait text \"浦发银行 600000\"", "hold 572,84", "pause 1"});
  auto page = shownPage<qzrStockF10ViewController>();
  ASSERT_TRUE(page);
  auto engine = page->qzrContentInfoView()->infoBase();
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return engine && !engine->ayInfoData.empty(); }));
  const auto& article = *engine->ayInfoData.front();
  EXPECT_EQ(article.InfoTitle, "浦发银行发布年度经营情况公告");
  EXPECT_EQ(article.InfoContent.find('|'), std::string::npos) << article.InfoContent;
  EXPECT_EQ(engine->nHaveMax, 2) << "the column's articles, for 上一条 and 下一条";
}

// The own-stock page's list put away by the handle stays away through a turn, as the
// handle's ">" says, and comes back by the handle.
TEST_P(TabletReadingPaths, AListPutAwayByTheHandleStaysAwayThroughATurn) {
  walk({"wait text \"平安银行 000001\""});
  auto page = shownPage<QZRUIReportViewController>();
  ASSERT_TRUE(page && page->pBtHidden());
  ASSERT_TRUE(ui::EventInjector::tapView(*page->pBtHidden()));
  settle();
  auto away = [&] { return page->pReportGrid()->frame().maxX() <= 0; };
  auto handle = [&] { return page->pBtHidden()->backgroundImageForState(ui::ControlStateNormal); };
  ASSERT_TRUE(away());
  walk({"rotate landscape-left", "pause 1"});
  EXPECT_TRUE(away());
  EXPECT_EQ(handle(), imageQzrNamed(QZRUIReportViewController::kOpenMenuImage));
  ASSERT_TRUE(ui::EventInjector::tapView(*page->pBtHidden()));
  settle();
  EXPECT_FALSE(away());
  EXPECT_EQ(handle(), imageQzrNamed(QZRUIReportViewController::kHiddenMenuImage));
}

// The own-stock page lists the own stocks in one order, the phone's (newest first), at the
// start and after every return to its tab, and the detail panel keeps the stock it shows: the
// first at the start, the one the customer chose after that. A stock no longer in the list
// gives way to the first.
TEST_P(TabletReadingPaths, TheOwnStockListKeepsItsOrderAndTheStockShownOnEveryReturn) {
  walk({"wait text \"平安银行 000001\""});
  auto page = shownPage<QZRUIReportViewController>();
  ASSERT_TRUE(page && page->pReportGrid() && page->pStockDetailView());
  const auto rows = [&] {
    std::string codes;
    for (const auto& stock : page->pReportGrid()->ayStockData()) codes += (codes.empty() ? "" : ",") + sys::dictText(stock, "Code");
    return codes;
  };
  const auto shown = [&] {
    const auto& stock = page->pStockDetailView()->pStockInfo();
    return stock ? stock->stockCode().value_or("") : std::string();
  };
  const auto chosenRow = [&] { return page->pReportGrid()->reportView()->curIndexRow(); };
  const std::string order = qzrUserStock::GetNSUserStock();
  EXPECT_EQ(order, "000001,600036,600000");
  EXPECT_EQ(rows(), order) << "at the start";
  EXPECT_EQ(shown(), "000001");
  for (const char* tab : {"tap 1025", "tap 1027", "tap 1028"}) {
    SCOPED_TRACE(tab);
    walk({tab, "pause 1", "tap 1024", "pause 1"});
    EXPECT_EQ(rows(), order);
    EXPECT_EQ(shown(), "000001");
  }
  walk({"tap \"上海食品\"", "wait text \"上海食品 600036\""});
  for (const char* tab : {"tap 1025", "tap 1027"}) {
    SCOPED_TRACE(tab);
    walk({tab, "pause 1", "tap 1024", "pause 1"});
    EXPECT_EQ(rows(), order);
    EXPECT_EQ(shown(), "600036");
    EXPECT_EQ(chosenRow(), 1);
  }
  auto gone = qzrStockInfo::create();
  gone->setStockCode("600036");
  qzrUserStock::DelUserStock(gone.get());
  settle();
  EXPECT_EQ(rows(), "000001,600000");
  EXPECT_EQ(shown(), "000001");
  EXPECT_EQ(chosenRow(), 0);
}

INSTANTIATE_TEST_SUITE_P(Phone, PhoneReadingPaths, ::testing::Values(false), [](const auto&) { return "phone"; });
INSTANTIATE_TEST_SUITE_P(Tablet, TabletReadingPaths, ::testing::Values(true), [](const auto&) { return "tablet"; });

}  // namespace
