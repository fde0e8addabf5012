/*
 * Drives table views and scroll views and compares what they ask of, and report to, their data
 * source and delegate. For tables, one recording object plays both roles and its items change
 * along with the table, so cell reuse, selection, deletion and reordering are checked from both
 * ends. For scroll views, a delegate notes the order of the drag and deceleration callbacks, and
 * the tests check where the offset comes to rest. Movement that takes time ends only after the
 * clock has been run, by the injector's drag helper or by an explicit settle.
 */
#include "platform/sys/main_loop.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "ui_fixture.h"

using gfx::Rect;
using namespace ui;

namespace {

class TableTest : public qzrtest::UiTest {};

class Source : public TableViewDataSource, public TableViewDelegate {
public:
  // Only section 0 is backed by the items; any further section has three fixed rows.
  long numberOfRowsInSection(TableView&, long section) override {
    rowQueries.push_back(section);
    return section == 0 ? static_cast<long>(items.size()) : 3;
  }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath p) override {
    asked.push_back(p);
    auto cell = t.dequeueReusableCellWithIdentifier("qzrTablelistCell");
    // A new cell carries the same identifier it was looked up by; without it, the cell could not
    // be found again for reuse.
    if (cell) ++reused; else cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "qzrTablelistCell");
    // Set for new and reused cells alike, so a reused one does not go on showing its former row.
    cell->textLabel()->setText(p.section == 0 ? items[static_cast<std::size_t>(p.row)] : "x");
    return cell;
  }
  std::optional<long> numberOfSectionsInTableView(TableView&) override { return sections; }
  bool implementsCommitEditingStyle() const override { return commits; }
  void commitEditingStyle(TableView& t, TableViewCellEditingStyle, IndexPath p) override {
    // The item goes before the table is told, so that the row count it reads from this source
    // already agrees with the deletion.
    items.erase(items.begin() + p.row);
    t.deleteRowsAtIndexPaths({p}, TableViewRowAnimation::Fade);
  }
  bool implementsMoveRow() const override { return true; }
  void moveRowAtIndexPath(TableView&, IndexPath from, IndexPath to) override {
    // A copy, because the erase destroys the element. The target row counts positions after the
    // removal: moving 0 to 2 in A B C D leaves B C D and then gives B C A D.
    auto v = items[static_cast<std::size_t>(from.row)];
    items.erase(items.begin() + from.row);
    items.insert(items.begin() + to.row, v);
  }
  // The outer optional says whether the delegate answers at all, the inner one which row to
  // select. An engaged outer with an empty inner is a veto; nullopt leaves the table to its
  // default.
  std::optional<std::optional<IndexPath>> willSelectRowAtIndexPath(TableView&, IndexPath p) override {
    if (p.row == 1) return std::optional<IndexPath>();  // row 1 cannot be selected
    return std::nullopt;
  }
  void didSelectRowAtIndexPath(TableView&, IndexPath p) override { selected.push_back(p); }
  void didDeselectRowAtIndexPath(TableView&, IndexPath p) override { deselected.push_back(p); }

  std::vector<std::string> items{"A", "B", "C", "D"};
  long sections = 1;
  bool commits = true;
  std::vector<long> rowQueries;
  std::vector<IndexPath> asked;
  std::vector<IndexPath> selected;
  std::vector<IndexPath> deselected;
  int reused = 0;
};

// Uses the same object as data source and delegate. No cells are loaded here: the caller reloads
// the table or lays out its window.
std::shared_ptr<TableView> makeTable(const std::shared_ptr<Source>& s, Rect frame = Rect(0, 0, 320, 220)) {
  auto t = std::make_shared<TableView>(frame);
  t->setDataSource(s);
  t->setDelegate(s);
  return t;
}

