/*
 * Drives the check box, the button view and the combo box picker by calling their handlers
 * directly, then checks their state and what reaches their delegates. Small listener structs
 * record each report so that its count, order and contents can be compared. Layout checks rely on
 * the fixture's fixed font metrics, and picture checks on images put into the shared store under a
 * name. The combo box works through queued and timed steps, so its test has to settle the main
 * loop before looking at the sheet and again after pressing a button.
 */
#include "controls/qzr_outline_controls.h"

#include <gtest/gtest.h>

#include "platform/gfx/font_metrics.h"
#include "platform/gfx/image.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "support/home_fixture.h"

namespace {

class OutlineControlsTest : public qzrtest::HomeTest {
protected:
  // The image store is shared by the whole process, so pictures added by one test must be cleared
  // before the next.
  void TearDown() override {
    gfx::ImageStore::shared().reset();
    HomeTest::TearDown();
  }
  // The first drain runs what is already queued, which may set timers; advancing the clock by 0.2
  // seconds makes short ones due, and the second drain runs them.
  void settle() {
    sys::MainLoop::shared().drain();
    sys::Clock::advance(0.2);
    sys::MainLoop::shared().drain();
  }
  // Replaces the font metrics for the fixture's lifetime, so expected text widths don't depend on
  // installed fonts.
  gfx::ScopedFontMetrics metrics_{std::make_shared<gfx::FixedMetrics>()};
};

struct BoxListener : QZRUICheckBoxDelegate {
  std::vector<bool> values;
  void QZRUICheckBoxClicked(QZRUICheckBox*, bool checked) override { values.push_back(checked); }
};

TEST_F(OutlineControlsTest, CheckBoxTapsInvertAndReport) {
  auto listener = std::make_shared<BoxListener>();
  auto box = QZRUICheckBox::create({0, 0, 40, 20}, "", "");
  box->setM_pDelegate(listener);
  // Starting unchecked, three taps report true, false, true, each value being the state after the
  // tap.
  box->checkboxButton();
  box->checkboxButton();
  box->checkboxButton();
  EXPECT_EQ(listener->values, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(box->m_bChecked());
  EXPECT_TRUE(box->m_pButton()->isSelected());
  // The inner button follows the box's size but sits at the origin, as its frame is in the box's
  // own coordinates.
  box->setFrame({5, 5, 100, 30});
  EXPECT_EQ(box->m_pButton()->frame(), gfx::Rect(0, 0, 100, 30));

  // Title mode: the checked title shows only after setSelected with YES.
  auto titled = QZRUICheckBox::create({0, 0, 80, 20}, "同意", "已同意");
  titled->checkboxButton();
  EXPECT_EQ(titled->m_pButton()->currentTitle(), "同意");
  titled->setSelected(true);
  EXPECT_EQ(titled->m_pButton()->currentTitle(), "已同意");
}

struct ButtonListener : QZRUIButtonViewDelegate {
  int taps = 0;
  void OnButton(QZRUIButtonView*) override { ++taps; }
};

TEST_F(OutlineControlsTest, ButtonViewCentresItsGroupAndIgnoresEmptyFrames) {
  auto view = QZRUIButtonView::CreateButtonViewWithFrame(gfx::Rect::zero(), "", "", "确定");
  EXPECT_EQ(view->m_pButton(), nullptr);  // nothing until a real frame
  EXPECT_FALSE(view->titleForState(ui::ControlStateNormal));
  // The first frame with a real size builds the inner button. The group is then centred across it:
  // (100 - 30) / 2 = 35.
  view->setFrame({0, 0, 100, 32});
  ASSERT_NE(view->m_pButton(), nullptr);
  auto* group = view->m_pButton()->viewWithTag(QZRUIButtonView::kGroupTag);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->frame(), gfx::Rect(35, 0, 30, 32));  // two wide characters at 15 points
  EXPECT_EQ(view->titleForState(ui::ControlStateNormal), "确定");
  // An empty frame is ignored altogether, so the view keeps its previous one.
  view->setFrame(gfx::Rect::zero());
  EXPECT_EQ(view->frame(), gfx::Rect(0, 0, 100, 32));

  gfx::ImageStore::shared().add("QZRIcon.png", gfx::Image::blank({20, 10}));
  auto both = QZRUIButtonView::CreateButtonViewWithFrame({0, 0, 100, 40}, "", "QZRIcon.png", "OK");
  both->setM_nFontSize(0);
  both->setFrame({0, 0, 100, 40});
  auto* g = both->m_pButton()->viewWithTag(QZRUIButtonView::kGroupTag);
  // (100 - 35) / 2 is 32.5, and the left edge is rounded down to 32. The icon is centred
  // vertically in its own right: (40 - 10) / 2 = 15.
  EXPECT_EQ(g->frame(), gfx::Rect(32, 0, 35, 40));  // 20 of icon + 15 of title, centred
  EXPECT_EQ(g->viewWithTag(QZRUIButtonView::kIconTag)->frame(), gfx::Rect(0, 15, 20, 10));
  EXPECT_EQ(g->viewWithTag(QZRUIButtonView::kTitleTag)->frame().origin.x, 20);

  // With neither icon nor title the group fills the whole button.
  auto bare = QZRUIButtonView::CreateButtonViewWithFrame({0, 0, 90, 30}, "", "", "");
  EXPECT_EQ(bare->m_pButton()->viewWithTag(QZRUIButtonView::kGroupTag)->frame(), gfx::Rect(0, 0, 90, 30));

  auto listener = std::make_shared<ButtonListener>();
  bare->setM_pDelegate(listener);
  // Pressing only highlights; the delegate hears of the tap on release, which also clears the
  // highlight.
  bare->OnClickBtnDown();
  EXPECT_TRUE(bare->m_pButton()->isHighlighted());
  bare->OnClickBtn();
  EXPECT_FALSE(bare->m_pButton()->isHighlighted());
  EXPECT_EQ(listener->taps, 1);
}

TEST_F(OutlineControlsTest, ButtonViewBackgroundIsFixedWhenTheInnerButtonIsMade) {
  auto back = gfx::Image::blank({10, 30});
  gfx::ImageStore::shared().add("QZRBack.png", back);
  auto view = QZRUIButtonView::CreateButtonViewWithFrame({0, 0, 60, 30}, "QZRBack.png", "", "");
  EXPECT_EQ(view->m_pButton()->backgroundImageForState(ui::ControlStateNormal), back);
  // A new picture name does not reach a button that already exists, even when the frame changes.
  // Only setBackgroundImage replaces the picture, and the image given for the selected state also
  // shows in the normal one.
  view->setM_nsImgBack("QZROther.png");
  view->setFrame({0, 0, 70, 30});
  EXPECT_EQ(view->m_pButton()->backgroundImageForState(ui::ControlStateNormal), back);
  auto other = gfx::Image::blank({5, 5});
  view->setBackgroundImage(other, ui::ControlStateSelected);
  EXPECT_EQ(view->m_pButton()->backgroundImageForState(ui::ControlStateNormal), other);
}

// Keeps the id given to SetCombox along with the row and its text, so a report can be matched in
// full.
struct ChoiceListener : QZRMyComboxSelect {
  std::vector<std::tuple<std::uint32_t, std::int64_t, std::string>> choices;
  void OnComboxSel(std::uint32_t id, std::int64_t sel, const std::string& text) override {
    choices.emplace_back(id, sel, text);
  }
};

TEST_F(OutlineControlsTest, ComboxReportsTheChosenRow) {
  struct Case {
    std::vector<std::string> rows;
    // Clamped to the rows when out of range: with three rows, 7 selects index 2 and -3 selects
    // index 0.
    std::int32_t nDefault;
    long pick;      // -1: leave the picker alone
    // Button 4 confirms the current row, 5 cancels, and 0 stands for the blank rows.
    long button;
    std::int64_t reportedIndex;  // -1: no report
    std::string reportedText;
  };
  const Case cases[] = {
      {{"A", "B", "C"}, 1, -1, 4, 1, "B"},
      {{"A", "B", "C"}, 1, 2, 4, 2, "C"},
      {{"A", "B", "C"}, 1, 2, 5, -1, ""},   // cancel
      {{"A", "B", "C"}, 1, 2, 0, -1, ""},   // a blank row only closes
      {{"A", "B", "C"}, 7, -1, 4, 2, "C"},  // a default past the rows is clamped to them
      {{"A", "B", "C"}, -3, -1, 4, 0, "A"},
      {{}, 0, -1, 4, -1, ""},                // no rows: nothing to report
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nDefault);
    auto listener = std::make_shared<ChoiceListener>();
    auto combox = QZRCMyComboxView::create({0, 0, 320, 568});
    combox->SetCombox(9, c.rows, c.nDefault);
    combox->setDelegate(listener);
    combox->setTitle("选择");
    // The view starts fully transparent, and the sheet is checked for visibility only once the
    // queued work has run.
    EXPECT_EQ(combox->alpha(), 0);
    settle();
    ASSERT_TRUE(combox->m_baseSheet()->isVisible());
    EXPECT_EQ(combox->m_baseSheet()->title(), "选择");
    EXPECT_EQ(combox->m_PickerView()->frame(), gfx::Rect(0, 35, 275, 215));
    // Without a pick the picker stays on the default row, which is what confirming then reports.
    if (c.pick >= 0) combox->m_PickerView()->pickRow(c.pick, 0);
    combox->m_baseSheet()->pressButton(c.button);
    // Needed before the negative checks too: a report still waiting in the queue would otherwise
    // be missed.
    settle();
    if (c.reportedIndex < 0) {
      EXPECT_TRUE(listener->choices.empty());
    } else {
      // Stops the test here if nothing was reported, since the next line reads the first element.
      ASSERT_EQ(listener->choices.size(), 1u);
      EXPECT_EQ(listener->choices[0], std::make_tuple(9u, c.reportedIndex, c.reportedText));
    }
  }
}

}  // namespace
