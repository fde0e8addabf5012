// The function grids of the sample configuration (home grid on both pages, trade grid, its
// query child grid) and the more menu over a page (grid form on phone and tablet, list
// form), drawn with the brand's artwork. Written as PNG files to QZR_UI_SAMPLE_DIR when it
// is set, to look at.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/qzr_base_exten.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_info_deal.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_navigation.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/page_control.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "shell/qzr_nine_grid_view.h"
#include "shell/qzr_toolbar_more_view.h"
#include "support/home_fixture.h"

namespace {

// A page with nothing but a title bar, so that whatever else appears in a picture comes from the
// grid or menu under test.
class GridSamplePage : public QZRUIBaseViewController {
public:
  explicit GridSamplePage(std::string title) : title_(std::move(title)) {}
  std::string className() const override { return "GridSamplePage"; }
  // The title bar is made while the view loads, so gridOf can read its lower edge once show has
  // returned.
  void viewDidLoad() override {
    QZRUIBaseViewController::viewDidLoad();
    LoadLayoutView();
  }
  void LoadLayoutView() override { onSetQzrTitleView(title_, 257); }

private:
  std::string title_;
};

class NineGridRenderTest : public qzrtest::HomeTest {
protected:
  // The configuration is initialised last, after the platform state has been reset. gridOf and the
  // list menu read their cell texts from its dictionary.
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    qzrBaseExtenInit();
    QZRCSystermConfig::getShareClass()->InitPath("qzrSystermSetting");
  }
  // The window is let go first, while the platform state it was made under is still in place.
  void TearDown() override {
    window_.reset();
    ui::resetPlatformState();
    HomeTest::TearDown();
  }

  // Replaces the page and window of an earlier call, so one test can draw several screens in turn.
  // The layout at the end gives the views their sizes, which gridOf reads straight afterwards.
  std::shared_ptr<GridSamplePage> show(const std::string& title) {
    page_ = std::make_shared<GridSamplePage>(title);
    auto nav = qzrUINavigationController::create(page_);
    nav->setNavigationBarHidden(true);
    window_ = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window_->setRootViewController(nav);
    window_->makeKeyAndVisible();
    window_->layoutNow();
    return page_;
  }
  // A grid of a configured array on the page, below the title bar.
  std::shared_ptr<qzrUINineGridView> gridOf(const char* key, int64_t rows, int64_t cols, int64_t fix, double height,
                                            double cellSize) {
    // A key that is not configured gives an empty list. The expectation then fails with the key's
    // name, but the grid is still built.
    const auto texts = qzrUINineGridView::cellTexts(QZRCSystermConfig::getShareClass()->pDict().value(key, sys::Value()));
    EXPECT_FALSE(texts.empty()) << key;
    auto base = page_->qzrBaseView();
    const gfx::Rect b = base->bounds();
    const double top = page_->qzrTitleView() ? page_->qzrTitleView()->frame().maxY() : 0;
    auto grid = qzrUINineGridView::create();
    // The column count goes in before the fixed columns, because setting it overwrites them. Frame
    // and cell size are in place before the cells arrive.
    grid->setRowCount(rows);
    grid->setColCount(cols);
    grid->setNFixCol(fix);
    grid->setFCellSize(cellSize);
    grid->setFrame({0, top, b.width(), height});
    grid->setAyCellDataAll(texts);
    grid->setAyCellData(texts);
    base->addSubview(grid);
    return grid;
  }
  // Lets the main loop run for half a second so that pending work is done, lays out again and then
  // draws the whole screen. The result is the PNG data, or an empty string if there is no picture,
  // which the callers treat as a failure.
  std::string write(const std::string& file) {
    sys::MainLoop::shared().runFor(0.5);
    window_->layoutNow();
    auto ctx = ui::Renderer::renderScreen();
    if (!ctx) return {};
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
    return ctx->pngBytes().value_or("");
  }

  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<GridSamplePage> page_;
};

