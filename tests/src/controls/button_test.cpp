/*
 * Checks buttons, check buttons and switches built from "key=value|key=value" property strings:
 * their frames, colours, titles and the calls they make to a delegate. A test builds a control
 * from such a string, drives it through control events or value setters, then compares its getters
 * and the recorded calls. The fixture gives each test a new recorder that keeps calls in order, so
 * a test that drives several controls through it has to clear the list between them. Tests that
 * need an image add it to the shared image store before building the control.
 */
#include <gtest/gtest.h>

#include "control_recorder.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_check_button.h"
#include "controls/qzr_ui_label.h"
#include "core/qzr_skin.h"
#include "framework/qzr_theme_color.h"
#include "controls_fixture.h"
#include "platform/gfx/image.h"

namespace {

class ButtonTest : public qzrtest::ControlsTest {
protected:
  // Delegates are passed to the controls as weak pointers, so this member is what keeps the
  // recorder alive for the length of a test.
  std::shared_ptr<qzrtest::ControlRecorder> recorder = std::make_shared<qzrtest::ControlRecorder>();
};

TEST_F(ButtonTest, ImagePartAndTitleAreLaidOutAsOneGroup) {
  gfx::ImageStore::shared().add("a.png", gfx::Image::solid(gfx::Color::red(), {20, 20}));
  // "OK" at 15 points is 15 wide with fixed metrics; font 30 makes it 30.
  auto left = qzrUIButton::initWithProperty("type=imagebutton|valueimage=a.png|title=OK|font=30|rect=0,0,100,40");
  // The image keeps its 20 x 20 size and is centred vertically: (40 - 20) / 2 = 10. It starts 12.5
  // from the left edge, and the title part takes the rest of the width, 100 - 32.5 = 67.5.
  ASSERT_NE(left->imagebtn(), nullptr);
  EXPECT_EQ(left->imagePosition(), 1);
  EXPECT_EQ(left->imagebtn()->frame(), gfx::Rect(12.5, 10, 20, 20));
  EXPECT_EQ(left->valuebtn()->frame(), gfx::Rect(32.5, 0, 67.5, 40));

  auto right = qzrUIButton::initWithProperty(
      "type=imagebutton|imagealignment=right|valueimage=a.png|title=OK|font=30|rect=0,0,100,40");
  // The mirror image of the case above: the title part comes first, and the image ends at 87.5,
  // again 12.5 from its outer edge.
  EXPECT_EQ(right->valuebtn()->frame(), gfx::Rect(0, 0, 67.5, 40));
  EXPECT_EQ(right->imagebtn()->frame(), gfx::Rect(67.5, 10, 20, 20));

  // Narrower than the group: the inner frames stay.
  right->setFrame(gfx::Rect(0, 0, 40, 40));
  EXPECT_EQ(right->imagebtn()->frame(), gfx::Rect(67.5, 10, 20, 20));
}

TEST_F(ButtonTest, PlainButtonFillsItsBoundsAndReadsItsTitle) {
  // A key with nothing after its equals sign counts as not given, so the height stays at the
  // default 30.
  auto b = qzrUIButton::initWithProperty("title=买入|tag=3000|height=");
  EXPECT_EQ(b->qzrtagcode(), "3000");
  EXPECT_EQ(b->getqzrUIBaseViewValue(), "买入");
  EXPECT_EQ(b->frame(), gfx::Rect(10, 7, 290, 30));
  EXPECT_EQ(b->valuebtn()->frame(), gfx::Rect(0, 0, 290, 30));
  EXPECT_EQ(b->valuebtn()->buttonType(), ui::ButtonType::System);
  b->setqzrUIBaseViewValue("卖出");
  EXPECT_EQ(b->titleForState(ui::ControlStateNormal), "卖出");
  // A height inside rect wins over the separate height key, which applies when rect gives none.
  EXPECT_EQ(qzrUIButton::initWithProperty("rect=,,,40|height=20")->frame().size.height, 40);
  EXPECT_EQ(qzrUIButton::initWithProperty("height=20")->frame().size.height, 20);
  // Percentages in rect are taken of the container: 50% of the width 200 passed here is 100, and
  // 100% of the height comes to 44.
  auto cell = qzrUIButton::initWithProperty("rect=0,0,50%,100%", 200);
  EXPECT_EQ(cell->frame(), gfx::Rect(0, 0, 100, 44));
}

// Form files name text colours drawn for dark pages (a pale grey caption, a light red "--").
// Straight on a light skin's page they are darkened until they read; on a fill of their own,
// and on the dark skin, they stay as named.
TEST_F(ButtonTest, LayoutTextColoursOnThePageReadInTheLightSkin) {
  gfx::ImageStore::shared().add("fill.png", gfx::Image::solid(gfx::Color::rgb255(218, 48, 48), {20, 20}));
  struct Case {
    const char* property;
    bool label;
    bool onPage;  // the colour is drawn on the page, not on a fill of its own
  };
  const Case cases[] = {
      {"text=卖五|textcolor=200,203,210|", true, true},
      {"text=卖五|textcolor=200,203,210|backgroundcolor=40,40,40|", true, false},
      {"tag=5008|title=--|type=custom|textcolor=255,90,90|", false, true},
      {"tag=5021|title=--|type=custom|textcolor=255,180,60|", false, true},
      {"tag=5000|title=登 录|type=custom|backcolor=218,48,48|textcolor=255,255,255|radius=4|", false, false},
      {"title=清空|backgroundcolor=58,60,66|textcolor=255,255,255|", false, false},
      {"title=买入|backimage=fill.png|textcolor=255,255,255|", false, false},
  };
  // Builds a new control on each call, so the colour is the one chosen under the skin set just
  // before. Labels and buttons keep their text colour in different places, hence the two ways of
  // reading it.
  auto colourOf = [](const Case& c) {
    if (c.label) return qzrUILabel::initWithProperty(c.property)->textColor();
    return qzrUIButton::initWithProperty(c.property)->valuebtn()->titleColorForState(ui::ControlStateNormal);
  };
  for (const Case& c : cases) {
    qzrSetSkinIndex(0);
    const gfx::Color dark = colourOf(c);
    qzrSetSkinIndex(1);
    const gfx::Color light = colourOf(c);
    if (c.onPage) {
      EXPECT_NE(light, dark) << c.property;
      // A page colour has to reach a contrast of 4.5 to 1 against both the page background and the
      // section background, since passing on one does not imply passing on the other.
      EXPECT_GE(gfx::contrastRatio(light, qzrThemeColor::qzrThemeBackgroundColorJY()), 4.5) << c.property;
      EXPECT_GE(gfx::contrastRatio(light, qzrThemeColor::qzrThemeBackgroundColorSection()), 4.5) << c.property;
    } else {
      EXPECT_EQ(light, dark) << c.property;
    }
  }
  // The loop ends with skin 1 selected. The index is set outside the controls, so it is put back
  // to 0 here.
  qzrSetSkinIndex(0);
}

TEST_F(ButtonTest, TapIsReportedAfterTheDelegatesCheck) {
  struct Case {
    const char* property;
    // What the delegate returns from its check. No value stands for a delegate that gives no
    // answer, and only an explicit false holds the tap back.
    std::optional<bool> answer;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"title=OK", std::nullopt, {"OnButtonClick"}},
      {"title=OK|checkdata=1", false, {"OnCheckData"}},
      {"title=OK|checkdata=1", true, {"OnCheckData", "OnButtonClick"}},
      {"title=OK|checkdata=1", std::nullopt, {"OnCheckData", "OnButtonClick"}},
  };
  for (const auto& c : cases) {
    auto b = qzrUIButton::initWithProperty(c.property);
    // One recorder serves all the cases, so both the calls and the answer are set again before
    // each tap.
    recorder->calls.clear();
    recorder->checkAnswer = c.answer;
    b->setQzrdelegate(std::weak_ptr<qzrUIButtonDelegate>(recorder));
    // The events go to the inner button while the highlight is read from the outer one, so this
    // also checks that the inner touch state is passed outwards: on at touch down, off again at
    // touch up.
    b->valuebtn()->sendActionsForControlEvents(ui::ControlEventTouchDown);
    EXPECT_TRUE(b->isHighlighted());
    b->valuebtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_FALSE(b->isHighlighted());
    EXPECT_EQ(recorder->calls, c.calls) << c.property;
  }
}

