#include "platform/ui/window.h"
#include "controls/qzr_report_grid_view.h"
#include "platform/ui/window.h"

#include "platform/ui/window.h"
#include <cmath>
#include <optional>
#include <string>
#include "platform/ui/window.h"

#include "platform/ui/window.h"
#include <fmt/format.h>
#include <gtest/gtest.h>
#include "platform/ui/window.h"

#include "platform/ui/window.h"
#include "framework/qzr_theme_color.h"
#include "platform/ui/window.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "support/home_fixture.h"

namespace {

using Titles = std::vector<QZRGridDataTitlePtr>;
using Rows = std::vector<QZRGridRowPtr>;

Titles makeTitles(const std::vector<std::string>& texts) {
  Titles titles;
  for (const auto& t : texts) {
    auto title = QZRGridDataTitle::make(t);
    title->setTagValue();
    titles.push_back(title);
  }
  return titles;
}

// `count` rows of `cols` cells "r<row>c<col>", numbered from `first`.
Rows makeRows(int first, int count, int cols) {
  Rows rows;
  for (int r = first; r < first + count; ++r) {
    auto row = std::make_shared<QZRGridRow>();
    for (int c = 0; c < cols; ++c) {
      row->push_back(QZRGridData::make("r" + std::to_string(r) + "c" + std::to_string(c),
                                       gfx::Color::rgb255(10 * c, 100, r % 256)));
    }
    rows.push_back(row);
  }
  return rows;
}

struct Recorder : qzrGridViewDelegate {
  struct Tap {
    std::int64_t index;
    int clicknum;
    std::string firstCell;  // "" when no row came
  };
  std::vector<Tap> taps;
  std::vector<std::pair<std::int64_t, std::int64_t>> titleTaps;  // index, tag
  void qzrGridView_didSelectRowAtIndex(QZRUIReportGridView*, std::int64_t index, int clicknum,
                                       const QZRGridRow* row) override {
    taps.push_back({index, clicknum, row && !row->empty() && (*row)[0] ? (*row)[0]->text : ""});
  }
  void qzrGridView_didClickTitle(QZRUIReportGridView*, std::int64_t index,
                                 const QZRGridDataTitlePtr& title) override {
    titleTaps.emplace_back(index, title->tag);
  }
};

// A list page as the quote and trade pages drive the grid: it asks for a window, remembers
// how far it moved, and loads the answer.
struct PageModel : Recorder {
  QZRUIReportGridView* grid = nullptr;
  std::int64_t start = 1;
  std::int64_t total = 100;
  std::int64_t moved = 0;
  std::int64_t pending = 0;  // start of the window asked for, 0 when none
  int requests = 0;

  std::optional<std::int64_t> qzrGridView_pageNextAtPage(QZRUIReportGridView* g, std::int64_t) override {
    std::int64_t next = std::min(std::max<std::int64_t>(start, 1) + g->reqAdd(), total - g->rowCount() + 1);
    return ask(next);
  }
  std::optional<std::int64_t> qzrGridView_pageBackAtPage(QZRUIReportGridView* g, std::int64_t) override {
    return ask(std::max<std::int64_t>(start - g->reqAdd(), 1));
  }
  std::int64_t ask(std::int64_t next) {
    moved = next - start;
    if (moved == 0) return start;
    pending = next;
    ++requests;
    return next;
  }
  // The server's answer to the pending request (or the first load).
  void answer(int cols = 6) {
    std::int64_t s = pending ? pending : start;
    std::int64_t window = grid->rowCount();
    grid->setNValueCount(total);
    grid->setNPageCount(window ? (3 * total + window - 1) / window : 1);
    std::int64_t third = std::max<std::int64_t>(window / 3, 1);
    grid->setNCurPage((s + third - 1) / third);
    grid->setIndexStarPos(s ? s : 1);
    grid->CreatePageData(makeRows(static_cast<int>(s), static_cast<int>(window), cols),
                         makeTitles({"名称", "最新", "涨幅", "总手", "换手", "代码"}), moved);
    moved = 0;
    start = s;
    pending = 0;
  }
};

class GridTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::Device::reset();
  }
  void TearDown() override {
    ui::Device::reset();
    HomeTest::TearDown();
  }
  gfx::ScopedFontMetrics metrics_{std::make_shared<gfx::FixedMetrics>()};
};

TEST(GridTitle, SortCodesComeFromTheWholeTitleText) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {"名称", 7},  {"股票简称", 7}, {"涨幅", 0},    {"涨跌幅", 0}, {"振幅", 1},     {"总量", 2},
      {"量比", 3},  {"总额", 4},     {"委比", 5},    {"换手率", 6}, {"现价", 8},     {"关注人数", 7},
      {"净流入", 41}, {"增仓占比", 50}, {"排名", 60}, {"3日涨幅", 72}, {"10日涨幅", 73},
      {" 涨幅", -1}, {"涨幅↓", -1},   {"", -1},       {"代码", -1},
  };
  for (auto [text, tag] : cases) {
    SCOPED_TRACE(text);
    QZRGridDataTitle title;
    title.text = text;
    title.setTagValue();
    EXPECT_EQ(title.tag, tag);
    EXPECT_EQ(title.enabled, tag != -1);
  }
  QZRGridDataTitle fresh;
  EXPECT_EQ(fresh.tag, -1);
  EXPECT_FALSE(fresh.enabled);
  EXPECT_EQ(fresh.textColor, gfx::Color::black());
  EXPECT_EQ(*QZRGridData().textColor, gfx::Color::white());
}