TEST_F(NineGridRenderTest, HomeTradeAndChildGrids) {
  // A named local, so these font metrics stay in force until the test ends.
  gfx::ScopedFontMetrics pango(nullptr);
  ui::Device::current().setIdiom(ui::Idiom::Phone);
  show("首页");
  // Six columns with four to a page make two pages, and 2 rows of 6 hold the 12 cells. Each row is
  // 150 / 2 = 75 high, above the cell size of 46.
  auto home = gridOf("QZRMainGrid", 2, 6, 4, 150, 46);
  ASSERT_EQ(home->aycelldata().size(), 12u);
  ASSERT_TRUE(home->pageControl());
  EXPECT_FALSE(write("nine_grid_home_page1.png").empty());
  // Moves on by one page width. No finger scrolls here, so the end of the scroll is reported by
  // hand to bring the page indicator up to date.
  home->pScrollView()->setContentOffset({home->frame().width(), 0});
  home->scrollViewDidEndDecelerating(*home->pScrollView());
  EXPECT_EQ(home->pageControl()->currentPage(), 1);
  EXPECT_FALSE(write("nine_grid_home_page2.png").empty());

  show("委托交易");
  // A logged-in customer's grid: 退出 shows only then.
  QZRUserInfoDeal::SetTradeLogState(1, kQzrLoginStock);
  // 400 / 4 would give rows of 100, but a row is capped at 90. The login was set beforehand
  // because the grid sorts out its cells when it receives them.
  auto trade = gridOf("QZRTradeGrid", 4, 3, 0, 400, 60);
  EXPECT_EQ(trade->aycelldata().size(), 10u);
  // The fourth cell names the configuration key of its child grid, the one drawn next.
  EXPECT_EQ(trade->aycelldata()[3]->childKey(), "QZRTradeQueryGrid");
  EXPECT_FALSE(write("nine_grid_trade.png").empty());

  show("查询");
  // With a cell size of 0 the frame alone sets the row height: 270 / 3 = 90.
  auto child = gridOf("QZRTradeQueryGrid", 3, 3, 0, 270, 0);
  EXPECT_EQ(child->aycelldata().size(), 9u);
  EXPECT_FALSE(write("nine_grid_trade_query_child.png").empty());
}

TEST_F(NineGridRenderTest, MoreMenuOverAPage) {
  gfx::ScopedFontMetrics pango(nullptr);
  for (auto idiom : {ui::Idiom::Phone, ui::Idiom::Pad}) {
    ui::Device::current().setIdiom(idiom);
    auto page = show("自选股");
    // The button is never shown; the page tells from its tag which toolbar entry was pressed.
    auto bar = std::make_shared<ui::Button>();
    bar->setTag(kQzrToolbarTagMore);
    page->OnToolbarMenuClick(bar.get());
    // The panel is found by its tag in the page's view. If none was opened, the cast gives null
    // and the assertion stops the test.
    auto* more = dynamic_cast<qzrToolbarMoreView*>(page->view()->viewWithTag(kQzrTagMorePanel));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->pNineGridView()->aycelldata().size(), 2u);
    EXPECT_FALSE(write(idiom == ui::Idiom::Phone ? "more_menu_grid_phone.png" : "more_menu_grid_tablet.png").empty());
  }

  ui::Device::current().setIdiom(ui::Idiom::Phone);
  auto page = show("首页");
  // The list form is put together by hand, without the toolbar click used above, but under the
  // same panel tag.
  auto list = std::make_shared<qzrToolbarMoreView>(qzrToolbarMoreView::kShowList);
  list->setTag(kQzrTagMorePanel);
  list->setNPosition(qzrToolbarMoreView::kPositionBottom);
  list->setFCellHeight(44);
  list->setBgColor(gfx::Color::rgb255(40, 42, 48));
  list->SetAyGridCell(qzrUINineGridView::cellTexts(QZRCSystermConfig::getShareClass()->pDict().value("QZRToolbarMoreSys", sys::Value())));
  list->setFrame(page->qzrBaseView()->frame());
  list->setPDelegate(page);
  page->view()->addSubview(list);
  ASSERT_TRUE(list->pTableView());
  EXPECT_FALSE(write("more_menu_list_phone.png").empty());
}

}  // namespace
