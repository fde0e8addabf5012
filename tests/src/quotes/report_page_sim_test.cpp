// The phone list page against qzr-sim in-process on the real quote link, on the virtual
// clock: a ranking node opened through hub message 12002 with its tabs switched, a list of
// sectors opened and a sector drilled into with its header filled from the type-5 answer, a
// sector group's member page; every list equals the simulator's. The market menu is the
// brand bundle's copy of the simulator's menu. Pictures of a ranking with its strip, a
// sector member page with its header, the own-stock list and the header's price form go to
// QZR_UI_SAMPLE_DIR when it is set, and one of a list in its default order with its sort
// arrow, drawn with the real fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_menu_list_view.h"
#include "platform/gfx/cairo_context.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/plist.h"
#include "platform/sys/resources.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"
#include "platform/ui/control.h"
#include "platform/ui/renderer.h"
#include "quotes/qzr_user_stock.h"
#include "report_page_support.h"
#include "sim/engine/sim_lists.h"
#include "sim/engine/simulator.h"
#include "support/comm/sim_quote_link.h"
#include "support/pump.h"

namespace {

using Page = qzrUIReportViewController_iphone;
using qzrtest::pumpUntil;

// The node of an ID in a stored market menu, as the start-up object answers it: its
// children as "tradelist" (a leaf: itself) and its own line.
const sys::Value* findMenuNode(const sys::Value& nodes, const std::string& id) {
  if (!nodes.is_array()) return nullptr;
  for (const auto& node : nodes) {
    if (sys::dictText(node, "Image") == id) return &node;
    if (auto it = node.find("children"); it != node.end())
      if (const sys::Value* found = findMenuNode(*it, id)) return found;
  }
  return nullptr;
}

std::shared_ptr<std::map<std::string, sys::Value>> bundleMenuNodes() {
  auto nodes = std::make_shared<std::map<std::string, sys::Value>>();
  auto menu = sys::readPlist(sys::Resources::root() / "WKVN_iphone.bundle" / "plist" / "qzrMarketMenu.plist");
  if (!menu) return nodes;
  std::vector<std::string> ids;
  for (const auto& line : (*menu)["system"]) ids.push_back(sys::split(line.get<std::string>(), "|")[0]);
  for (const auto& id : ids) {
    const sys::Value* node = findMenuNode((*menu)["tradelist"], id);
    if (!node) continue;
    sys::Value answer = sys::Value::object();
    auto children = node->find("children");
    answer["tradelist"] = children != node->end() ? *children : sys::Value::array({*node});
    answer["MenuData"] = (*node)["MenuData"];
    (*nodes)[id] = answer;
  }
  return nodes;
}

class ReportPageSimTest : public hubtest::HubTest, protected qzrtest::SimQuoteLink {
protected:
  void SetUp() override {
    HubTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    QZRCSystermConfig::getShareClass()->setBShowbottomTool(false);
    reportpagetest::installMarketMenu(bundleMenuNodes());
    simulator.market().setNow({20261214, 75});  // 10:45
    ASSERT_TRUE(startSimulatorWithQuoteLink());
  }
  void TearDown() override {
    tab(kQzrTabQuotes)->popToRootViewControllerAnimated(false);
    stopSimulator();
    qzrUserStock::freeShareClass();
    HubTest::TearDown();
    metrics_.reset();
  }