TEST_F(GridTest, DefaultsFollowTheDevice) {
  QZRUIBaseGridView phone;
  EXPECT_EQ(phone.nDefaultCellWidth(), 80);
  EXPECT_EQ(phone.nLeftCellWidth(), 80);
  EXPECT_EQ(phone.nDefaultCellHeight(), 40);
  EXPECT_EQ(phone.nTopViewHeight(), 40);
  EXPECT_EQ(phone.colCount(), 4);
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  QZRUIBaseGridView pad;
  EXPECT_EQ(pad.nDefaultCellWidth(), 105);
  EXPECT_EQ(pad.nLeftCellWidth(), 120);
  EXPECT_EQ(pad.nDefaultCellHeight(), 46);
  EXPECT_EQ(pad.nTopViewHeight(), 40);
}

TEST_F(GridTest, ATabletPaneShowsWholeColumnsAtRest) {
  struct Case {
    const char* what;
    bool pad;
    double width;    // the grid's; the fixed column takes 119 on a tablet, 79 on a phone
    std::int64_t columns;
    double shown;    // the width the scrolling columns are drawn at
  } cases[] = {
      {"tablet, nine columns of 105 over a 905 pane: eight whole ones show", true, 1024, 9, 905.0 / 8},
      {"tablet, columns that fit keep their width", true, 1024, 8, 105},
      {"tablet, a pane narrower than one column shows one", true, 210, 9, 91},
      {"phone keeps its widths", false, 320, 6, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui::Device::current().setIdiom(c.pad ? ui::Idiom::Pad : ui::Idiom::Phone);
    auto grid = std::make_shared<QZRUIReportGridView>();
    grid->setColCount(c.columns);
    grid->setFrame({0, 0, c.width, 480});
    EXPECT_DOUBLE_EQ(grid->shownCellWidth(), c.shown);
    EXPECT_GE(grid->centerview()->contentSize().width, c.shown * static_cast<double>(c.columns));
    EXPECT_DOUBLE_EQ(grid->inCenterView()->cellWidth(), c.shown);
    // Columns that overflow the pane fill it with whole ones: its right edge is a column's.
    const double pane = grid->centerview()->frame().size.width;
    if (c.pad && c.shown * static_cast<double>(c.columns) > pane) {
      EXPECT_NEAR(pane / c.shown, std::round(pane / c.shown), 1e-9);
    }
  }
}

TEST_F(GridTest, LayoutSizesTheWindowAndPlacesThePanes) {
  auto grid = QZRUIReportGridView::create({0, 0, 320, 480});
  EXPECT_EQ(grid->nPageRow(), 11);
  EXPECT_EQ(grid->rowCount(), 33);
  EXPECT_EQ(grid->reqAdd(), 11);
  EXPECT_EQ(grid->topleftview()->frame(), gfx::Rect(0, 0, 79, 40));
  EXPECT_EQ(grid->topview()->frame(), gfx::Rect(79, 0, 241, 40));
  EXPECT_EQ(grid->leftview()->frame(), gfx::Rect(0, 40, 79, 440));
  EXPECT_EQ(grid->centerview()->frame(), gfx::Rect(79, 40, 241, 440));
  EXPECT_EQ(grid->centerview()->contentSize(), gfx::Size(320, 1320));
  EXPECT_EQ(grid->topview()->contentSize(), gfx::Size(320, 40));
  EXPECT_EQ(grid->leftview()->contentSize(), gfx::Size(79, 1320));
  EXPECT_EQ(grid->inCenterView()->frame(), gfx::Rect(0, 0, 320, 1320));
  EXPECT_EQ(grid->inLeftView()->frame(), gfx::Rect(0, 0, 80, 1320));

  // The window is fixed at the first layout; an empty rectangle changes nothing.
  grid->onSetSubViewFrame(gfx::Rect::zero());
  grid->setFrame({0, 0, 320, 600});
  EXPECT_EQ(grid->rowCount(), 33);

  auto small = std::make_shared<QZRUIReportGridView>();
  small->setNDefaultCellHeight(15);  // no frame yet: nothing is laid out
  EXPECT_EQ(small->nDefaultCellHeight(), 15);
  small->setNTopViewHeight(0);
  small->setFixRowCount(2);
  small->setFrame({0, 0, 320, 480});
  EXPECT_EQ(small->nDefaultCellHeight(), 20);
  EXPECT_EQ(small->nTopViewHeight(), 70);
  auto tall = std::make_shared<QZRUIReportGridView>();
  tall->setNTopViewHeight(0);
  tall->setFixRowCount(2);
  tall->setFrame({0, 0, 320, 480});
  EXPECT_EQ(tall->nTopViewHeight(), 110);
}

TEST_F(GridTest, LaterLayoutsMakeRoomForAPartlyVisibleRow) {
  // 500 - 40 = 460 points hold 11 whole rows of 40 and part of a twelfth.
  struct Case {
    double height;
    std::int64_t reqPage;
    std::int64_t first, second;  // rowCount after the first and the second layout
  };
  const Case cases[] = {
      {500, 0, 11, 12},  // no paging: the window is one screen, then the partly visible row
      {480, 0, 11, 11},  // 440 is a multiple of 40: no partly visible row
      {500, 3, 33, 33},  // a paging window is larger than a screen already
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " high, nReqPage " << c.reqPage);
    auto grid = std::make_shared<QZRUIReportGridView>();
    grid->setNReqPage(c.reqPage);
    grid->setFrame({0, 0, 320, c.height});
    EXPECT_EQ(grid->rowCount(), c.first);
    grid->setFrame({0, 0, 320, c.height});
    EXPECT_EQ(grid->rowCount(), c.second);
    EXPECT_EQ(grid->centerview()->contentSize().height, 40 * c.second);
  }
}

