/*
 * Checks that a radio group turns strings into equal-width buttons, keeps at most one of them
 * checked, and reports each press to its delegate.
 */
#include "controls/qzr_radio_group.h"

#include <gtest/gtest.h>

#include "controls/qzr_ui_check_button.h"
#include "platform/gfx/font_metrics.h"
#include "support/home_fixture.h"

namespace {

struct Choice : qzrGroupRadioVideDelegate {
  std::vector<std::pair<std::uint64_t, bool>> reports;
  void qzrGroupRadioView_selectAtIndex(qzrGroupRadioView*, std::uint64_t index, bool state) override {
    reports.emplace_back(index, state);
  }
};

class RadioGroupTest : public qzrtest::HomeTest {
protected:
  gfx::ScopedFontMetrics metrics_{std::make_shared<gfx::FixedMetrics>()};
};

TEST_F(RadioGroupTest, OneButtonAtATimeIsChecked) {
  // The empty string is dropped, so four strings give three items. Text after "|" names the image,
  // and "买入|" has none.
  auto group = qzrGroupRadioView::create({0, 0, 300, 40}, {"买入|", "", "卖出", "撤单|qzrIcon"}, nullptr);
  ASSERT_EQ(group->ayItems().size(), 3u);
  EXPECT_EQ(group->ayItems()[2].image, "qzrIcon");
  EXPECT_EQ(group->ayItems()[1].image, "");
  auto choice = std::make_shared<Choice>();
  group->setQzrDelegate(choice);
  group->layoutSubviews();
  qzrUICheckButton* buttons[3];
  for (int i = 0; i < 3; ++i) {
    buttons[i] = dynamic_cast<qzrUICheckButton*>(group->viewWithTag(qzrGroupRadioView::kFirstTag + i));
    ASSERT_NE(buttons[i], nullptr);
    EXPECT_EQ(buttons[i]->frame(), gfx::Rect(100.0 * i, 0, 100, 40));
    EXPECT_FALSE(buttons[i]->isSelected());
  }
  group->layoutSubviews();  // buttons are reused
  EXPECT_EQ(group->subviews().size(), 3u);

  buttons[0]->checkboxButton();
  buttons[2]->checkboxButton();
  EXPECT_FALSE(buttons[0]->isSelected());
  EXPECT_TRUE(buttons[2]->isSelected());
  buttons[2]->checkboxButton();
  EXPECT_FALSE(buttons[2]->isSelected());
  // Pressing button 2 also unchecks button 0, but only the pressed button is reported.
  EXPECT_EQ(choice->reports, (std::vector<std::pair<std::uint64_t, bool>>{{0, true}, {2, true}, {2, false}}));
  // Unchecking the last button does not reset the index, so selectedIndex alone does not tell
  // whether a button is checked.
  EXPECT_EQ(group->selectedIndex(), 2u);
}

}  // namespace