TEST_F(TableTest, AskedOnlyForTheRowsInViewAndReusesCellsWhenScrolling) {
  auto s = std::make_shared<Source>();
  s->items.clear();
  for (int i = 0; i < 30; ++i) s->items.push_back(std::to_string(i));
  auto t = makeTable(s);  // 220 high, rows of 44: rows 0-4 in view
  t->reloadData();
  EXPECT_EQ(s->asked.size(), 5u);
  EXPECT_EQ(t->visibleCells().size(), 5u);
  EXPECT_DOUBLE_EQ(t->contentSize().height, 30 * 44);
  s->asked.clear();
  // Jumps to rows 10-14, none of which was in view. The five cells of rows 0-4 go to the queue and
  // straight out again, so it ends empty.
  t->setContentOffset({0, 44 * 10});
  EXPECT_EQ(s->asked.front(), (IndexPath{0, 10}));
  EXPECT_EQ(s->asked.size(), 5u);
  EXPECT_EQ(s->reused, 5) << "cells leaving the view are handed out again";
  EXPECT_EQ(t->reuseQueueSize("qzrTablelistCell"), 0u);
  // Centring row 29 would need an offset of 29 * 44 + 22 - 110 = 1188, but the content ends at
  // 1320 and the view is 220 high, so it stops at 1100.
  t->scrollToRowAtIndexPath({0, 29}, TableViewScrollPosition::Middle, false);
  EXPECT_DOUBLE_EQ(t->contentOffset().y, 30 * 44 - 220) << "held to the end of the content";
  ASSERT_NE(t->cellForRowAtIndexPath({0, 29}), nullptr);
  EXPECT_EQ(t->cellForRowAtIndexPath({0, 29})->textLabel()->text(), "29");
}

TEST_F(TableTest, LeftOutOperationsGetThePlatformDefaults) {
  // Provides just the row count and the cells. One section, rows of 44 points and selection on tap
  // must therefore come from the table itself, which has no delegate here.
  class Minimal : public TableViewDataSource {
  public:
    long numberOfRowsInSection(TableView&, long) override { return 2; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath) override {
      return std::make_shared<TableViewCell>();
    }
  };
  auto m = std::make_shared<Minimal>();
  auto t = std::make_shared<TableView>(Rect(0, 0, 320, 400));
  t->setDataSource(m);
  t->reloadData();
  EXPECT_EQ(t->numberOfSections(), 1);
  EXPECT_EQ(t->rectForRowAtIndexPath({0, 1}), Rect(0, 44, 320, 44));
  EXPECT_FALSE(t->commitDelete({0, 0})) << "no commit operation: nothing to delete";
  t->tapRow({0, 1});
  EXPECT_EQ(t->indexPathForSelectedRow(), (IndexPath{0, 1}));
}

TEST_F(TableTest, SelectionAsksWillSelectAndDeselectsThePreviousRow) {
  auto s = std::make_shared<Source>();
  // The taps are sent to points on the screen, so the table has to be in a laid-out key window to
  // receive them.
  auto w = makeKeyWindow();
  auto t = makeTable(s);
  w->addSubview(t);
  w->layoutNow();
  EventInjector::tapPoint({100, 22});       // row 0
  // The vetoed row must show up in neither list, and row 0 is deselected only once, even though
  // three taps were made.
  EventInjector::tapPoint({100, 44 + 22});  // row 1: vetoed
  EventInjector::tapPoint({100, 88 + 22});  // row 2
  EXPECT_EQ(s->selected, (std::vector<IndexPath>{{0, 0}, {0, 2}}));
  EXPECT_EQ(s->deselected, (std::vector<IndexPath>{{0, 0}}));
  EXPECT_TRUE(t->cellForRowAtIndexPath({0, 2})->isSelected());
  EXPECT_FALSE(t->cellForRowAtIndexPath({0, 0})->isSelected());
}