TEST_F(GridTest, PanesScrollTogether) {
  auto grid = QZRUIReportGridView::create({0, 0, 320, 480});
  grid->centerview()->setContentOffset(gfx::Point{50, 200}, false);
  EXPECT_EQ(grid->topview()->contentOffset(), gfx::Point(50, 0));
  EXPECT_EQ(grid->leftview()->contentOffset(), gfx::Point(0, 200));

  grid->leftview()->setContentOffset(gfx::Point{0, 360}, false);
  EXPECT_EQ(grid->centerview()->contentOffset(), gfx::Point(50, 360));
  EXPECT_EQ(grid->topview()->contentOffset(), gfx::Point(50, 0));

  // A negative x is shown at 0 in every pane.
  grid->centerview()->setContentOffset(gfx::Point{-30, 360}, false);
  EXPECT_EQ(grid->centerview()->contentOffset().x, 0);
  EXPECT_EQ(grid->topview()->contentOffset().x, 0);
}

TEST_F(GridTest, AGestureLocksToTheAxisItStartedOn) {
  struct Case {
    gfx::Point move;
    gfx::Point shown;
  };
  const Case cases[] = {
      {{10.9, 10.2}, {0, 10.2}},  // 10 and 10: a tie locks vertically
      {{30, 20}, {30, 0}},
      {{5, 40}, {0, 40}},
  };
  for (const Case& c : cases) {
    auto panePtr = ui::View::create<QZRUIScrollView>();
    QZRUIScrollView& pane = *panePtr;
    pane.setFrame({0, 0, 100, 100});
    pane.setContentSize({1000, 1000});
    pane.setSingleScroll(true);
    pane.CatchStarPoint();
    pane.setContentOffset(c.move);
    EXPECT_EQ(pane.contentOffset(), c.shown);
    // Once decided, the other coordinate stays for the rest of the gesture.
    pane.setContentOffset(gfx::Point{c.move.x * 3, c.move.y * 3});
    EXPECT_EQ(pane.orientationScroll() == 2 ? pane.contentOffset().x : pane.contentOffset().y, 0);
    pane.ReleaseStarPoint();
    pane.setContentOffset(gfx::Point{7, 9});
    EXPECT_EQ(pane.contentOffset(), gfx::Point(7, 9));
  }
}

// A 320 x 520 phone grid: window 36, step 12, pane 480 high over 1440 of content, so the
// scroll range is 960 and its thirds are 320 and 640.
class PagingTest : public GridTest {
protected:
  void SetUp() override {
    GridTest::SetUp();
    grid = QZRUIReportGridView::create({0, 0, 320, 520});
    page = std::make_shared<PageModel>();
    page->grid = grid.get();
    grid->setDelegate(page);
    grid->setHaveCode(true);
    page->answer();
  }
  std::shared_ptr<QZRUIReportGridView> grid;
  std::shared_ptr<PageModel> page;
};

