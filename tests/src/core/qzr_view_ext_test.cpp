/*
 * Checks helpers that keep an index and a name on a view, measure its position inside an ancestor,
 * and show message boxes, alerts and action sheets whose answer comes back through a block. The
 * tests run on CoreUiTest, which supplies the key window, and they answer by injected taps and
 * presses instead of calling handlers. The plain shortcuts give a QZRUIMessageBox on the phone
 * profile and a ui::AlertView on the tablet profile. The completion forms borrow the delegate for
 * one showing, so it is compared before and after the click.
 */
#include "core/qzr_view_ext.h"

#include <gtest/gtest.h>

#include "core/qzr_alert_block.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/scroll_view.h"
#include "ui_core_fixture.h"

namespace {

using gfx::Rect;

class ViewExtTest : public qzrtest::CoreUiTest {};

TEST_F(ViewExtTest, IndexAndNameKeptOnTheView) {
  auto v = std::make_shared<ui::View>();
  auto other = std::make_shared<ui::View>();
  EXPECT_EQ(getQzrIndex(*v), 0);
  EXPECT_FALSE(getQzrName(*v));
  setQzrIndex(*v, -17);
  setQzrName(*v, "名称");
  EXPECT_EQ(getQzrIndex(*v), -17);
  EXPECT_EQ(getQzrName(*v), "名称");
  EXPECT_EQ(getQzrIndex(*other), 0);
  // A view made where a released one lived does not inherit its values.
  const ui::View* address = v.get();
  // Drops the test's only reference, so the allocator may reuse the address for the next view. The
  // saved pointer is only compared afterwards, never dereferenced.
  v.reset();
  auto reborn = std::make_shared<ui::View>();
  // Reuse of the address is up to the allocator, so the inherited values can be checked only in
  // runs where it happens.
  if (reborn.get() == address) {
    EXPECT_EQ(getQzrIndex(*reborn), 0);
    EXPECT_FALSE(getQzrName(*reborn));
  }
}

TEST_F(ViewExtTest, PositionInAnAncestorAcrossScrolling) {
  // Each frame is relative to its superview, and the x and y origins differ at every level, so a
  // swapped axis or a skipped level changes the sum.
  auto root = std::make_shared<ui::View>(Rect(5, 7, 300, 500));
  auto scroll = std::make_shared<ui::ScrollView>(Rect(10, 20, 200, 200));
  scroll->setContentSize({200, 1000});
  auto inner = std::make_shared<ui::View>(Rect(3, 300, 50, 50));
  auto leaf = std::make_shared<ui::View>(Rect(1, 2, 10, 10));
  root->addSubview(scroll);
  scroll->addSubview(inner);
  inner->addSubview(leaf);

  // Measured against itself a view is at 0: its own origin of 2 is not added.
  EXPECT_EQ(getqzrwindowy(*leaf, leaf.get()), 0);
  // The sum stops below the named ancestor: 2 + 300 + 20 = 322, without root's own 7.
  EXPECT_EQ(getqzrwindowy(*leaf, root.get()), 2 + 300 + 20);
  EXPECT_EQ(getqzrwindowx(*leaf, root.get()), 1 + 3 + 10);
  scroll->setContentOffset({0, 100});
  // The content offset of a scroll view on the way is subtracted: 322 - 100 = 222.
  EXPECT_EQ(getqzrwindowy(*leaf, root.get()), 2 + 300 + 20 - 100);
  // An ancestor not on the chain: sums up to the top, root's own frame included.
  auto stranger = std::make_shared<ui::View>();
  EXPECT_EQ(getqzrwindowx(*leaf, stranger.get()), 1 + 3 + 10 + 5);
  // A null ancestor also means summing to the top, which for root alone is its own y of 7.
  EXPECT_EQ(getqzrwindowy(*root, nullptr), 7);
}

TEST_F(ViewExtTest, ViewMessageBoxDefaults) {
  auto v = std::make_shared<ui::View>();
  // An empty text makes no box at all, so callers must be ready for a null result.
  EXPECT_EQ(showMessageBox(*v, "", 1, 3), nullptr);
  EXPECT_TRUE(QZRUIMessageBox::openBoxes().empty());

  auto box = showMessageBox(*v, "内容", 0, 12);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->m_nType(), 1) << "type 0 is shown as type 1";
  EXPECT_EQ(box->tag(), 12);
  EXPECT_EQ(box->m_nsTitle(), "系统提示");
  EXPECT_EQ(box->m_nsOK(), "确定");
  EXPECT_EQ(box->m_nsCancel(), "取消");
  // The box goes into the key window, although v itself was never added to any window.
  EXPECT_EQ(box->superview(), window.get());
  EXPECT_EQ(box->backgroundColor(), gfx::Color::clear()) << "animated by default";
  box->hide();

