/*
 * Exercises a tabbed container that pairs each added view with a button in a bar and keeps one
 * view active. The tests add, select and close tabs, then compare button frames, the stored
 * positions and the order of delegate calls recorded by a listener. Further cases find a form by
 * its page id through hooks registered by class name, and build the container with a plain
 * background setting.
 */
#include "controls/qzr_tab_strip.h"

#include <gtest/gtest.h>

#include "core/qzr_systerm_config.h"
#include "core/qzr_view_ext.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "support/home_fixture.h"

namespace {

// Keeps both callbacks in one list, so tests can check their order as well as their number.
struct Listener : qzrTabViewDelegate {
  std::vector<std::string> events;
  void qzrTabView_didSwitchItem(qzrTabView*) override { events.push_back("switch"); }
  void qzrTabView_didCloseItem(qzrTabView*) override { events.push_back("close"); }
};

// A trade form view stand-in: registered as a kind of "qzrBaseTradeView" with a page id.
class TradeForm : public ui::View {
public:
  std::string className() const override { return "TestTradeForm"; }
  std::int64_t msgType = 0;
  int refreshes = 0;
};

// The metrics member is constructed before SetUp runs, so the tab view is created with fixed text
// sizes already in place.
class TabStripTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    tabs = qzrTabView::create({0, 0, 1024, 700});
    listener = std::make_shared<Listener>();
    // The delegate is attached before any tab is added, which gives meaning to the check that
    // adding sends no event.
    tabs->setQzrdelegate(listener);
  }
  std::shared_ptr<ui::View> add(const std::string& name) {
    auto view = ui::View::create<ui::View>();
    tabs->AddViewToTab(view, name);
    return view;
  }
  // Right edge of a tab's button, from which the next tab's place is worked out: a first tab 69
  // wide ends at 69, and the second starts 45 further on, at 114.
  double right(std::size_t item) const {
    gfx::Rect f = tabs->buttonViews()[item]->frame();
    return f.origin.x + f.size.width;
  }
  std::shared_ptr<qzrTabView> tabs;
  std::shared_ptr<Listener> listener;
  gfx::ScopedFontMetrics metrics_{std::make_shared<gfx::FixedMetrics>()};
};

TEST_F(TabStripTest, AddedTabsSitSideBySideAndTheLastIsActive) {
  add("行情");
  add("委托");
  auto third = add("");
  ASSERT_EQ(tabs->buttonViews().size(), 3u);
  EXPECT_EQ(tabs->buttonViews()[0]->frame(), gfx::Rect(0, 0, 24 + 45, 28));
  EXPECT_EQ(tabs->buttonViews()[1]->frame().origin.x, right(0) + 45);
  EXPECT_EQ(tabs->buttonViews()[2]->frame().origin.x, right(1) + 45);
  // An empty name is replaced by a made-up title, whose number here equals the tab's zero-based
  // position.
  EXPECT_EQ(getQzrName(*third), "标签2");
  EXPECT_EQ(tabs->nActiveBarIndex(), 2);
  EXPECT_EQ(tabs->GetActiveTabView(), third.get());
  EXPECT_EQ(tabs->tabbedView()->subviews().back().get(), third.get());
  // The scrollable width ends at the last tab's right edge, with no trailing gap of 45.
  EXPECT_EQ(tabs->tabbedBar()->contentSize().width, right(2));
  EXPECT_TRUE(listener->events.empty());  // adding tells nothing

  // Adding a view already held switches to it.
  tabs->AddViewToTab(tabs->tabViews()[0], "x");
  EXPECT_EQ(tabs->tabViews().size(), 3u);
  EXPECT_EQ(tabs->nActiveBarIndex(), 0);
  EXPECT_EQ(listener->events, (std::vector<std::string>{"switch"}));
  // Selecting the active tab changes nothing but still tells the delegate.
  auto* title = dynamic_cast<ui::Button*>(tabs->buttonViews()[0]->subviews()[1].get());
  // Within a tab's button view, subview 1 is the title button and subview 0 the close button.
  tabs->selectButtonAtIndex(title);
  EXPECT_EQ(listener->events.size(), 2u);
}