TEST_F(PagingTest, ScrollEndsAskForTheRightWindowAndShowTheTip) {
  ASSERT_EQ(grid->rowCount(), 36);
  ASSERT_EQ(grid->reqAdd(), 12);
  struct Case {
    std::int64_t start;
    std::int64_t pageCount;
    double y;
    int requests;
    std::int64_t pending;
    const char* tip;
  };
  const Case cases[] = {
      {1, 9, 0, 0, 0, "第一页"},                        // top of the first window
      {1, 0, 0, 0, 0, "第一页"},                        // back asked (no page count), nothing to move
      {1, 9, 640, 0, 0, ""},                            // exactly two thirds: nothing asked
      {1, 9, 641, 1, 13, "当前第13～37,共100条"},
      {13, 9, 319, 1, 1, "当前第1～25,共100条"},
      {13, 9, 320, 0, 0, ""},                           // exactly one third: nothing asked
      {56, 9, 700, 1, 65, "当前第65～89,共100条"},     // the last window starts at 65
      {65, 9, 960, 0, 0, "最后一页"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    page->start = c.start;
    page->requests = 0;
    page->pending = 0;
    grid->setIndexStarPos(c.start);
    grid->setNPageCount(c.pageCount);
    grid->scrollviewDidRequest({0, c.y});
    EXPECT_EQ(page->requests, c.requests);
    EXPECT_EQ(page->pending, c.pending);
    auto anim = grid->labtip()->layer().animationForKey("animationTipID");
    if (*c.tip) {
      EXPECT_EQ(grid->labtip()->text(), c.tip);
      ASSERT_TRUE(anim);
      grid->labtip()->layer().removeAnimation("animationTipID");
    } else {
      EXPECT_FALSE(anim);
    }
  }
  EXPECT_EQ(grid->labtip()->frame(), gfx::Rect(85, 485, 150, 30));
}

TEST_F(PagingTest, TheTipShowsOnlyWhileItsTransitionRuns) {
  grid->scrollviewDidRequest({0, 0});
  EXPECT_TRUE(grid->labtip()->isHidden());
  sys::MainLoop::shared().drain();
  EXPECT_FALSE(grid->labtip()->isHidden());
  sys::Clock::advance(0.7);
  sys::MainLoop::shared().drain();
  EXPECT_TRUE(grid->labtip()->isHidden());
}

TEST_F(PagingTest, TheUsersRowsStayInPlaceAcrossAWindowMove) {
  // Looking at server row 18 at the top of the pane.
  grid->centerview()->setContentOffset(gfx::Point{0, 700}, false);
  grid->scrollviewDidRequest(grid->centerview()->contentOffset());
  // A second scroll end while the request is in flight asks for the same window again.
  grid->scrollviewDidRequest(grid->centerview()->contentOffset());
  EXPECT_EQ(page->pending, 13);
  page->answer();
  EXPECT_EQ(grid->indexStarPos(), 13);
  EXPECT_EQ(grid->centerview()->contentOffset().y, 700 - 12 * 40);
  EXPECT_EQ(grid->leftview()->contentOffset().y, 700 - 12 * 40);
  auto topRow = static_cast<std::size_t>(grid->centerview()->contentOffset().y / 40);
  EXPECT_EQ((*grid->ayData()[topRow])[0]->text, "r18c0");

  // Moves bigger than the window go to the ends.
  grid->dataupdataOffset(100);
  EXPECT_EQ(grid->centerview()->contentOffset().y, 960);
  grid->dataupdataOffset(-100);
  EXPECT_EQ(grid->centerview()->contentOffset().y, 0);
}

// Flung up against the pane's top edge, the pane goes on to the top of the rows the window
// move brings in (row 1 once the window starts the list); a scroll that ends inside the pane
// keeps its rows in place.
TEST_F(PagingTest, AFlingToTheTopEdgeGoesOnToTheRowsBroughtInAbove) {
  struct Case {
    const char* what;
    std::int64_t start;
    double y;           // where the scroll ended
    std::int64_t back;  // the window's new start
    double after;       // the pane's offset once the answer is in
    const char* top;    // the row at the pane's top then
  };
  const Case cases[] = {
      {"flung to the top of the second window", 13, 0, 1, 0, "r1c0"},
      {"flung to the top of a later window", 25, 0, 13, 0, "r13c0"},
      {"ended inside the pane", 13, 200, 1, 200 + 12 * 40, "r18c0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page->pending = c.start;
    page->moved = c.start - page->start;
    page->answer();
    ASSERT_EQ(grid->indexStarPos(), c.start);
    grid->setNPageCount(9);
    grid->centerview()->setContentOffset(gfx::Point{0, c.y}, false);
    grid->scrollviewDidRequest(grid->centerview()->contentOffset());
    ASSERT_EQ(page->pending, c.back);
    page->answer();
    EXPECT_EQ(grid->centerview()->contentOffset().y, c.after);
    EXPECT_EQ(grid->leftview()->contentOffset().y, c.after);
    const auto topRow = static_cast<std::size_t>(grid->centerview()->contentOffset().y / 40);
    EXPECT_EQ((*grid->ayData()[topRow])[0]->text, c.top);
  }
}

TEST_F(PagingTest, WithoutPagingNothingIsAskedAndShortListsGrowTheWindow) {
  grid->setNReqPage(0);
  grid->scrollviewDidRequest({0, 900});
  EXPECT_EQ(page->requests, 0);
  EXPECT_EQ(grid->labtip(), nullptr);
  grid->CreatePageData(makeRows(1, 50, 6), makeTitles({"名称", "a", "b", "c", "d", "代码"}), 0);
  EXPECT_EQ(grid->rowCount(), 50);
  grid->CreatePageData(makeRows(1, 3, 6), makeTitles({"名称", "a", "b", "c", "d", "代码"}), 0);
  EXPECT_EQ(grid->rowCount(), 13);  // one screen and one row
  EXPECT_EQ(grid->centerview()->contentSize().height, 13 * 40);
}

TEST_F(PagingTest, NoDelegateMeansNoRequests) {
  grid->setDelegate({});
  EXPECT_EQ(grid->OnPageNext(), -1);
  EXPECT_EQ(grid->OnPageBack(), -1);
  EXPECT_EQ(grid->OnPageRefresh(), -1);
  grid->setNPageCount(9);
  grid->scrollviewDidRequest({0, 700});
  EXPECT_EQ(grid->labtip()->text(), "当前第1～25,共100条");
}

TEST_F(PagingTest, RowsAreSplitIntoFixedAndScrollingParts) {
  // Six titles with the code last: one fixed column, four scrolling ones.
  EXPECT_EQ(grid->colCount(), 4);
  ASSERT_EQ(grid->ayFixTitle().titles.size(), 1u);
  EXPECT_EQ(grid->ayFixTitle().titles[0]->text, "名称");
  ASSERT_EQ(grid->ayGridTitle().titles.size(), 4u);
  EXPECT_EQ(grid->ayGridTitle().titles[3]->text, "换手");
  const QZRGridRow& fixed = grid->ayFixData()[0];
  ASSERT_EQ(fixed.size(), 2u);
  EXPECT_EQ(fixed[0]->text, "r1c5");  // the code first, painted grey
  EXPECT_EQ(*fixed[0]->textColor, qzrThemeColor::qzrThemeTextColorMinor());
  EXPECT_EQ(fixed[1]->text, "r1c0");
  EXPECT_EQ(grid->ayGriddata()[0].size(), 4u);
  EXPECT_EQ(grid->ayGriddata()[0][0]->text, "r1c1");

  // A row shorter than the code column gets no code cell.
  Rows rows = makeRows(1, 2, 6);
  rows[1]->resize(3);
  rows.push_back(nullptr);
  grid->CreatePageData(rows, makeTitles({"名称", "a", "b", "c", "d", "代码"}), 0);
  EXPECT_EQ(grid->ayFixData()[1].size(), 1u);
  EXPECT_EQ(grid->ayGriddata()[1].size(), 2u);
  EXPECT_TRUE(grid->ayFixData()[2].empty());

  // Missing rows or titles leave the grid as it was.
  grid->CreatePageData(std::nullopt, makeTitles({"x"}), 0);
  EXPECT_EQ(grid->ayData().size(), 3u);
}

// A query answered with no rows says so under its titles instead of showing an empty grid.
TEST_F(PagingTest, AnAnswerWithoutRowsSaysSoUntilRowsCome) {
  auto shown = [&] { return grid->emptyNotice() && !grid->emptyNotice()->isHidden(); };
  const auto titles = makeTitles({"名称", "a", "b", "c", "d", "代码"});
  grid->CreatePageData(Rows{}, titles, 0);
  ASSERT_TRUE(shown());
  EXPECT_EQ(grid->emptyNotice()->text(), kQzrGridEmptyText);
  EXPECT_EQ(grid->emptyNotice()->frame().origin.y, grid->centerview()->frame().origin.y) << "under the titles";
  grid->CreatePageData(makeRows(1, 3, 6), titles, 0);
  EXPECT_FALSE(shown());
  grid->CreatePageData(Rows{}, titles, 0);
  grid->ClearGridData();
  EXPECT_FALSE(shown()) << "a cleared grid waits for its answer";
}

// The grid is clear: its notice reads on the page behind it, the quote panes' dark fill (both
// skins) and the light skin's pale trade page alike; where the theme's colour reads already it
// is kept.
TEST_F(PagingTest, TheEmptyNoticeReadsOnThePageBehindTheGrid) {
  const auto titles = makeTitles({"名称", "a", "b", "c", "d", "代码"});
  for (const gfx::Color& fill : {gfx::Color::rgb255(27, 27, 27), gfx::Color::rgb255(249, 249, 249)}) {
    SCOPED_TRACE(fill.toRGB());
    auto backdrop = std::make_shared<ui::View>(gfx::Rect(0, 0, 320, 520));
    backdrop->setBackgroundColor(fill);
    backdrop->addSubview(grid);
    grid->CreatePageData(Rows{}, titles, 0);
    ASSERT_TRUE(grid->emptyNotice());
    const gfx::Color text = grid->emptyNotice()->textColor();
    EXPECT_GE(gfx::contrastRatio(text, fill), 4.5);
    if (gfx::contrastRatio(qzrThemeColor::qzrThemeHQFixTextColor(), fill) >= 4.5)
      EXPECT_EQ(text, qzrThemeColor::qzrThemeHQFixTextColor());
    grid->removeFromSuperview();
  }
}

// A skin change colours a page after laying its views out: the notice is drawn in a colour
// that reads on the page as it is when drawn, both ways; a page that keeps its colour keeps
// the theme's colour on the dark fill (the control).
TEST_F(PagingTest, TheEmptyNoticeReadsOnAPageRecolouredAfterItsLayout) {
  const auto titles = makeTitles({"名称", "a", "b", "c", "d", "代码"});
  const gfx::Color dark = gfx::Color::rgb255(27, 27, 27), light = gfx::Color::rgb255(249, 249, 249);
  struct Case {
    gfx::Color laidOutOn, drawnOn;
  };
  for (const Case& c : {Case{dark, light}, Case{light, dark}, Case{dark, dark}}) {
    SCOPED_TRACE(fmt::format("laid out on {:06x}, drawn on {:06x}", c.laidOutOn.toRGB(), c.drawnOn.toRGB()));
    auto backdrop = std::make_shared<ui::View>(gfx::Rect(0, 0, 320, 520));
    backdrop->setBackgroundColor(c.laidOutOn);
    backdrop->addSubview(grid);
    grid->CreatePageData(Rows{}, titles, 0);
    grid->layoutSubviews();
    backdrop->setBackgroundColor(c.drawnOn);
    gfx::RecordingContext drawn;
    ui::Renderer::paintView(*backdrop, drawn);
    std::optional<gfx::Color> notice;
    for (const gfx::DrawOp& op : drawn.ops(gfx::DrawOp::Kind::Text))
      if (op.text == kQzrGridEmptyText) notice = op.color();
    ASSERT_TRUE(notice) << "the notice is drawn";
    EXPECT_GE(gfx::contrastRatio(*notice, c.drawnOn), 4.5) << std::hex << notice->toRGB();
    if (c.drawnOn == dark) EXPECT_EQ(*notice, qzrThemeColor::qzrThemeHQFixTextColor());
    grid->removeFromSuperview();
  }
}

TEST_F(PagingTest, ShownColumnCount) {
  struct Case {
    std::int64_t n;
    std::int64_t maxCols;
    std::int64_t cols;
    double width;
  };
  const Case cases[] = {{0, -1, 3, 80}, {1, -1, 1, 240}, {2, -1, 2, 120}, {6, -1, 6, 120}, {5, 1, 0, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    grid->setNMaxColNum(c.maxCols);
    grid->setShowColNum(c.n);
    EXPECT_EQ(grid->colCount(), c.cols);
    EXPECT_EQ(grid->nDefaultCellWidth(), c.width);
    EXPECT_EQ(grid->inTopView()->colCount(), c.cols);
    EXPECT_EQ(grid->inCenterView()->colCount(), c.cols);
  }
}

TEST_F(PagingTest, SelectionOnAPhoneIsClearedByAWindowMoveAndKeptOnATablet) {
  grid->setSelectRow(4);
  EXPECT_EQ(grid->curIndexRow(), 4);
  page->pending = 13;
  page->moved = 12;
  page->answer();
  EXPECT_EQ(grid->curIndexRow(), -1);
  EXPECT_EQ(grid->inCenterView()->curIndexRow(), -1);
  EXPECT_EQ(grid->inLeftView()->curIndexRow(), -1);

  ui::Device::current().setIdiom(ui::Idiom::Pad);
  grid->setSelectRow(4);
  page->pending = 25;
  page->moved = 12;
  page->answer();
  EXPECT_EQ(grid->curIndexRow(), 4);
  EXPECT_EQ((*grid->qzrGetCurrent())[0]->text, "r29c0");
}

TEST_F(PagingTest, TapsReportTheirRowAndColumn) {
  grid->setNTopViewHeight(80);
  grid->setFixRowCount(1);
  page->answer();
  auto& taps = page->taps;
  // Centre pane: data row 2 is row 3 of the grid (one fixed row before it).
  grid->inCenterView()->tapAt({100, 2 * 40 + 5}, 1);
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].index, 3);
  EXPECT_EQ(taps[0].clicknum, 1);
  EXPECT_EQ(taps[0].firstCell, "r4c0");
  EXPECT_EQ(grid->inLeftView()->curIndexRow(), 2);
  // A second tap 4 points lower is a double tap, 5 points lower a single one.
  grid->inCenterView()->tapAt({100, 2 * 40 + 9}, 2);
  EXPECT_EQ(taps.back().clicknum, 2);
  grid->inCenterView()->tapAt({100, 2 * 40 + 14}, 2);
  EXPECT_EQ(taps.back().clicknum, 1);
  // Fixed-column pane: reported once, through the centre pane, which follows.
  grid->inLeftView()->tapAt({10, 5 * 40 + 1}, 1);
  EXPECT_EQ(taps.size(), 4u);
  EXPECT_EQ(taps.back().index, 6);
  EXPECT_EQ(grid->inCenterView()->curIndexRow(), 5);
  // Header: the fixed row reports its index in the rows with click count 1 and leaves the
  // fixed-column highlight alone; a title reports its column and sort code.
  auto* header = grid->inTopView();
  header->tapAt({10, header->frame().size.height - 5});
  EXPECT_EQ(taps.back().index, 0);
  EXPECT_EQ(taps.back().clicknum, 1);
  EXPECT_EQ(taps.back().firstCell, "r1c0");
  EXPECT_EQ(grid->inLeftView()->curIndexRow(), 5);
  header->tapAt({2 * 80 + 3, 5});
  ASSERT_EQ(page->titleTaps.size(), 1u);
  EXPECT_EQ(page->titleTaps[0], (std::pair<std::int64_t, std::int64_t>{2, 2}));  // 总手
  // Taps past the rows, and on titles that are not sortable, are dropped.
  std::size_t before = taps.size();
  grid->inCenterView()->tapAt({10, 400 * 40}, 1);
  EXPECT_EQ(taps.size(), before);
  grid->CreatePageData(makeRows(1, 5, 6), makeTitles({"名称", "代码x", "最新", "a", "b", "代码"}), 0);
  header->tapAt({0 * 80 + 3, 5});
  EXPECT_EQ(page->titleTaps.size(), 1u);
}

TEST_F(PagingTest, SteppingWrapsWithinTheLoadedRows) {
  grid->setCurIndexRow(35);
  EXPECT_EQ((*grid->qzrGetNextStock())[0]->text, "r1c0");
  EXPECT_EQ((*grid->qzrGetPreStock())[0]->text, "r36c0");
  grid->setCurIndexRow(-1);
  EXPECT_EQ((*grid->qzrGetPreStock())[0]->text, "r36c0");
  grid->setCurIndexRow(-1);
  EXPECT_EQ((*grid->qzrGetCurStock())[0]->text, "r36c0");
  grid->ClearGridData();
  EXPECT_EQ(grid->curIndexRow(), -1);
  EXPECT_EQ((*grid->qzrGetNextStock())[0]->text, "r1c0");
  EXPECT_EQ(grid->centerview()->contentOffset(), gfx::Point(0, 0));
}

TEST_F(PagingTest, PanesDrawCellColoursBandsAndGreyCodes) {
  // Without the row pictures the rows are colour fills.
  useTemporaryResources();
  grid->setSelectRow(1);
  gfx::RecordingContext ctx;
  auto* centre = grid->inCenterView();
  centre->drawRect(ctx, centre->bounds());
  std::vector<gfx::DrawOp> texts = ctx.ops(gfx::DrawOp::Kind::Text);
  // The 12 rows the 480-point pane shows, four scrolling columns each.
  ASSERT_EQ(texts.size(), 12u * 4u);
  // Row 1, scrolling column 2 is cell 3 of the row; right-aligned inside its column.
  const gfx::DrawOp& op = texts[1 * 4 + 2];
  EXPECT_EQ(op.text, "r2c3");
  // The server's dark green (30, 100, 2) on the current row's band is lightened until it
  // reads there, and stays green.
  const gfx::Color drawn = op.color();
  EXPECT_GE(gfx::contrastRatio(drawn, qzrThemeColor::qzrThemeHQTableSelectColor()), 4.5);
  EXPECT_LT(gfx::contrastRatio(drawn, qzrThemeColor::qzrThemeHQTableSelectColor()), 6);
  EXPECT_GT(drawn.g, drawn.r);
  EXPECT_GT(drawn.g, drawn.b);
  EXPECT_EQ(op.textOptions.alignment, gfx::TextAlignment::Right);
  EXPECT_EQ(op.rect.origin.x, 160);
  EXPECT_EQ(op.rect.size.width, 78);
  // Row fills (of the 12 rows on screen) alternate, the band sits on the current row.
  std::vector<gfx::DrawOp> fills = ctx.ops(gfx::DrawOp::Kind::Fill);
  ASSERT_GE(fills.size(), 13u);
  EXPECT_EQ(fills[0].color(), qzrThemeColor::qzrThemeHQReportCellColor());
  EXPECT_EQ(fills[1].color(), qzrThemeColor::qzrThemeHQReportCellColorEx());
  EXPECT_EQ(fills[12].bounds, gfx::Rect(0, 40, 320, 40));

  auto* left = grid->inLeftView();
  gfx::RecordingContext leftCtx;
  left->drawRect(leftCtx, left->bounds());
  const auto& row0 = left->rowViews()[0];
  EXPECT_EQ(row0.name->text(), "r1c0");
  EXPECT_FALSE(row0.name->isHidden());
  EXPECT_EQ(row0.code->text(), "r1c5");
  EXPECT_EQ(row0.code->textColor(), qzrThemeColor::qzrThemeTextColorMinor());
  // 40-point rows with a code: the name spans 2..28, the code 26..38, in a smaller font.
  EXPECT_EQ(row0.name->frame(), gfx::Rect(7, 2, 73, 26));
  EXPECT_EQ(row0.code->frame(), gfx::Rect(7, 26, 73, 12));
  EXPECT_LT(row0.code->font().size, row0.name->font().size);
}

// The first column's title sits as its values do: left in the pinned pane (trade and quote
// lists) and left in the scrolling header when nothing is pinned; the other titles stay right.
TEST_F(PagingTest, TheFirstColumnTitleAlignsAsItsValues) {
  for (std::int64_t pinned : {1, 0}) {
    SCOPED_TRACE(pinned);
    grid->setFixColCount(pinned);
    auto* header = pinned ? grid->inLeftTopView() : grid->inTopView();
    gfx::RecordingContext headerCtx;
    header->drawRect(headerCtx, header->bounds());
    ASSERT_TRUE(header->labelAt(0, 0));
    EXPECT_EQ(header->labelAt(0, 0)->textAlignment(), gfx::TextAlignment::Left);
    if (pinned) {
      gfx::RecordingContext leftCtx;
      grid->inLeftView()->drawRect(leftCtx, grid->inLeftView()->bounds());
      ASSERT_FALSE(grid->inLeftView()->rowViews().empty());
      EXPECT_EQ(grid->inLeftView()->rowViews()[0].name->textAlignment(), gfx::TextAlignment::Left);
      continue;
    }
    ASSERT_TRUE(header->labelAt(0, 1));
    EXPECT_EQ(header->labelAt(0, 1)->textAlignment(), gfx::TextAlignment::Right);
    gfx::RecordingContext ctx;
    grid->inCenterView()->drawRect(ctx, grid->inCenterView()->bounds());
    std::vector<gfx::DrawOp> texts = ctx.ops(gfx::DrawOp::Kind::Text);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].textOptions.alignment, gfx::TextAlignment::Left);
  }
}

