/*
 * Checks a sideways paged view by moving its scroll position and reading back page frames, the
 * current page and the delegate's log. In loop mode with three pages or more the current page
 * rests in the middle of three slots, and after a completed swipe the slots are refilled and the
 * offset returns to the middle. The fixture keeps the pages and log of the view made last, so a
 * second make replaces both. The separate dot row is tested on its own.
 */
#include "framework/qzr_paging_view.h"

#include <gtest/gtest.h>

#include "page_fixture.h"
#include "platform/ui/event_injector.h"

namespace {

class AppearLog : public qzrMutilScrollViewDelegate {
public:
  void qzrMutilPageViewDidAppear(int64_t page) override { pages.push_back(page); }
  std::vector<int64_t> pages;
};

class PagingView : public qzrtest::PageTest {
protected:
  // A paging view of `width` x 300 with n pages, laid out by setFrame.
  std::shared_ptr<qzrMutilScrollView> make(int n, double width, bool loop, int64_t current = 0) {
    auto view = std::make_shared<qzrMutilScrollView>();
    views.clear();
    for (int i = 0; i < n; ++i) views.push_back(std::make_shared<ui::View>());
    view->setPageViews(views);
    view->setBSupportLoop(loop);
    view->setNCurPage(current);
    log = std::make_shared<AppearLog>();
    view->setQzrdelegate(log);
    // The frame goes last because it triggers the layout, which needs the pages, the loop mode and
    // the current page already set.
    view->setFrame(gfx::Rect(0, 0, width, 300));
    return view;
  }
  // Left edges in page order, not slot order; in loop mode an entry of minus one width is a page
  // outside the three slots.
  std::vector<double> xs() const {
    std::vector<double> out;
    for (auto& v : views) out.push_back(v->frame().origin.x);
    return out;
  }
  void swipeTo(qzrMutilScrollView& view, double x) {
    ui::EventInjector::dragScrollView(*view.mutilScrollView(), {x, 0});
  }
  std::vector<std::shared_ptr<ui::View>> views;
  std::shared_ptr<AppearLog> log;
};

TEST_F(PagingView, LoopFillsThreeSlotsAndParksTheRestOneWidthLeft) {
  struct Case {
    double width;
    int64_t current;
    std::vector<double> xs;
  };
  // With width 375 and page 2 current, page 1 is at 0, page 2 at 375 and page 3 at 750, while
  // pages 0 and 4 wait at -375. From page 0 the left neighbour is the last page.
  const Case cases[] = {
      {320, 0, {320, 640, -320, -320, 0}},
      {400, 0, {400, 800, -400, -400, 0}},
      {375, 2, {-375, 0, 375, 750, -375}},
  };
  for (const auto& c : cases) {
    auto view = make(5, c.width, true, c.current);
    EXPECT_EQ(xs(), c.xs) << c.width;
    EXPECT_EQ(view->mutilScrollView()->contentSize(), gfx::Size(3 * c.width, 300));
    EXPECT_EQ(view->mutilScrollView()->contentOffset(), gfx::Point(c.width, 0));
    EXPECT_EQ(views[c.current]->frame().size, gfx::Size(c.width, 285)) << "the dot row takes 15";
  }
}

TEST_F(PagingView, SwipesWrapAroundAndRefillTheSlots) {
  auto view = make(5, 320, true);
  swipeTo(*view, 640);
  EXPECT_EQ(view->nCurPage(), 1);
  EXPECT_EQ(xs(), (std::vector<double>{0, 320, 640, -320, -320}));
  EXPECT_EQ(view->mutilScrollView()->contentOffset().x, 320);
  swipeTo(*view, 0);
  // The offset is back at 320 after the first swipe, so the same target moves another page left: 1
  // to 0, then around to 4.
  swipeTo(*view, 0);
  EXPECT_EQ(view->nCurPage(), 4);
  EXPECT_EQ(log->pages, (std::vector<int64_t>{1, 0, 4}));
  EXPECT_EQ(view->sysPageControl()->currentPage(), 4);
  // Coming to rest less than half a page from the middle changes nothing.
  view->mutilScrollView()->setContentOffset({320 + 100, 0});
  view->handleSwipeEnd();
  EXPECT_EQ(view->nCurPage(), 4);
  EXPECT_EQ(log->pages.size(), 3u);
}

TEST_F(PagingView, FewerThanThreePagesInLoopModeBehaveAsAnOrdinaryPagedArea) {
  auto view = make(2, 320, true);
  EXPECT_EQ(xs(), (std::vector<double>{0, 320}));
  EXPECT_EQ(view->mutilScrollView()->contentSize(), gfx::Size(640, 300));
  EXPECT_EQ(view->mutilScrollView()->contentOffset(), gfx::Point(0, 0));
  swipeTo(*view, 320);
  EXPECT_EQ(view->nCurPage(), 1);
  EXPECT_EQ(xs(), (std::vector<double>{0, 320})) << "no page is moved into two slots";
  swipeTo(*view, 0);
  EXPECT_EQ(log->pages, (std::vector<int64_t>{1, 0}));
  EXPECT_EQ(view->sysPageControl()->currentPage(), 0);
}

// The counter, not the page number, sets the limits 0 and 2. From 1 a swipe left brings it to 0
// and the page stays 0 instead of wrapping to 3; two swipes right bring it to 1 with page 1, then
// to 2 with the page still 1. A swipe that lands the counter on an end thus turns no page.
TEST_F(PagingView, BoundedLoopStopsAtTheSwipeCounterEnds) {
  auto view = make(4, 320, true);
  view->setBLoopScroll(false);
  view->setNMaxCount(2);
  view->setNCurCountIndex(1);
  view->mutilScrollView()->setContentOffset({0, 0});
  view->handleSwipeEnd();
  EXPECT_EQ(view->nCurCountIndex(), 0);
  EXPECT_EQ(view->nCurPage(), 0);
  EXPECT_TRUE(log->pages.empty());

  view->mutilScrollView()->setContentOffset({640, 0});
  view->handleSwipeEnd();
  EXPECT_EQ(view->nCurCountIndex(), 1);
  EXPECT_EQ(view->nCurPage(), 1);
  view->mutilScrollView()->setContentOffset({640, 0});
  view->handleSwipeEnd();
  EXPECT_EQ(view->nCurCountIndex(), 2);
  EXPECT_EQ(view->nCurPage(), 1) << "the counter reached its maximum";
}

TEST_F(PagingView, ScrollToIndexAndViewStayInRange) {
  auto view = make(3, 320, false);
  view->scrollToIndex(3, false);
  EXPECT_EQ(view->mutilScrollView()->contentOffset().x, 0);
  view->scrollToIndex(2, false);
  EXPECT_EQ(view->mutilScrollView()->contentOffset().x, 640);

  // This call replaces views, so views[3] below belongs to the looping view.
  auto loop = make(5, 320, true);
  loop->scrollToView(views[3].get(), true);
  EXPECT_EQ(loop->nCurPage(), 3);
  EXPECT_EQ(xs(), (std::vector<double>{-320, -320, 0, 320, 640}));
  auto stranger = std::make_shared<ui::View>();
  loop->scrollToView(stranger.get(), true);
  EXPECT_EQ(loop->nCurPage(), 3);
}

TEST_F(PagingView, EmptyFramesAreIgnoredAndHiddenDotsGiveThePagesFullHeight) {
  auto view = make(3, 320, true);
  view->setFrame(gfx::Rect());
  EXPECT_EQ(view->frame(), gfx::Rect(0, 0, 320, 300));
  view->setHidePagecontrol(true);
  // Setting the frame again lays the pages out: 200 high without the dot row, not 185.
  view->setFrame(gfx::Rect(0, 0, 320, 200));
  EXPECT_EQ(views[0]->frame().size.height, 200);
  EXPECT_TRUE(view->sysPageControl()->isHidden());
}

TEST_F(PagingView, OwnDotRowDrawsOneDotPerPatternCharacter) {
  auto control = std::make_shared<qzrPageControl>(gfx::Rect(0, 0, 110, 15));
  control->setImage(gfx::Image::blank({10, 8}), gfx::Image::blank({10, 8}), "A");
  control->setImage(gfx::Image::blank({20, 8}), gfx::Image::blank({20, 8}), "B");
  control->setPattern("ABC");
  EXPECT_EQ(control->numberOfPages(), 3);
  control->setPage(1);
  const auto& dots = control->pageViews();
  ASSERT_EQ(dots.size(), 3u);
  // The last image registered is 20 wide: x0 = (110 - 10 - 3 * 20) / 2.
  EXPECT_EQ(dots[0]->frame(), gfx::Rect(20, 3.5, 10, 8));
  // Each dot starts 5 after the end of the one before: 20 + 10 + 5 = 35, then 35 + 20 + 5 = 60.
  EXPECT_EQ(dots[1]->frame(), gfx::Rect(35, 3.5, 20, 8));
  EXPECT_TRUE(dots[1]->isHighlighted());
  EXPECT_EQ(dots[2]->image(), nullptr) << "a character without images gives an empty dot";
  EXPECT_EQ(dots[2]->frame().origin.x, 60);

  control->removeAllObjects();
  EXPECT_TRUE(control->pageViews().empty());
  EXPECT_EQ(control->numberOfPages(), 0);
  EXPECT_EQ(control->page(), 0);
}

}  // namespace