TEST_F(TableTest, DeleteCommitsThroughTheDataSourceAndMovesReorder) {
  auto s = std::make_shared<Source>();
  auto t = makeTable(s);
  t->reloadData();
  t->setEditing(true);
  EXPECT_TRUE(t->cellForRowAtIndexPath({0, 0})->isEditing());
  // Runs through commitEditingStyle above, which erases "B" and then calls back into the table to
  // delete the row.
  ASSERT_TRUE(t->commitDelete({0, 1}));
  EXPECT_EQ(s->items, (std::vector<std::string>{"A", "C", "D"}));
  EXPECT_EQ(t->numberOfRowsInSection(0), 3);
  EXPECT_EQ(t->cellForRowAtIndexPath({0, 1})->textLabel()->text(), "C");
  s->items = {"A", "B", "C", "D"};
  // The items were replaced without the table knowing, so it has to count its rows again before
  // the move.
  t->reloadData();
  t->moveRowAtIndexPath({0, 0}, {0, 2});
  EXPECT_EQ(s->items, (std::vector<std::string>{"B", "C", "A", "D"}));
}

TEST_F(TableTest, SectionsHeadersAndRowGeometry) {
  // Answers for section 1 only; nullopt for section 0 gives it no header and the default row
  // height of 44.
  class Titled : public Source {
  public:
    std::optional<std::string> titleForHeaderInSection(TableView&, long s) override {
      return s == 1 ? std::optional<std::string>("持仓") : std::nullopt;
    }
    std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath p) override {
      return p.section == 1 ? std::optional<double>(30) : std::nullopt;
    }
  };
  auto s = std::make_shared<Titled>();
  s->sections = 2;
  auto t = makeTable(s, Rect(0, 0, 320, 600));
  t->reloadData();
  EXPECT_EQ(t->rectForHeaderInSection(0).size.height, 0);
  EXPECT_EQ(t->rectForHeaderInSection(1), Rect(0, 4 * 44, 320, 22));
  // Section 0 takes 176 points, the header 22 and two rows of 30 another 60, so the last row
  // starts at 258.
  EXPECT_EQ(t->rectForRowAtIndexPath({1, 2}), Rect(0, 4 * 44 + 22 + 60, 320, 30));
  // The point lies 31 points below the header. Row 0 covers the first 30, so it falls in row 1.
  EXPECT_EQ(t->indexPathForRowAtPoint({5, 4 * 44 + 22 + 31}), (IndexPath{1, 1}));
  ASSERT_NE(t->headerViewForSection(1), nullptr);
}

class ScrollTest : public qzrtest::UiTest {};

class ScrollLog : public ScrollViewDelegate {
public:
  void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("willBeginDragging"); }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
    calls.push_back(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
  }
  void scrollViewWillBeginDecelerating(ScrollView&) override { calls.push_back("willBeginDecelerating"); }
  void scrollViewDidEndDecelerating(ScrollView& s) override {
    calls.push_back("didEndDecelerating");
    restX = s.contentOffset().x;
  }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { calls.push_back("didEndScrollingAnimation"); }
  // Counted apart from the named calls, since the number of scroll steps would otherwise break the
  // exact comparisons of their order.
  void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
  std::vector<std::string> calls;
  int scrolls = 0;
  // Starts at -1, which no page offset equals, so a deceleration that never ended cannot pass for
  // rest on a page.
  double restX = -1;
};

// A content size set again as it is asks for no layout: a view that sets it while it draws
// leaves the screen at rest. A new size still lays the view out.
TEST_F(ScrollTest, OnlyANewContentSizeAsksForALayout) {
  auto w = makeKeyWindow();
  auto scroll = std::make_shared<ScrollView>(gfx::Rect(0, 0, 200, 100));
  w->addSubview(scroll);
  scroll->setContentSize({200, 300});
  // Adding the view and giving it its first size may leave work queued; it is run off so that the
  // counts below start from zero.
  sys::MainLoop::shared().drain();
  ASSERT_EQ(sys::MainLoop::shared().pendingCount(), 0u);
  scroll->setContentSize({200, 300});
  EXPECT_EQ(sys::MainLoop::shared().pendingCount(), 0u) << "a layout for the same size";
  scroll->setContentSize({200, 400});
  EXPECT_EQ(sys::MainLoop::shared().pendingCount(), 1u) << "the layout a new size needs";
  EXPECT_EQ(scroll->contentSize(), gfx::Size(200, 400));
}