TEST_F(PagingTest, ShippedRowPicturesDrawTheBandsAndTheCurrentRow) {
  grid->setSelectRow(1);
  gfx::RecordingContext ctx;
  auto* centre = grid->inCenterView();
  centre->drawRect(ctx, centre->bounds());
  std::vector<gfx::DrawOp> images = ctx.ops(gfx::DrawOp::Kind::Image);
  // One row picture per row on screen (and one below), then the current-row picture.
  ASSERT_GE(images.size(), 13u);
  EXPECT_EQ(images[0].rect, gfx::Rect(0, 0, 320, 40));
  EXPECT_EQ(images[1].rect, gfx::Rect(0, 40, 320, 40));
  EXPECT_NE(images[0].imagePixels, nullptr);
  const gfx::DrawOp& band = images.back();
  EXPECT_EQ(band.rect, gfx::Rect(0, 40, 320, 39));
  EXPECT_NE(band.imagePixels, images[0].imagePixels) << "the selection has a picture of its own";
  EXPECT_TRUE(ctx.ops(gfx::DrawOp::Kind::Fill).empty()) << "no colour fills under the pictures";
}

TEST_F(PagingTest, OnlyRowsOnScreenAreDrawn) {
  auto window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window->makeKeyAndVisible();
  window->addSubview(grid);
  grid->centerview()->setContentOffset(gfx::Point{0, 400});
  gfx::RecordingContext ctx;
  auto* centre = grid->inCenterView();
  centre->drawRect(ctx, centre->bounds());
  std::vector<std::string> texts = ctx.texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_LT(texts.size(), 36u * 4u);
  // Rows scrolled above the top are skipped; the first row on screen is drawn.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "r1c1"), 0);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "r11c1"), 1);
}