TEST_F(TabStripTest, ClosingTabsRenumbersAndKeepsANeighbourActive) {
  auto a = add("行情");
  auto b = add("委托");
  auto c = add("查询");
  // Closing a tab before the active one keeps the same view active, one position lower.
  tabs->RemoveViewAtIndex(0);
  EXPECT_EQ(tabs->GetActiveTabView(), c.get());
  // The third view was active at 2. With position 0 gone it moves to 1, and the index stored on
  // the view must follow.
  EXPECT_EQ(tabs->nActiveBarIndex(), 1);
  EXPECT_EQ(getQzrIndex(*c), 1);

  // The view comes back at the end, giving the order b, c, a, and becomes active, so b has to be
  // selected before the next step.
  tabs->AddViewToTab(a, "行情");
  tabs->selectButtonAtIndex(dynamic_cast<ui::Button*>(tabs->buttonViews()[0]->subviews()[1].get()));
  ASSERT_EQ(tabs->GetActiveTabView(), b.get());
  // Closing the active first tab shows the next view at position 0.
  auto* close = dynamic_cast<ui::Button*>(tabs->buttonViews()[0]->subviews()[0].get());
  // Drops the switch event caused by selecting b.
  listener->events.clear();
  tabs->closeButtonAtIndex(close);
  // The close is reported before the switch to the neighbour that takes over.
  EXPECT_EQ(listener->events, (std::vector<std::string>{"close", "switch"}));
  EXPECT_EQ(tabs->GetActiveTabView(), c.get());
  EXPECT_EQ(tabs->nActiveBarIndex(), 0);
  // The active tab is 29 high; an inactive one, as in the test above, is 28.
  EXPECT_EQ(tabs->buttonViews()[0]->frame(), gfx::Rect(0, 0, 24 + 45, 29));
  EXPECT_EQ(tabs->buttonViews()[1]->frame().origin.x, right(0) + 45);
  // The close button carries its tab's position too. View a moved from 2 to 1, so its button must
  // say 1.
  EXPECT_EQ(getQzrIndex(*tabs->buttonViews()[1]->subviews()[0]), 1);

  // Closing everything reports one close per tab and hides the shading.
  listener->events.clear();
  tabs->RemoveAllViews();
  // Two tabs remain, with c active. Closing c switches to a, which adds the middle event; closing
  // a leaves nothing to switch to.
  EXPECT_EQ(listener->events, (std::vector<std::string>{"close", "switch", "close"}));
  EXPECT_TRUE(tabs->tabViews().empty());
  EXPECT_TRUE(tabs->leftCanc()->isHidden());
  EXPECT_TRUE(tabs->rightCanc()->isHidden());
  tabs->RemoveViewAtIndex(0);  // nothing left: ignored
}

TEST_F(TabStripTest, TradeFormsAreFoundByPageId) {
  // The base class is registered only so that the form can name it as parent; its factory yields
  // no object. Registration and hooks come before the form is added, because adding it already
  // triggers a refresh.
  sys::ClassRegistry::shared().add("qzrBaseTradeView", [] { return std::shared_ptr<sys::Object>(); });
  sys::ClassRegistry::shared().add("TestTradeForm", [] { return std::make_shared<TradeForm>(); }, "qzrBaseTradeView");
  sys::Hooks::add<TradeForm>("TestTradeForm", "nMsgType", [](TradeForm& f) { return sys::Param(f.msgType); });
  sys::Hooks::add<TradeForm>("TestTradeForm", "OnRequestData", [](TradeForm& f) { ++f.refreshes; });
  auto form = ui::View::create<TradeForm>();
  form->msgType = 1200;
  tabs->AddViewToTab(form, "买入");
  EXPECT_EQ(form->refreshes, 1);
  add("行情");
  // An id that no tab has returns false and switches nothing, as the single event at the end
  // shows.
  EXPECT_FALSE(tabs->IsExistType(1300));
  // A match does more than answer: it activates the form's tab, refreshes the form a second time
  // and reports a switch.
  EXPECT_TRUE(tabs->IsExistType(1200));
  EXPECT_EQ(tabs->GetActiveTabView(), form.get());
  EXPECT_EQ(form->refreshes, 2);
  EXPECT_EQ(listener->events, (std::vector<std::string>{"switch"}));
}

TEST_F(TabStripTest, PlainBackgroundSetting) {
  // The setting is made before a new view is created, since the one from SetUp was built without
  // it.
  QZRCSystermConfig::getShareClass()->setBiPadPureBg(true);
  auto plain = qzrTabView::create({0, 0, 320, 200});
  EXPECT_EQ(plain->tabbedBar()->backgroundColor(), gfx::Color::rgb255(66, 66, 66));
  EXPECT_EQ(plain->tabbedBar()->frame(), gfx::Rect(0, 0, 320, 33));
  // The content area takes what the bar leaves: 200 - 33 = 167.
  EXPECT_EQ(plain->tabbedView()->frame(), gfx::Rect(0, 33, 320, 167));
}

}  // namespace