TEST_F(ScrollTest, PagingSettlesOnAPageWithTheDragCallbacksInOrder) {
  auto w = makeKeyWindow();
  auto sv = std::make_shared<ScrollView>(Rect(0, 100, 320, 200));
  sv->setContentSize({320 * 4, 200});
  sv->setPagingEnabled(true);
  auto log = std::make_shared<ScrollLog>();
  sv->setDelegate(log);
  w->addSubview(sv);
  // 400 is 80 points from page 1 and 240 from page 2 at 640. The helper carries the drag through
  // to rest, so no settle follows.
  EventInjector::dragScrollView(*sv, {400, 0});  // 400 is nearer page 1 (320) than page 2
  EXPECT_EQ(log->calls, (std::vector<std::string>{"willBeginDragging", "didEndDragging(decelerate)",
                                                  "willBeginDecelerating", "didEndDecelerating"}));
  EXPECT_EQ(log->restX, 320);
  EXPECT_GT(log->scrolls, 0);
}

TEST_F(ScrollTest, AFingerSwipeDragsThroughThePanRecogniser) {
  auto w = makeKeyWindow();
  auto sv = std::make_shared<ScrollView>(Rect(0, 100, 320, 200));
  sv->setContentSize({320 * 4, 200});
  sv->setPagingEnabled(true);
  auto log = std::make_shared<ScrollLog>();
  sv->setDelegate(log);
  w->addSubview(sv);
  // A quick flick to the left of 100 points moves one page on.
  EventInjector::swipe({250, 200}, {150, 200}, 5, 0.1);
  EventInjector::settle();
  EXPECT_EQ(sv->contentOffset().x, 320);
  EXPECT_EQ(log->calls.back(), "didEndDecelerating");
}

TEST_F(ScrollTest, ReleasingWhereItStandsDoesNotDecelerateAndBouncesOffIsHeldToEdges) {
  auto sv = std::make_shared<ScrollView>(Rect(0, 0, 320, 200));
  sv->setContentSize({320, 1198});
  auto log = std::make_shared<ScrollLog>();
  sv->setDelegate(log);
  sv->setBounces(false);
  // Positive is the finger moving down, which would take the offset below 0. With bounces off it
  // never leaves the edge, so the release has nothing to decelerate.
  sv->drag({0, 300});  // pulling down at the top: held at 0
  EXPECT_EQ(sv->contentOffset().y, 0);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"willBeginDragging", "didEndDragging"}));
  // The offset reads as the target at once even though the change is animated; only the end
  // callback waits for the clock.
  sv->setContentOffset({0, 500}, true);
  EXPECT_EQ(sv->contentOffset().y, 500);
  EventInjector::settle();
  EXPECT_EQ(log->calls.back(), "didEndScrollingAnimation");
  EXPECT_EQ(sv->maximumOffset().y, 998);
}

// A drag scrolls as far as the content and its insets reach: content no taller than the view
// scrolls by the inset at its foot, and does not scroll without one.
TEST_F(ScrollTest, ADragReachesTheInsetAtTheFootOfContentNoTallerThanTheView) {
  struct Case {
    double contentHeight;
    double bottomInset;
    double rest;  // the offset a drag to the end comes to rest at
  };
  // The rest offset is content height plus inset less the view's 200, and not below 0: 150 + 80 -
  // 200 = 30, 200 + 0 - 200 = 0, 500 + 80 - 200 = 380.
  for (const Case& c : {Case{200, 80, 80}, Case{150, 80, 30}, Case{200, 0, 0}, Case{500, 80, 380}}) {
    SCOPED_TRACE(testing::Message() << c.contentHeight << " + " << c.bottomInset);
    auto sv = std::make_shared<ScrollView>(Rect(0, 0, 320, 200));
    sv->setContentSize({320, c.contentHeight});
    sv->setContentInset({0, 0, c.bottomInset, 0});
    // 1000 is more than any of the cases can scroll, so the view always comes to rest at its
    // limit. Here a positive amount scrolls towards the foot, unlike the finger movement given to
    // drag().
    EventInjector::dragScrollView(*sv, {0, 1000});
    EXPECT_EQ(sv->contentOffset().y, c.rest);
  }
}

}  // namespace
