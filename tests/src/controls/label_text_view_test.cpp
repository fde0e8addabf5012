/*
 * Checks the label, the text view and the date picker panel: the frames and attributes they take
 * from property strings, how the text view grows and limits its text, and what they report. The
 * fixture's recorder notes delegate calls as strings such as "textmaxlen:abcdefghij", so a test
 * can check both that a call came and what it carried. The views hold it weakly, so the fixture
 * has to keep it alive.
 */
#include <gtest/gtest.h>

#include "control_recorder.h"
#include "controls/qzr_ui_label.h"
#include "controls_fixture.h"
#include "platform/sys/clock.h"

namespace {

class LabelTextViewTest : public qzrtest::ControlsTest {
protected:
  std::shared_ptr<qzrtest::ControlRecorder> recorder = std::make_shared<qzrtest::ControlRecorder>();
};

TEST_F(LabelTextViewTest, LabelTakesItsCellSizeAndKeys) {
  auto label = qzrUILabel::initWithProperty("text=  %@|textcolor=0,0,0|rect=,,120,|adjustsfontsizetofitwidth=1|", 300, 44);
  // Only the width is given. The origin is the default, as for the plain label below, and the
  // height comes from the 44-point cell, since without a cell it is 0.
  EXPECT_EQ(label->frame(), gfx::Rect(10, 7, 120, 33));
  EXPECT_EQ(label->numberOfLines(), 1);
  EXPECT_EQ(label->textColor(), gfx::Color::black());
  EXPECT_TRUE(label->adjustsFontSizeToFitWidth());

  auto plain = std::make_shared<qzrUILabel>();
  EXPECT_EQ(plain->frame(), gfx::Rect(10, 7, 90, 0));
  EXPECT_EQ(plain->textColor(), gfx::Color::white());
  EXPECT_TRUE(plain->backgroundColor().isClear());

  auto wrapping = qzrUILabel::initWithProperty("lines=0|text=x|tag=10");
  EXPECT_EQ(wrapping->numberOfLines(), 0);
  EXPECT_EQ(wrapping->getqzrUIBaseViewValue(), "x");
  EXPECT_EQ(wrapping->qzrtagcode(), "10");
  EXPECT_FALSE(wrapping->onCheckdata().has_value());
  // Fitting the font to the width forces a single line, even against lines=0.
  EXPECT_EQ(qzrUILabel::initWithProperty("lines=0|adjustsfontsizetofitwidth=1")->numberOfLines(), 1);
}

TEST_F(LabelTextViewTest, TextViewKeysAndEscapes) {
  // The C++ literal holds a backslash and an n as two characters, and the view turns them into a
  // real line break.
  auto view = qzrUITextView::initWithProperty("text=a\\nb|tag=5");
  EXPECT_EQ(view->text(), "a\nb");
  EXPECT_EQ(view->qzrKeyboardType(), 8);
  EXPECT_FALSE(view->usesOwnKeyboard());
  EXPECT_EQ(view->frame(), gfx::Rect(10, 3, 290, 37));

  auto readOnly = qzrUITextView::initWithProperty("text=%@|maxlines=100|enabled=0|textcolor=255,255,255|");
  EXPECT_FALSE(readOnly->isEditable());
  EXPECT_TRUE(readOnly->backgroundColor().isClear());
  EXPECT_EQ(readOnly->textColor(), gfx::Color::white());
  EXPECT_EQ(readOnly->maxNumberOfLines(), 100);
}

TEST_F(LabelTextViewTest, TextViewGrowsBetweenItsLineCountsAndAnnouncesIt) {
  auto view = qzrUITextView::initWithProperty("minlines=2|maxlines=4|rect=0,10,200,30");
  view->setQzrdelegate(std::weak_ptr<qzrUIBaseViewTextDelegate>(recorder));
  // 15-point font: 18.75-point lines, 16 points of insets.
  double two = std::ceil(16 + 2 * 18.75), four = std::ceil(16 + 4 * 18.75);
  // 16 + 37.5 = 53.5, rounded up to 54: the two-line minimum overrides the 30 in rect.
  EXPECT_DOUBLE_EQ(view->frame().size.height, two);
  ASSERT_TRUE(view->becomeFirstResponder());
  // Five lines would need 109.75 points, but growth stops at four lines, 16 + 75 = 91.
  view->insertText("1\n2\n3\n4\n5");
  EXPECT_DOUBLE_EQ(view->frame().size.height, four);
  ASSERT_FALSE(recorder->calls.empty());
  // The announced height is 20 more than the view's own, 111 here.
  EXPECT_EQ(recorder->calls.front(), "willChangeHeight:" + std::to_string(static_cast<int>(four + 20)));
}

TEST_F(LabelTextViewTest, TextViewLengthLimitCutsPastesSilently) {
  auto view = qzrUITextView::initWithProperty("maxlen=10|maxaction=1");
  view->setQzrdelegate(std::weak_ptr<qzrUIBaseViewTextDelegate>(recorder));
  ASSERT_TRUE(view->becomeFirstResponder());
  // Twelve characters arrive in one insertion and are cut to ten. Although maxaction is 1, the
  // focus stays and nothing is reported.
  view->insertText("123456789012");
  EXPECT_EQ(view->text(), "1234567890");
  EXPECT_TRUE(view->isFirstResponder());
  EXPECT_TRUE(recorder->calls.empty());

  view->setText("");
  // Typed one at a time, the tenth character reaches the limit exactly, and this does end the
  // input and report the text.
  for (char c : std::string("abcdefghij")) view->insertText(std::string(1, c));
  EXPECT_FALSE(view->isFirstResponder());
  EXPECT_EQ(recorder->calls.back(), "textmaxlen:abcdefghij");
}

TEST_F(LabelTextViewTest, TextViewPostsShowButNothingOnResign) {
  // Bound as a reference, because the entries are added later. Watching has to start before the
  // view takes the focus.
  auto& log = watchKeyboard();
  auto view = qzrUITextView::initWithProperty("text=x");
  ASSERT_TRUE(view->becomeFirstResponder());
  view->resignFirstResponder();
  EXPECT_EQ(log, std::vector<std::string>{"show:qzrUITextView"});
}

TEST_F(LabelTextViewTest, DatePickerPlacesItsButtonsAndLimitsTheWheel) {
  struct Recorder : qzrUIDatePickerDelegate {
    std::vector<double> dates;
    void qzrUIDatePicker_selectDate(qzrUIDatePicker&, double d) override { dates.push_back(d); }
  };
  // Read before the panel is made. The exact match with maximumDate below needs the clock to give
  // the same value at both moments.
  double made = sys::Clock::now();
  auto panel = qzrUIDatePicker::create();
  auto recorder = std::make_shared<Recorder>();
  panel->setQzrdelegate(recorder);
  panel->setShowBtn(true);
  panel->setFrame(gfx::Rect(0, 300, 320, 260));
  // The bottom 40 points go to the buttons: 260 - 40 = 220, and a 30-point button at 225 has 5
  // points above and below it.
  EXPECT_EQ(panel->qzrDatePicker()->frame().size.height, 220);
  // Two 80-point buttons leave 160 of the 320 points, shared by three gaps of 53 with the fraction
  // dropped. The second one starts at 53 + 80 + 53 = 186.
  EXPECT_EQ(panel->okButton()->frame(), gfx::Rect(53, 225, 80, 30));
  EXPECT_EQ(panel->backButton()->frame(), gfx::Rect(186, 225, 80, 30));
  EXPECT_EQ(panel->qzrDatePicker()->timeZone(), "Asia/Shanghai");
  EXPECT_EQ(panel->qzrDatePicker()->minimumDate(), 0.0);
  EXPECT_EQ(panel->qzrDatePicker()->maximumDate(), made);

  // 86400 seconds is one day past the maximum. The pick and the OK press each report a date, and
  // both give the limit instead.
  panel->qzrDatePicker()->pickDate(made + 86400);  // held to the creation moment
  panel->okButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(recorder->dates, (std::vector<double>{made, made}));
  panel->backButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_TRUE(panel->isHidden());
}

}  // namespace