  // The empty cancel text falls back to its default while the given title and OK text are kept.
  // The last argument turns the animation off, so the dimmed background is there at once instead
  // of starting clear.
  auto custom = showMessageBox(*v, "内容", 3, 5, {}, "标题", "是", "", false);
  EXPECT_EQ(custom->m_nsTitle(), "标题");
  EXPECT_EQ(custom->m_nsOK(), "是");
  EXPECT_EQ(custom->m_nsCancel(), "取消");
  EXPECT_EQ(custom->backgroundColor(), gfx::Color::grey(0, 0.7));
}

TEST_F(ViewExtTest, PlainShortcutsOnAPhone) {
  EXPECT_EQ(qzrShowMessage(""), nullptr);
  EXPECT_TRUE(QZRUIMessageBox::openBoxes().empty());

  // The shortcut's result can be a box or an alert, so the cast is what shows which one the phone
  // profile produced.
  auto shown = std::dynamic_pointer_cast<QZRUIMessageBox>(qzrShowMessage("注意"));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->m_nType(), 1);
  EXPECT_EQ(shown->m_nsTitle(), "系统提示");
  EXPECT_FALSE(shown->bHasClose());
  shown->hide();

  std::vector<int64_t> answers;
  // The button list holds a single title: it becomes the OK text, and cancel keeps its default.
  auto ex = std::dynamic_pointer_cast<QZRUIMessageBox>(qzrShowMessageBoxEx(
      "确认?", "", {"同意"}, 3, {}, true, [&](int64_t i) { answers.push_back(i); }, false));
  ASSERT_NE(ex, nullptr);
  EXPECT_EQ(ex->m_nsOK(), "同意");
  EXPECT_EQ(ex->m_nsCancel(), "取消");
  EXPECT_TRUE(ex->bHasClose());
  // Cancel answers 1, the same index that the second button of a tablet alert reports.
  ASSERT_TRUE(ui::EventInjector::tapView(*ex->ButtonCancel()));
  EXPECT_EQ(answers, std::vector<int64_t>{1});

  auto zero = std::dynamic_pointer_cast<QZRUIMessageBox>(qzrShowMessageWithBlock("m", "t", {}, 0, {}));
  EXPECT_EQ(zero->m_nType(), 0) << "only the view forms turn 0 into 1";
}

TEST_F(ViewExtTest, PlainShortcutsOnATabletShowAlertsWithTheCompletion) {
  // The profile must be switched before anything is shown, because the shortcuts choose between
  // box and alert by it.
  useIdiom(ui::Idiom::Pad);
  // Both button titles are passed for every type, but only type 3 shows the second; the others
  // keep just the first.
  struct Case {
    int32_t type;
    long buttons;
  } cases[] = {{3, 2}, {1, 1}, {2, 1}, {0, 1}};
  for (const auto& c : cases) {
    std::vector<int64_t> answers;
    auto alert = std::dynamic_pointer_cast<ui::AlertView>(
        qzrShowMessageWithBlock("平板", "", {"好", "不好"}, c.type, [&](int64_t i) { answers.push_back(i); }));
    ASSERT_NE(alert, nullptr) << c.type;
    EXPECT_EQ(alert->numberOfButtons(), c.buttons) << c.type;
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "好");
    EXPECT_EQ(alert->title(), "系统提示");
    // Presses the last button, so type 3 answers 1 and the one-button types answer 0.
    ASSERT_TRUE(ui::EventInjector::pressAlertButton(c.buttons - 1));
    EXPECT_EQ(answers, std::vector<int64_t>{c.buttons - 1});
    EXPECT_EQ(alert->delegate(), nullptr) << "made without a delegate, none after the click";
  }
  EXPECT_TRUE(QZRUIMessageBox::openBoxes().empty());
}

// Stands in for the caller's own delegate, for alerts and sheets alike; the overloads are told
// apart by their first parameter. Its lists stay empty as long as a block takes the click.
struct AlertRecorder : ui::AlertViewDelegate, ui::ActionSheetDelegate {
  std::vector<long> alertClicks, sheetClicks;
  void clickedButtonAtIndex(ui::AlertView&, long i) override { alertClicks.push_back(i); }
  void clickedButtonAtIndex(ui::ActionSheet&, long i) override { sheetClicks.push_back(i); }
};