TEST_F(ButtonTest, ButtonsPostHideKeyboardOnFocusChanges) {
  auto& log = watchKeyboard();
  auto b = qzrUIButton::initWithProperty("title=OK");
  EXPECT_TRUE(b->becomeFirstResponder());
  b->resignFirstResponder();
  // Taking the focus and giving it up each post one hide notification, and neither posts a show.
  EXPECT_EQ(log, (std::vector<std::string>{"hide:qzrUIButton", "hide:qzrUIButton"}));
}

TEST_F(ButtonTest, CheckButtonTextsFollowTheState) {
  // A single title serves both states, so the text is the same before and after the call below.
  auto same = qzrUICheckButton::initWithProperty("title=同意");
  EXPECT_EQ(same->label()->text(), "同意");
  same->checkboxButton();
  EXPECT_EQ(same->label()->text(), "同意");

  auto both = qzrUICheckButton::initWithProperty("notitle=否|yestitle=是|text=1|tag=7");
  EXPECT_EQ(both->getqzrUIBaseViewValue(), "1");
  EXPECT_EQ(both->label()->text(), "是");
  // Only the exact text "1" turns the control on in these tests. "true" counts as off, so the
  // value goes from "1" to "0" and the text from 是 to 否.
  both->setqzrUIBaseViewValue("true");
  EXPECT_EQ(both->getqzrUIBaseViewValue(), "0");
  EXPECT_EQ(both->label()->text(), "否");
}

