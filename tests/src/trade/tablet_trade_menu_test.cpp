// The tablet trading tab's function lists as a customer reads them, in the real fonts: every
// title of every group, of the stock functions and of the fund functions, whole in its row
// (shrunk to fit where it must, never under the smallest readable size), scrolled through
// from the first group to the last; a title that fits keeps its size.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/qzr_menu_list_info.h"
#include "framework/qzr_menu_list_view.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/class_registry.h"
#include "platform/ui/layout_audit.h"
#include "platform/ui/renderer.h"
#include "platform/ui/table_view.h"
#include "tablet_trade_fixture.h"
#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_ui_trade_view_controller_ipad.h"

namespace {

// The fund views of the library above trading, made by name when a fund function is chosen.
class FundViewStandIn : public qzrBaseTradeView {
public:
  explicit FundViewStandIn(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }

private:
  std::string name_;
};

class TabletTradeMenuTest : public tablettest::TabletTradeTest {
protected:
  void SetUp() override {
    TabletTradeTest::SetUp();
    prepareLoggedInTablet();
    for (const char* name : {"qzrFundSearchView", "qzrUIFundSearchView", "qzrFundSearchDateView"}) {
      sys::ClassRegistry::shared().add(
          name, [name] { return std::make_shared<FundViewStandIn>(name); }, "qzrBaseTradeView");
    }
  }

  // Every title of the menu's items, groups and their rows, at any depth.
  static void collectTitles(const std::vector<std::shared_ptr<qzrUITableListInfo>>& items,
                            std::set<std::string>& titles) {
    for (const auto& item : items) {
      titles.insert(item->cellTitle());
      collectTitles(item->cellayChild(), titles);
    }
  }
  // Opens every group of the list as a tap on its header does.
  void openEveryGroup(qzrUITableListView& menu) {
    ui::TableView& table = *menu.tableview();
    for (long section = 0; section < static_cast<long>(menu.aylist().size()); ++section) {
      if (menu.aylist()[static_cast<std::size_t>(section)]->cellayChild().empty()) continue;
      if (menu.numberOfRowsInSection(table, section) > 0) continue;
      auto* header = dynamic_cast<qzrUITableListSectionView*>(table.headerViewForSection(section));
      if (!header) {
        table.scrollRectToVisible(table.rectForHeaderInSection(section), false);
        settle();
        header = dynamic_cast<qzrUITableListSectionView*>(table.headerViewForSection(section));
      }
      ASSERT_TRUE(header) << "group " << section;
      header->toggleAction();
      settle();
    }
  }
  // The list scrolled from its top to its end a screenful at a time: the titles shown on the
  // way, and what the audit finds cut or too small in the list.
  std::vector<std::string> scrollThrough(qzrUITableListView& menu, std::set<std::string>& seen) {
    ui::TableView& table = *menu.tableview();
    std::vector<std::string> problems;
    ui::LayoutAuditSettings settings;
    settings.scope = &menu;
    const double step = table.bounds().size.height / 2;
    for (double y = 0;; y += step) {
      const double end = std::max(0.0, table.contentSize().height - table.bounds().size.height);
      table.setContentOffset({0, std::min(y, end)});
      settle();
      for (ui::TableViewCell* cell : table.visibleCells())
        if (auto* row = dynamic_cast<qzrUITableListCellView*>(cell); row && row->titleLabel())
          seen.insert(row->titleLabel()->text());
      for (long section = 0; section < table.numberOfSections(); ++section)
        if (auto* header = dynamic_cast<qzrUITableListSectionView*>(table.headerViewForSection(section)))
          if (header->cellview()->titleLabel()) seen.insert(header->cellview()->titleLabel()->text());
      for (const ui::LayoutFinding& f : ui::auditScreen(settings)) {
        if (f.check == ui::LayoutCheck::Cut || f.check == ui::LayoutCheck::Small)
          problems.push_back(std::string(ui::layoutCheckName(f.check)) + " \"" + f.text + "\": " + f.detail);
      }
      if (y >= end) break;
    }
    return problems;
  }
  // The shown row whose title is the text, or nullptr.
  static qzrUITableListCellView* rowTitled(qzrUITableListView& menu, const std::string& title) {
    for (ui::TableViewCell* cell : menu.tableview()->visibleCells())
      if (auto* row = dynamic_cast<qzrUITableListCellView*>(cell); row && row->titleLabel() &&
                                                                    row->titleLabel()->text() == title)
        return row;
    return nullptr;
  }
};

TEST_F(TabletTradeMenuTest, EveryTitleOfEveryGroupIsWholeInTheRealFonts) {
  gfx::ScopedFontMetrics pango(nullptr);
  openPage();
  const struct {
    const char* name;
    int32_t kind;  // OnShowOrHiden: 1 the stock functions, 2 the fund functions
  } menus[] = {{"stock functions", 1}, {"fund functions", 2}};
  for (const auto& m : menus) {
    SCOPED_TRACE(m.name);
    page->OnShowOrHiden(m.kind);
    settle();
    qzrUITableListView& menu = *page->pTableView();
    openEveryGroup(menu);
    std::set<std::string> titles, seen;
    collectTitles(menu.aylist(), titles);
    const std::vector<std::string> problems = scrollThrough(menu, seen);
    EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
    for (const std::string& title : titles) EXPECT_TRUE(seen.count(title)) << "never shown: " << title;
  }
  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
    page->OnShowOrHiden(1);
    settle();
    openEveryGroup(*page->pTableView());
    ui::TableView& table = *page->pTableView()->tableview();
    table.setContentOffset({0, std::max(0.0, table.contentSize().height - table.bounds().size.height)});
    settle();
    ui::Renderer::writeScreenPng(std::filesystem::path(dir) / "tablet_trade_menu_end.png");
  }
}

TEST_F(TabletTradeMenuTest, ALongTitleShrinksToItsRowAndAShortOneKeepsItsSize) {
  gfx::ScopedFontMetrics pango(nullptr);
  openPage();
  page->OnShowOrHiden(1);
  settle();
  qzrUITableListView& menu = *page->pTableView();
  openEveryGroup(menu);
  ui::TableView& table = *menu.tableview();
  table.setContentOffset({0, std::max(0.0, table.contentSize().height - table.bounds().size.height)});
  settle();
  const auto& metrics = gfx::FontMetrics::current();
  const struct {
    const char* title;
    bool shrinks;
  } cases[] = {
      {"现金产品签约查询", true}, {"定时定额转账查询", true}, {"现金产品签约", false}, {"定时转账流水", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    qzrUITableListCellView* row = rowTitled(menu, c.title);
    ASSERT_TRUE(row) << "shown at the list's end";
    const ui::Label& label = *row->titleLabel();
    const double size = label.font().size;
    const double fitted = label.fittedFontSize();
    EXPECT_LE(metrics.measure(label.text(), label.font().withSize(fitted)).width, label.bounds().size.width);
    if (c.shrinks) {
      EXPECT_LT(fitted, size);
      EXPECT_GE(fitted, gfx::kSmallestTextSize);
    } else {
      EXPECT_EQ(fitted, size) << "a title that fits keeps its size";
    }
  }
}

}  // namespace