TEST_F(ViewExtTest, CompletionBlocksTakeOverTheDelegateUntilTheFirstClick) {
  auto previous = std::make_shared<AlertRecorder>();
  // The alert is given the delegate as a weak pointer, so previous has to stay alive in the test
  // for the later comparisons to mean anything.
  auto alert = std::make_shared<ui::AlertView>("t", "m", std::weak_ptr<ui::AlertViewDelegate>(previous), "OK",
                                               std::vector<std::string>{"Other"});
  std::vector<int64_t> blockCalls;
  qzrshowWithCompletionHandler(*alert, [&](int64_t i) { blockCalls.push_back(i); });
  EXPECT_TRUE(alert->isVisible());
  // While the block waits for its click, something else sits in the delegate's place.
  EXPECT_NE(alert->delegate(), previous);
  ASSERT_TRUE(ui::EventInjector::pressAlertButton(1));
  EXPECT_EQ(blockCalls, std::vector<int64_t>{1});
  EXPECT_TRUE(previous->alertClicks.empty());
  // The first click hands the original delegate back, so the alert can be used normally
  // afterwards.
  EXPECT_EQ(alert->delegate(), previous);

  // Shown again with a block: the block answers again and the delegate comes back again.
  qzrshowWithCompletionHandler(*alert, [&](int64_t i) { blockCalls.push_back(10 + i); });
  ASSERT_TRUE(ui::EventInjector::pressAlertButton(0));
  // The second block adds 10 to the index, so button 0 is recorded as 10 and cannot be mistaken
  // for a call of the first block.
  EXPECT_EQ(blockCalls, (std::vector<int64_t>{1, 10}));
  EXPECT_EQ(alert->delegate(), previous);

  // Without a block the alert still shows and the delegate is left alone.
  auto plain = std::make_shared<ui::AlertView>("t", "m", std::weak_ptr<ui::AlertViewDelegate>(previous), "OK");
  qzrshowWithCompletionHandler(*plain, {});
  EXPECT_TRUE(plain->isVisible());
  EXPECT_EQ(plain->delegate(), previous);
  ASSERT_TRUE(ui::EventInjector::pressAlertButton(0));
  // Exactly one click is recorded, the one on the plain alert; the two answered by blocks never
  // got here.
  EXPECT_EQ(previous->alertClicks, std::vector<long>{0});
}

TEST_F(ViewExtTest, ActionSheetBlocks) {
  auto previous = std::make_shared<AlertRecorder>();
  auto toolbar = std::make_shared<ui::Toolbar>(Rect(0, 524, 320, 44));
  window->addSubview(toolbar);
  using Show = std::function<void(ui::ActionSheet&, QzrAlertBlock)>;
  // The ways of showing a sheet are wrapped in one signature, so the loop can hold all of them to
  // the same rules.
  const std::vector<std::pair<const char*, Show>> shows = {
      {"in view", [&](ui::ActionSheet& s, QzrAlertBlock b) { qzrshowInView(s, window.get(), std::move(b)); }},
      {"toolbar", [&](ui::ActionSheet& s, QzrAlertBlock b) { qzrshowFromToolbar(s, toolbar.get(), std::move(b)); }},
      {"tab bar", [&](ui::ActionSheet& s, QzrAlertBlock b) { qzrshowFromTabBar(s, toolbar.get(), std::move(b)); }},
      {"rect", [&](ui::ActionSheet& s, QzrAlertBlock b) {
         qzrshowFromRect(s, Rect(10, 10, 20, 20), window.get(), true, std::move(b));
       }},
  };
  for (const auto& [name, showIt] : shows) {
    // Each way gets a new sheet, so a delegate restored by one showing cannot hide a failure in
    // the next.
    auto sheet = std::make_shared<ui::ActionSheet>("选择", std::weak_ptr<ui::ActionSheetDelegate>(previous),
                                                   "取消", std::nullopt, std::vector<std::string>{"甲", "乙"});
    std::vector<int64_t> answers;
    showIt(*sheet, [&](int64_t i) { answers.push_back(i); });
    ASSERT_TRUE(sheet->isVisible()) << name;
    ASSERT_TRUE(ui::EventInjector::pressAlertButton(1)) << name;
    EXPECT_EQ(answers, std::vector<int64_t>{1}) << name;
    EXPECT_EQ(sheet->delegate(), previous) << name;
  }
  // The recorder is shared by all the sheets, so one check after the loop covers every way of
  // showing.
  EXPECT_TRUE(previous->sheetClicks.empty());
}

}  // namespace