  std::shared_ptr<Page> topPage() {
    auto nav = tab(kQzrTabQuotes);
    return nav->viewControllers().empty() ? nullptr : std::dynamic_pointer_cast<Page>(nav->viewControllers().back());
  }
  // Waits until the page's list shows an answer to its latest request.
  static bool waitForRows(Page& page, std::size_t atLeast = 1) {
    return pumpUntil([&] { return page.pReportGrid()->reportView()->ayData().size() >= atLeast; });
  }
  static std::vector<std::string> shownCodes(Page& page) {
    std::vector<std::string> codes;
    for (const auto& row : page.pReportGrid()->reportView()->ayData()) codes.push_back(row->back()->text);
    return codes;
  }
  static std::vector<std::string> firstCodes(const std::vector<sim::SimListRow>& rows, std::size_t n) {
    std::vector<std::string> codes;
    for (std::size_t i = 0; i < rows.size() && i < n; ++i) codes.push_back(rows[i].code);
    return codes;
  }
  std::vector<std::string> ranking(int market, int64_t field, bool descending, std::size_t n) {
    auto rows = sim::simMarketListRows(market, simulator.market().now());
    sim::simSortListRows(rows, field, descending);
    return firstCodes(rows, n);
  }
  std::vector<std::string> sectorRows(int group, int64_t field, bool descending, std::size_t n) {
    std::vector<sim::SimListRow> rows;
    for (const auto& sector : sim::simSectors())
      if (group == 0 || sector.group == group) rows.push_back(sim::simSectorListRow(sector, simulator.market().now()));
    sim::simSortListRows(rows, field, descending);
    return firstCodes(rows, n);
  }
  std::vector<std::string> members(const std::string& code, int64_t field, bool descending, std::size_t n) {
    std::vector<sim::SimListRow> rows;
    for (const auto& member : sim::findSimSector(code)->members)
      if (auto row = sim::simStockListRow(member, simulator.market().now())) rows.push_back(*row);
    sim::simSortListRows(rows, field, descending);
    return firstCodes(rows, n);
  }
  // Taps shown row `index` of the page's list and waits for the page it opens to show rows.
  std::shared_ptr<Page> drillInto(Page& page, std::size_t index) {
    auto* list = page.pReportGrid();
    list->qzrGridView_didSelectRowAtIndex(list->reportView(), static_cast<int64_t>(index), 1,
                                          list->reportView()->ayData().at(index).get());
    auto next = topPage();
    if (!next || next.get() == &page) return nullptr;
    window_->layoutNow();
    return waitForRows(*next) ? next : nullptr;
  }
  void writePicture(const std::string& name) {
    window_->setBackgroundColor(gfx::Color::black());
    window_->layoutNow();
    auto shot = ui::Renderer::renderWindow(*window_);
    ASSERT_NE(shot, nullptr);
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) shot->writePng(std::filesystem::path(dir) / (name + ".png"));
  }

  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_F(ReportPageSimTest, ARankingNodeWithItsTabs) {
  QZRUIBaseVCMsg::OnMsg(12002, sys::Param("12"), sys::Param());
  auto page = topPage();
  ASSERT_TRUE(page);
  window_->layoutNow();
  ASSERT_TRUE(waitForRows(*page));
  const auto window = static_cast<std::size_t>(page->pReportGrid()->reportView()->ayData().size());
  // 涨幅榜: order code 19, field 9 descending (the simulator sorts an unknown field by change).
  EXPECT_EQ(page->nsTitle(), "涨幅榜");
  EXPECT_EQ(shownCodes(*page), ranking(4097, 9, true, window));
  auto* strip = page->pMarketView();
  ASSERT_FALSE(strip->isHidden());
  ASSERT_EQ(strip->ayBtn().size(), 6u);  // 量比榜 is hidden ("F")
  EXPECT_TRUE(strip->ayBtn()[0]->checked());
  writePicture("report_page_ranking_phone");

  struct Tab {
    std::size_t button;
    const char* title;
    int64_t field;
    bool descending;
  };
  const Tab tabs[] = {{1, "跌幅榜", 9, false}, {2, "振幅榜", 1, true}, {3, "成交额榜", 4, true}, {4, "换手率榜", 6, true}};
  for (const auto& t : tabs) {
    SCOPED_TRACE(t.title);
    strip->ayBtn()[t.button]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(pumpUntil([&] {
      return page->pReportGrid()->reportView()->ayData().size() == window &&
             shownCodes(*page) == ranking(4097, t.field, t.descending, window);
    }));
    EXPECT_EQ(page->nsTitle(), t.title);
    EXPECT_TRUE(strip->ayBtn()[t.button]->checked());
  }
  // The market entry opens its sub-menu, whose entry opens a new page of that market.
  strip->ayBtn()[5]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  ASSERT_FALSE(page->pMenuView()->isHidden());
  ASSERT_EQ(page->pMenuView()->aylist().size(), 3u);
  auto section = std::dynamic_pointer_cast<qzrUITableListSectionView>(
      page->pMenuView()->viewForHeaderInSection(*page->pMenuView()->tableview(), 0).value_or(nullptr));
  ASSERT_TRUE(section);
  section->toggleAction();
  auto market = topPage();
  ASSERT_TRUE(market);
  ASSERT_NE(market, page);
  window_->layoutNow();
  ASSERT_TRUE(waitForRows(*market));
  EXPECT_EQ(market->nsMenuID(), "1271");
  EXPECT_EQ(shownCodes(*market), ranking(4353, 9, true, market->pReportGrid()->reportView()->ayData().size()));
}

TEST_F(ReportPageSimTest, ASectorListDrilledIntoWithItsHeader) {
  QZRUIBaseVCMsg::OnMsg(12002, sys::Param("51"), sys::Param());
  auto sectors = topPage();
  ASSERT_TRUE(sectors);
  window_->layoutNow();
  ASSERT_TRUE(waitForRows(*sectors));
  EXPECT_EQ(getVcShowType(*sectors), std::optional<std::string>("2"));
  EXPECT_TRUE(sectors->pMarketView()->isHidden());
  const auto shown = sectors->pReportGrid()->reportView()->ayData().size();
  // 行业板块: order code 18, field 9 ascending.
  const auto expected = sectorRows(1, 9, false, shown);
  ASSERT_EQ(shownCodes(*sectors), expected);

  auto memberPage = drillInto(*sectors, 0);
  ASSERT_TRUE(memberPage);
  EXPECT_EQ(memberPage->nReportType(), 5);
  const std::string code = expected[0];
  EXPECT_EQ(memberPage->nsReqParam(), std::optional<std::string>(code));
  EXPECT_EQ(memberPage->nsTitle(), sim::findSimSector(code)->name);
  EXPECT_EQ(shownCodes(*memberPage),
            members(code, 0, true, memberPage->pReportGrid()->reportView()->ayData().size()));
  // The header from the sector index row and the counts of the answer.
  sim::SimSectorCounts counts;
  const sim::SimListRow index = sim::simSectorListRow(*sim::findSimSector(code), simulator.market().now(), &counts);
  auto* header = memberPage->pQuoteView();
  EXPECT_EQ(header->nsStockCode(), code);
  EXPECT_EQ(header->nsStockName(), sim::findSimSector(code)->name);
  const std::vector<std::string> cells = sim::simListCells(index);
  EXPECT_EQ(header->nsNewPrice(), cells[1]);
  EXPECT_EQ(header->nsRange(), cells[2]);
  EXPECT_EQ(header->nsRatio(), cells[3]);
  EXPECT_EQ(header->nsChangeValue(), cells[7]);
  EXPECT_EQ(header->nsMaxPrice(), cells[10]);
  EXPECT_EQ(header->nsMinPrice(), cells[11]);
  EXPECT_EQ(header->nsOpenPrice(), cells[12]);
  EXPECT_EQ(header->nsClosePrice(), cells[13]);
  EXPECT_EQ(header->nStockType(), static_cast<uint32_t>(sim::kSimSectorIndexType));
  EXPECT_EQ(header->nsUpStocks(), std::to_string(counts.rise));
  EXPECT_EQ(header->nsDownStocks(), std::to_string(counts.fall));
  EXPECT_EQ(header->nsDrawStocks(), std::to_string(counts.flat));
  writePicture("report_page_sector_members_phone");
}

TEST_F(ReportPageSimTest, ASectorGroupsMembersAndTheOwnStockList) {
  QZRUIBaseVCMsg::OnMsg(12002, sys::Param("15"), sys::Param());
  auto groups = topPage();
  ASSERT_TRUE(groups);
  window_->layoutNow();
  ASSERT_TRUE(waitForRows(*groups));
  EXPECT_EQ(groups->nsReqAction(), "20640");
  const auto shown = groups->pReportGrid()->reportView()->ayData().size();
  EXPECT_EQ(shownCodes(*groups), sectorRows(1, 0, true, shown));
  // The region tab, then a sector of it.
  groups->pMarketView()->ayBtn()[2]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  ASSERT_TRUE(pumpUntil([&] {
    const auto codes = shownCodes(*groups);
    return !codes.empty() && codes == sectorRows(3, 0, true, codes.size());
  }));
  const std::string code = shownCodes(*groups)[0];
  auto memberPage = drillInto(*groups, 0);
  ASSERT_TRUE(memberPage);
  EXPECT_EQ(memberPage->nReportType(), 6);
  EXPECT_EQ(memberPage->pReportGrid()->reqAction(), "20652");
  EXPECT_EQ(shownCodes(*memberPage),
            members(code, 0, true, memberPage->pReportGrid()->reportView()->ayData().size()));

  // The own stocks in their stored order, newest first.
  sys::Value own = sys::Value::array();
  for (const char* c : {"600000", "000001", "600036"}) own.push_back({{"Code", c}, {"Name", c}, {"StockType", "0"}});
  qzrUserStock::SaveUserStockArray(own);
  QZRUIBaseVCMsg::OnMsg(12002, sys::Param("1"), sys::Param());
  auto ownPage = topPage();
  ASSERT_TRUE(ownPage);
  window_->layoutNow();
  ASSERT_TRUE(pumpUntil([&] { return shownCodes(*ownPage) == std::vector<std::string>{"600036", "000001", "600000"}; }));
  EXPECT_EQ(ownPage->qzrTitleView()->nType(), 321);
  writePicture("report_page_own_stocks_phone");
}

TEST_F(ReportPageSimTest, ADefaultSortedListMarksTheChangeColumn) {
  metrics_.reset();  // a picture of record: the real fonts
  // 跌幅排名: order code 18, field 9 ascending, which the servers sort by change.
  QZRUIBaseVCMsg::OnMsg(12002, sys::Param("14"), sys::Param());
  auto page = topPage();
  ASSERT_TRUE(page);
  window_->layoutNow();
  ASSERT_TRUE(waitForRows(*page));
  EXPECT_EQ(shownCodes(*page), ranking(4097, 9, false, page->pReportGrid()->reportView()->ayData().size()));
  std::vector<std::string> titles;
  for (const auto& title : page->pReportGrid()->reportView()->ayGridTitle().titles) titles.push_back(title->text);
  EXPECT_EQ(std::count(titles.begin(), titles.end(), "涨幅↑"), 1) << "the change column is the sorted one";
  writePicture("report_page_default_sort_phone");
}

TEST_F(ReportPageSimTest, TheHeadersPriceFormInAHost) {
  QZRUIBaseVCMsg::OnMsg(12002, sys::Param("51"), sys::Param());
  auto sectors = topPage();
  ASSERT_TRUE(sectors);
  window_->layoutNow();
  ASSERT_TRUE(waitForRows(*sectors));
  auto memberPage = drillInto(*sectors, 0);
  ASSERT_TRUE(memberPage);
  // The same answer drawn in the price form.
  memberPage->pQuoteView()->setQzrBlockType(0);
  EXPECT_NE(memberPage->pQuoteView()->nsNewPrice(), "-.-");
  writePicture("report_page_sector_header_price_form_phone");
}

}  // namespace