TEST_F(GridTest, FixedColumnLabelsStaySeparateForLongLists) {
  // 400 rows of 3 fixed columns: row, column and icon views are never mixed up, however
  // many there are.
  auto left = std::make_shared<QZRUIHQINLeftView>();
  left->setColCount(3);
  left->setFrame({0, 0, 240, 400 * 40});
  left->setRowCount(400);
  std::vector<QZRGridRow> rows;
  for (const auto& r : makeRows(0, 400, 3)) rows.push_back(*r);
  left->setAyFixGridData(rows);
  left->CreateTextView();
  left->DrawGridData();
  for (std::size_t r : {0u, 199u, 200u, 399u}) {
    SCOPED_TRACE(r);
    const auto& views = left->rowViews()[r];
    EXPECT_EQ(views.name->text(), "r" + std::to_string(r) + "c0");
    EXPECT_EQ(views.columns[1]->text(), "r" + std::to_string(r) + "c2");
    EXPECT_EQ(views.columns[1]->frame().origin.y, static_cast<double>(r) * 40);
    EXPECT_TRUE(views.icon->isHidden());
  }
}

TEST_F(GridTest, HeaderBandsAndOrderIcons) {
  auto header = std::make_shared<QZRUIHQINTopView>();
  header->setFrame({0, 0, 240, 70});
  header->setCellWidth(80);
  header->setCellHeight(40);
  header->setColCount(3);
  header->setRowCount(1);
  header->style().nsBackBg = "1";
  auto data = std::make_shared<QZRGridTitleData>();
  data->titles = makeTitles({"涨幅", "涨幅", "代码"});
  data->titles[0]->text += "↓";
  data->fixedRows.push_back({QZRGridData::make("a"), QZRGridData::make("b"), QZRGridData::make("c")});
  header->setAyTitle(data);
  gfx::RecordingContext ctx;
  header->drawRect(ctx, header->bounds());

  EXPECT_EQ(header->labelAt(0, 0)->frame(), gfx::Rect(0, 0, 75, 30));
  EXPECT_EQ(header->labelAt(1, 2)->frame(), gfx::Rect(160, 30, 75, 38));
  // A sortable title leaves blanks at its end for the order icon, which lies within the
  // title's label (the label clips what passes its edges).
  const std::string sortable = header->labelAt(0, 1)->text();
  EXPECT_EQ(sortable.rfind("涨幅 ", 0), 0u) << sortable;
  const gfx::Rect icon = header->orderIconAt(1)->frame();
  EXPECT_LE(icon.maxX(), header->labelAt(0, 1)->bounds().maxX());
  EXPECT_GE(icon.minX(), 0);
  EXPECT_TRUE(header->orderIconAt(0)->isHidden());   // the arrow is already there
  EXPECT_FALSE(header->orderIconAt(1)->isHidden());  // sortable
  EXPECT_TRUE(header->orderIconAt(2)->isHidden());   // not sortable
  // Without an icon a title keeps all of its column: no room is left for one.
  EXPECT_EQ(header->labelAt(0, 0)->text(), "涨幅↓");
  EXPECT_EQ(header->labelAt(0, 2)->text(), "代码");
  EXPECT_EQ(header->labelAt(1, 1)->text(), "b");
  // Title band and the fixed row's band are each half of the height.
  std::vector<gfx::DrawOp> fills = ctx.ops(gfx::DrawOp::Kind::Fill);
  ASSERT_GE(fills.size(), 2u);
  EXPECT_EQ(fills[0].bounds, gfx::Rect(0, 0, 240, 35));
  EXPECT_EQ(fills[1].bounds, gfx::Rect(0, 35, 240, 35));
  // Titles take the theme's colour, never their own; a trade grid uses the label colour.
  data->titles[1]->textColor = gfx::Color::red();
  header->style().nGridType = 1;
  header->drawRect(ctx, header->bounds());
  EXPECT_EQ(header->labelAt(0, 1)->textColor(), qzrThemeColor::qzrThemeTextColorLabel());
}