TEST_F(ButtonTest, CheckButtonReportsEveryChangeButTheSilentOne) {
  auto check = qzrUICheckButton::initWithProperty("title=记住|checkdata=1");
  check->setQzrdelegate(std::weak_ptr<qzrUIBaseViewCheckDelegate>(recorder));
  int changes = 0;
  check->addAction([&](ui::Control&) { ++changes; }, ui::ControlEventValueChanged);
  // With checkdata=1 the check fails while the box is off and passes once it is on, as the last
  // line of the test shows.
  EXPECT_EQ(check->onCheckdata(), false);
  check->sendActionsForControlEvents(ui::ControlEventTouchUpInside);  // a tap toggles
  // The inner box toggles as the whole control does, so this second tap turns it off again. The
  // setter that follows turns it on without a delegate call or a value event, which leaves both
  // counts at two.
  check->box()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  check->setCheckButtonState(true);
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"checked:1", "checked:0"}));
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(check->onCheckdata(), true);
}

TEST_F(ButtonTest, CheckButtonBoxImagesAndSides) {
  gfx::ImageStore::shared().add("qzrcheckbox.png", gfx::Image::solid(gfx::Color::white(), {20, 20}));
  auto left = qzrUICheckButton::initWithProperty("title=a|rect=0,0,200,30");
  EXPECT_EQ(left->box()->frame(), gfx::Rect(0, 5, 20, 20));
  // The label starts 3 points after the 20-point box, at 23, and takes the remaining 200 - 23 =
  // 177.
  EXPECT_EQ(left->label()->frame(), gfx::Rect(23, 0, 177, 30));
  EXPECT_NE(left->box()->imageForState(ui::ControlStateNormal), nullptr);
  auto right = qzrUICheckButton::initWithProperty("title=a|type=right|image=none|rect=0,0,200,30");
  EXPECT_EQ(right->label()->frame(), gfx::Rect(0, 0, 177, 30));
  // On the right side the box takes the whole last 23 points, the gap included, so the label keeps
  // the same 177 as in the left layout.
  EXPECT_EQ(right->box()->frame(), gfx::Rect(177, 5, 23, 20));
  EXPECT_EQ(right->box()->imageForState(ui::ControlStateNormal), nullptr);
}

TEST_F(ButtonTest, SwitchTogglesOrOnlyTurnsOnByType) {
  struct Case {
    const char* property;
    std::vector<bool> afterTaps;
  };
  const Case cases[] = {
      {"title=开", {true, false, true}},
      {"type=switch", {true, false, true}},
      {"type=radio", {true, true, true}},
  };
  for (const auto& c : cases) {
    auto s = qzrUISwitch::initWithProperty(c.property);
    // Every switch starts off, and each entry is the state expected after one more tap. A radio
    // stays on at the second tap, where the other types go off.
    for (bool expected : c.afterTaps) {
      s->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
      EXPECT_EQ(s->checked(), expected) << c.property;
    }
  }
}

TEST_F(ButtonTest, SwitchShowsTheTitleAndImageOfItsStateAndKeepsThemOnReconfiguring) {
  auto on = gfx::Image::solid(gfx::Color::red(), {10, 10});
  gfx::ImageStore::shared().add("on.png", on);
  auto s = qzrUISwitch::initWithProperty("notitle=关|yestitle=开|yesimage=on.png|tag=9");
  s->setQzrdelegate(std::weak_ptr<qzrUIBaseViewCheckDelegate>(recorder));
  EXPECT_EQ(s->currentTitle(), "关");
  s->setqzrUIBaseViewValue("1");
  EXPECT_EQ(s->currentTitle(), "开");
  // Compares the pointers, so it must be the very image object that was added to the store.
  EXPECT_EQ(s->backgroundImageForState(ui::ControlStateNormal), on);
  EXPECT_TRUE(s->titleLabel()->font().bold);
  // A second property string changes only what it names: the state, both titles and the tag from
  // the first one stay.
  s->setProperty("rect=0,0,80,30");
  EXPECT_TRUE(s->checked());
  EXPECT_EQ(s->currentTitle(), "开");
  EXPECT_EQ(s->qzrtagcode(), "9");
  EXPECT_EQ(s->frame(), gfx::Rect(0, 0, 80, 30));
  s->setqzrUIBaseViewValue("true");
  EXPECT_FALSE(s->checked());
  // "checked:1" is reported twice although the switch went on once, so a delegate must cope with
  // hearing the same state again.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"checked:1", "checked:1", "checked:0"}));
}

}  // namespace