// Drawing the header again leaves its labels as they were: a first title kept off the edge
// stands there from the start, so a drawing asks for no new layout (each did, and a screen
// looked at again and again never came to rest).
TEST_F(GridTest, DrawingTheHeaderAgainAsksForNoLayout) {
  for (bool leftTop : {true, false}) {
    SCOPED_TRACE(leftTop);
    auto window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->makeKeyAndVisible();
    auto header = std::make_shared<QZRUIHQINTopView>();
    header->setFrame({0, 0, 240, 30});
    header->setCellWidth(80);
    header->setCellHeight(30);
    header->setColCount(3);
    header->setRowCount(0);
    header->setBLeftTop(leftTop);
    auto data = std::make_shared<QZRGridTitleData>();
    data->titles = makeTitles({"名称", "最新", "涨幅"});
    header->setAyTitle(data);
    window->addSubview(header);
    gfx::RecordingContext first;
    header->drawRect(first, header->bounds());
    sys::MainLoop::shared().drain();
    const gfx::Rect placed = header->labelAt(0, 0)->frame();
    EXPECT_EQ(placed, leftTop ? gfx::Rect(5, 0, 70, 30) : gfx::Rect(0, 0, 75, 30));
    gfx::RecordingContext again;
    header->drawRect(again, header->bounds());
    EXPECT_EQ(header->labelAt(0, 0)->frame(), placed);
    EXPECT_EQ(sys::MainLoop::shared().pendingCount(), 0u) << "a layout asked for by the drawing";
    window->setHidden(true);
  }
}

}  // namespace
