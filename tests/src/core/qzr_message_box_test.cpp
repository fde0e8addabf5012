/*
 * Checks the message box on a 320 x 568 phone, from layout and clicks to stacking and style hooks,
 * and the system alert it becomes on a tablet. A test creates a box, sets its content and options,
 * then calls showForView, which puts it in the window and raises the count of open boxes; hide or
 * a button click undoes that. Block and delegate write into one Recorder list, so their order can
 * be checked. The open boxes are state shared by all boxes, so boxes shown in turn have to be
 * closed first, or the next one stacks on them.
 */
#include "core/qzr_message_box.h"

#include <gtest/gtest.h>

#include "core/color_ext.h"
#include "platform/gfx/recording_context.h"
#include "platform/sys/hooks.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/renderer.h"
#include "ui_core_fixture.h"

namespace {

using gfx::Rect;

// Boxes and system alerts report through different methods; both land in `calls`, told apart by
// the first word.
struct Recorder : QZRUIMessageBoxDelegate {
  std::vector<std::string> calls;
  std::vector<long> alertTags;
  void QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) override {
    calls.push_back("box " + std::to_string(box.tag()) + " " + std::to_string(index));
  }
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override {
    calls.push_back("alert " + std::to_string(index));
    alertTags.push_back(alert.tag());
  }
};

class MessageBoxTest : public qzrtest::CoreUiTest {
protected:
  // The content is set before the show, which lays out the text view from it. With no view given,
  // the box goes into the window.
  std::shared_ptr<QZRUIMessageBox> show(const std::string& content, int32_t type, bool animated = false,
                                        QZRUIMessageBox::Block block = {}) {
    auto box = QZRUIMessageBox::create(ui::Device::current().screenBounds(), type, recorder, std::move(block));
    box->setM_nsContent(content);
    box->showForView(nullptr, animated);
    return box;
  }
  // Looks only at the window's direct children; each match adds 1, as `true` converts to 1.
  int dimmingViews() const {
    int n = 0;
    for (auto& v : window->subviews()) n += v->tag() == QZRUIMessageBox::kDimmingViewTag;
    return n;
  }
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

// Phone 320 x 568: text width 286, 15-point lines of 18 points; 7.5 points per ASCII
// character, 15 per Chinese one.
TEST_F(MessageBoxTest, TextHeightFollowsTheLineCount) {
  // 19 Chinese characters: 285 points, and 285 + 15 > 286.
  std::string nearlyFull;
  for (int i = 0; i < 19; ++i) nearlyFull += "股";
  // One short line gets 30. The cases of two and four lines follow (lines + 1) x 21, which gives
  // 63 and 105; five lines get 20 each, so 100, less than four get. Of these texts only "Hello" is
  // centred.
  struct Case {
    const char* name;
    std::string content;
    double textHeight;
    gfx::TextAlignment alignment;
  } cases[] = {
      {"one short line", "Hello", 30, gfx::TextAlignment::Center},
      {"empty text", "", 30, gfx::TextAlignment::Left},
      {"one line all but full counts as two", nearlyFull, 63, gfx::TextAlignment::Left},
      {"two lines", "first\nsecond", (2 + 1) * (18 + 3), gfx::TextAlignment::Left},
      {"four lines", "a\nb\nc\nd", (4 + 1) * (18 + 3), gfx::TextAlignment::Left},
      {"five lines", "a\nb\nc\nd\ne", 5 * 20, gfx::TextAlignment::Left},
  };
  for (const auto& c : cases) {
    auto box = show(c.content, 1);
    const Rect tv = box->m_pTextView()->frame();
    EXPECT_EQ(tv.size.height, c.textHeight) << c.name;
    EXPECT_EQ(box->m_pTextView()->textAlignment(), c.alignment) << c.name;
    // The 50 is the row for buttons: 94 + 30 + 50 = 174 for one line.
    EXPECT_EQ(box->m_fBoxHeight(), 94 + c.textHeight + 50) << c.name;
    EXPECT_EQ(tv.origin.x, 17) << c.name;
    EXPECT_EQ(tv.size.width, 286) << c.name;
    // The panel is centred on 284, half the screen height, and the text starts 66 below its top:
    // 350 - 87 = 263 for one line. A height of 207 halves to 103.5, which rounds to 104, so two
    // lines start at 246.
    EXPECT_EQ(tv.origin.y, 284 + 66 - std::round(box->m_fBoxHeight() / 2)) << c.name;
    EXPECT_EQ(box->m_pTextView()->text(), c.content);
    EXPECT_FALSE(box->m_pTextView()->isEditable());
    // A box left open would make the next one a stacked box, with another background and no
    // dimming view of its own.
    box->hide();
  }
}

TEST_F(MessageBoxTest, OverlongTextIsClampedAndScrollsWithTheButtonMovedUp) {
  std::string content;
  for (int i = 0; i < 40; ++i) content += "line\n";
  auto box = show(content, 1);
  EXPECT_EQ(box->m_fBoxHeight(), 568 - 108 + 50);
  const Rect tv = box->m_pTextView()->frame();
  // The height is 390. The text starts at 284 + 66 - 255 = 95 and ends at 485, so a button 10
  // lower and 35 high would reach the 530 named below.
  EXPECT_EQ(tv.size.height, 568 - 178);
  EXPECT_GT(box->m_pTextView()->contentSize().height, tv.size.height) << "the text view scrolls";
  // The button would end at 530 > 510: it moves to 510 - 25 with height 30.
  EXPECT_EQ(box->ButtonOK()->frame(), Rect(100, 510 - 25, 120, 30));
}

TEST_F(MessageBoxTest, ButtonsByTypeWithTheirTagsImagesAndTitles) {
  // One line: text view at y 263 (type 0: 288), bottom 293; image buttons at bottom + 10.
  auto one = show("x", 1);
  EXPECT_FALSE(one->ButtonOK()->isHidden());
  EXPECT_TRUE(one->ButtonCancel()->isHidden());
  // A single OK button is 120 wide and sits in the middle of the 286, so x is 17 + 83 = 100.
  EXPECT_EQ(one->ButtonOK()->frame(), Rect(17 + (286 - 120) / 2.0, 303, 120, 35));
  EXPECT_EQ(one->ButtonOK()->currentTitle(), "确定");
  EXPECT_EQ(one->ButtonOK()->currentTitleColor(), colorWithQzrRGBStr("218,218,218"));
  EXPECT_NE(one->ButtonOK()->currentBackgroundImage(), nullptr);
  EXPECT_EQ(one->viewWithTag(QZRUIMessageBox::kSeparatorTag), nullptr) << "buttons with images: no hairlines";
  one->hide();

  // Type 2 has the cancel button alone. As the only button it gets tag 0, not the 1 it has beside
  // an OK button, and it spans the 286 less 20 on each side.
  auto two = show("x", 2);
  EXPECT_TRUE(two->ButtonOK()->isHidden());
  EXPECT_EQ(two->ButtonCancel()->tag(), 0);
  EXPECT_EQ(two->ButtonCancel()->frame(), Rect(37, 303, 246, 35));
  EXPECT_EQ(two->ButtonCancel()->currentTitle(), "取消");
  EXPECT_EQ(two->ButtonCancel()->currentTitleColor(), gfx::Color::black());
  two->hide();

  // Built by hand because show() leaves no room to set the titles before the box appears. The 246
  // between the margins hold two buttons of 113 and a gap of 20, so the second starts at 170.
  auto three = QZRUIMessageBox::create(ui::Device::current().screenBounds(), 3, recorder);
  three->setM_nsContent("x");
  three->setButtonText("买入", "放弃");
  three->showForView(nullptr);
  EXPECT_EQ(three->ButtonOK()->tag(), 0);
  EXPECT_EQ(three->ButtonCancel()->tag(), 1);
  EXPECT_EQ(three->ButtonOK()->frame(), Rect(37, 303, 113, 35));
  EXPECT_EQ(three->ButtonCancel()->frame(), Rect(37 + 113 + 20, 303, 113, 35));
  EXPECT_EQ(three->ButtonOK()->currentTitle(), "买入");
  EXPECT_EQ(three->ButtonCancel()->currentTitle(), "放弃");
  three->hide();

  // The height is 94 + 30 without the 50 of the button row, which is why the text view of type 0
  // sits lower, at 284 + 66 - 62 = 288.
  auto none = show("x", 0);
  EXPECT_EQ(none->m_fBoxHeight(), 124) << "no buttons' row";
  EXPECT_TRUE(none->ButtonOK()->isHidden());
  EXPECT_TRUE(none->ButtonCancel()->isHidden());
  none->hide();

  auto other = show("x", 7);
  EXPECT_EQ(other->m_fBoxHeight(), 174) << "the panel grows for buttons it does not place";
  EXPECT_EQ(other->ButtonOK()->frame(), Rect());
}

TEST_F(MessageBoxTest, ClicksReportTheTagBlockFirstWithTheCountLowered) {
  struct Case {
    int32_t type;
    bool ok;
    int64_t tag;
  } cases[] = {{1, true, 0}, {2, false, 0}, {3, true, 0}, {3, false, 1}};
  for (const auto& c : cases) {
    recorder->calls.clear();
    std::vector<std::string> order;
    // Stays -1 if the block never runs, which the expected 0 would then expose.
    int32_t countInBlock = -1;
    // The block writes to the same list as the delegate, so one comparison checks both the tags
    // and the order.
    auto box = show("question", c.type, false, [&](int64_t tag) {
      countInBlock = QZRUIMessageBox::openBoxCount();
      recorder->calls.push_back("block " + std::to_string(tag));
    });
    // Differs from the tags of the buttons, so the delegate's entry shows that the box's own tag
    // is not mixed up with the index.
    box->setTag(42);
    ASSERT_EQ(QZRUIMessageBox::openBoxCount(), 1);
    ui::Button* b = c.ok ? box->ButtonOK() : box->ButtonCancel();
    ASSERT_TRUE(ui::EventInjector::tapView(*b)) << c.type;
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"block " + std::to_string(c.tag),
                                                         "box 42 " + std::to_string(c.tag)}))
        << c.type;
    // The box is off the count before the block runs, so code in the block already sees no open
    // box.
    EXPECT_EQ(countInBlock, 0);
    EXPECT_TRUE(box->bDismiss());
    EXPECT_EQ(box->superview(), nullptr);
    EXPECT_EQ(QZRUIMessageBox::openBoxCount(), 0);
    EXPECT_TRUE(QZRUIMessageBox::openBoxes().empty());
  }
}

TEST_F(MessageBoxTest, CloseButtonAndTypeZeroTouchCloseWithoutCallbacks) {
  bool blockRan = false;
  auto box = QZRUIMessageBox::create(ui::Device::current().screenBounds(), 3, recorder,
                                     [&](int64_t) { blockRan = true; });
  box->setM_nsContent("x");
  box->setBHasClose(true);
  box->showForView(nullptr);
  const double textY = box->m_pTextView()->frame().origin.y;
  ASSERT_NE(box->ButtonClose(), nullptr);
  EXPECT_EQ(box->ButtonClose()->tag(), QZRUIMessageBox::kCloseButtonTag);
  // The close button starts 30 left of the text's right edge, at 303 - 30 = 273. Its y is tied to
  // the text, so it moves with the panel when the content grows.
  EXPECT_EQ(box->ButtonClose()->frame(), Rect(17 + 286 - 30, textY - 44, 20, 20));
  ASSERT_TRUE(ui::EventInjector::tapView(*box->ButtonClose()));
  EXPECT_TRUE(box->bDismiss());
  EXPECT_FALSE(blockRan);
  EXPECT_TRUE(recorder->calls.empty());

  auto zero = show("tap me away", 0, false, [&](int64_t) { blockRan = true; });
  // The point lies outside the panel, whose top is at 284 - 62 = 222. The box itself covers the
  // whole screen and so takes the touch.
  ui::EventInjector::tapPoint({10, 10});
  EXPECT_TRUE(zero->bDismiss());
  EXPECT_EQ(zero->superview(), nullptr);
  EXPECT_FALSE(blockRan);
  EXPECT_TRUE(recorder->calls.empty());

  // A touch on a box with buttons does not close it.
  auto three = show("stay", 3);
  ui::EventInjector::tapPoint({10, 10});
  EXPECT_FALSE(three->bDismiss());
}

TEST_F(MessageBoxTest, StackedBoxesShareOneDimmingView) {
  auto first = show("first", 1);
  EXPECT_EQ(first->backgroundColor(), gfx::Color::grey(0, 0.7)) << "not animated, none open before";
  // The first box owns the dimming view. One opened above it has none of its own, and the view
  // must stay until the first box goes.
  ASSERT_NE(first->pBackView(), nullptr);
  EXPECT_EQ(first->pBackView()->backgroundColor(), gfx::Color::grey(0, 0.3));
  EXPECT_EQ(dimmingViews(), 1);

  auto second = show("second", 1);
  EXPECT_EQ(second->backgroundColor(), gfx::Color::clear()) << "made while one is open";
  EXPECT_EQ(second->pBackView(), nullptr);
  EXPECT_EQ(dimmingViews(), 1);
  // The lower box is hidden, not removed: it stays in the count of open boxes and is shown again
  // when the upper one hides.
  EXPECT_TRUE(first->isHidden());
  EXPECT_FALSE(second->isHidden());
  EXPECT_EQ(window->subviews().back().get(), second.get());
  EXPECT_EQ(QZRUIMessageBox::openBoxCount(), 2);

  second->hide();
  EXPECT_FALSE(first->isHidden()) << "the one below pops back in";
  EXPECT_EQ(dimmingViews(), 1);
  first->hide();
  EXPECT_EQ(dimmingViews(), 0);
  EXPECT_EQ(QZRUIMessageBox::openBoxCount(), 0);
  // A second hide on the same box must not lower the count again.
  first->hide();
  EXPECT_EQ(QZRUIMessageBox::openBoxCount(), 0) << "never below 0";

  auto animated = show("animated", 1, true);
  // An animated box starts clear even with no other box open, unlike the 0.7 grey of the first box
  // above.
  EXPECT_EQ(animated->backgroundColor(), gfx::Color::clear());
  EXPECT_NE(animated->layer().animationForKey("transform"), nullptr);
}

TEST_F(MessageBoxTest, TabletShowsASystemAlertThatAnswersTheDelegate) {
  useIdiom(ui::Idiom::Pad);
  struct Case {
    int32_t type;
    // The titles expected in the alert. Type 0 gets a button here although it has none on the
    // phone, and the second title is 取消, not the 不要 passed to setButtonText below.
    std::vector<std::string> buttons;
  } cases[] = {{1, {"好"}}, {0, {"好"}}, {3, {"好", "取消"}}};
  for (const auto& c : cases) {
    recorder->calls.clear();
    recorder->alertTags.clear();
    bool blockRan = false;
    auto box = QZRUIMessageBox::create(ui::Device::current().screenBounds(), c.type, recorder,
                                       [&](int64_t) { blockRan = true; });
    box->setTag(7);
    box->setM_nsContent("on a tablet");
    box->setButtonText("好", "不要");
    box->showForView(nullptr, true);
    // Only the alert goes on screen; the box itself never gets a superview.
    EXPECT_EQ(box->superview(), nullptr);
    auto alert = ui::Alerts::topAlert();
    ASSERT_NE(alert, nullptr);
    ASSERT_EQ(alert->numberOfButtons(), static_cast<long>(c.buttons.size()));
    for (std::size_t i = 0; i < c.buttons.size(); ++i)
      EXPECT_EQ(alert->buttonTitleAtIndex(static_cast<long>(i)), c.buttons[i]);
    EXPECT_EQ(alert->title(), "系统提示");
    EXPECT_EQ(alert->message(), "on a tablet");
    // Index 0 where there is one button, 1 where there are two. The press goes straight to the
    // delegate's alert method, past the box's block, and the alert carries the box's tag 7.
    const long last = alert->numberOfButtons() - 1;
    ASSERT_TRUE(ui::EventInjector::pressAlertButton(last));
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"alert " + std::to_string(last)});
    EXPECT_EQ(recorder->alertTags, std::vector<long>{7});
    EXPECT_FALSE(blockRan);
    EXPECT_EQ(QZRUIMessageBox::openBoxCount(), 0);
  }
}

TEST_F(MessageBoxTest, BoxAsAnAlertDelegateCallsBlockThenDelegateThenHides) {
  std::vector<std::string> order;
  auto box = show("x", 3, false, [&](int64_t i) { recorder->calls.push_back("block " + std::to_string(i)); });
  ui::AlertView alert("t", "m", {}, "OK", {"No"});
  // Called directly, the way an alert would call the box as its delegate. The index passes
  // unchanged to the block and then to the box's own delegate, together with the default tag 0.
  box->clickedButtonAtIndex(alert, 1);
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"block 1", "box 0 1"}));
  EXPECT_TRUE(box->bDismiss());
}

// The attributes go to the first occurrence of the text in the message (UTF-16 range of the
// message, bytes in the text view's runs), and only once the text view exists.
TEST_F(MessageBoxTest, TextAttributesMarkTheFirstOccurrenceOnceShown) {
  const gfx::TextAttributes red{gfx::Color::red(), std::nullopt, std::nullopt};
  const gfx::TextAttributes underline{std::nullopt, std::nullopt, true};
  auto box = QZRUIMessageBox::create(ui::Device::current().screenBounds(), 3, recorder);
  box->setM_nsContent("买入 100 股，再买入 100 股？");
  // Asked before the show, this is dropped rather than kept for later, so the runs are still empty
  // afterwards.
  box->setTextArrtibutes(red, "100 股");
  box->showForView(nullptr, false);
  ASSERT_TRUE(box->m_pTextView());
  EXPECT_TRUE(box->m_pTextView()->attributeRuns().empty()) << "no text view when it was asked";

  // The two kinds of position differ: "100 股" starts at UTF-16 unit 3 but at byte 7, because 买 and
  // 入 take one unit and three bytes each. The empty text and the one that does not occur add no
  // run.
  box->setTextArrtibutes(red, "100 股");
  box->setTextArrtibutes(underline, "买入");
  box->setTextArrtibutes(red, "");
  box->setTextArrtibutes(red, "卖出");
  // 买入 bytes 0-5 (underlined), " " 6, "100 股" bytes 7-13 (red); the second occurrences stay plain.
  EXPECT_EQ(box->m_pTextView()->attributeRuns(), (gfx::TextRuns{{0, 6, underline}, {7, 7, red}}));

  // A message changed after the show is looked up as it is now; a range past the shown text
  // changes nothing.
  box->setM_nsContent("一二三四五六七八九十一二三四五六七八九十 100 股");
  // In the new message "100 股" starts at unit 21, after twenty characters and a space. The text
  // shown is the old one with 19 units, so the range lies past its end.
  box->setTextArrtibutes(underline, "100 股");
  EXPECT_EQ(box->m_pTextView()->attributeRuns(), (gfx::TextRuns{{0, 6, underline}, {7, 7, red}}));

  // On a tablet the box is a system alert: there is no text view to mark.
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  auto pad = show("买入 100 股", 3);
  pad->setTextArrtibutes(red, "100 股");
  EXPECT_FALSE(pad->m_pTextView());
}

TEST_F(MessageBoxTest, DefaultPanelDrawing) {
  auto box = QZRUIMessageBox::create(ui::Device::current().screenBounds(), 1, recorder);
  box->setM_nsTitle("");
  box->setM_nsContent("x");
  box->showForView(nullptr);
  EXPECT_EQ(box->m_nsTitle(), "系统提示");
  // Records the drawing calls, so shapes, colours and text are compared as data instead of pixels.
  gfx::RecordingContext rec;
  box->drawRect(rec, box->bounds());
  EXPECT_EQ(box->fBorderCornerRadius(), 5);
  // With a height of 174 the top is 197. The outline is then (15, 212, 290, 138), the fill (0,
  // 197, 320, 168), and the title line lies at 261, just above the text view at 263.
  const double top = 284 - std::round(box->m_fBoxHeight() / 2);
  const double h = box->m_fBoxHeight();
  auto clips = rec.ops(gfx::DrawOp::Kind::Clip);
  ASSERT_FALSE(clips.empty());
  EXPECT_EQ(clips[0].bounds, Rect(15, top + 15, 320 - 30, h - 21 - 15)) << "the rounded outline";
  auto fills = rec.ops(gfx::DrawOp::Kind::Fill);
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(fills[0].bounds, Rect(0, top, 320, h - 6));
  EXPECT_EQ(fills[0].color(), gfx::Color::rgba(212 / 255.0, 212 / 255.0, 212 / 255.0, 1));
  auto texts = rec.ops(gfx::DrawOp::Kind::Text);
  // Only the title is drawn by the box; the content belongs to the text view and the button titles
  // to the buttons.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "系统提示");
  EXPECT_DOUBLE_EQ(texts[0].bounds.origin.x, 20) << "left-aligned title";
  bool titleLine = false;
  // There may be several strokes, so each is tried for a two-point line at exactly this height,
  // whatever its place in the order.
  for (auto& s : rec.ops(gfx::DrawOp::Kind::Stroke)) {
    auto pts = s.points();
    titleLine = titleLine || (pts.size() == 2 && pts[0].y == top + 64 && pts[1].y == top + 64);
  }
  EXPECT_TRUE(titleLine) << "grey line under the title band";
}

TEST_F(MessageBoxTest, StyleHookSetsColoursAlignmentAndPlainButtons) {
  // The hook hands back a set of style keys and values. One key is all lower case and its value
  // all capitals, yet both take effect, so their case does not matter.
  sys::Hooks::add("QZRUIMessageBox", QZRUIMessageBox::kStyleHook, [](sys::Object&, const sys::Param&) {
    auto style = std::make_shared<sys::Value>(sys::Value{{"qzrMsgBoxBackColor", "10,20,30,0.5"},
                                                         {"qzrmsgboxtitlealignment", "CENTER"},
                                                         {"qzrMsgBoxCornRadius", "9"},
                                                         {"qzrMsgBoxBtnOKImg", "no-such-image.png"},
                                                         {"qzrMsgBoxBtnCancelTitleColor", "1,2,3"},
                                                         {"qzrMsgBoxSepLinePos", ""}});
    return sys::Param(style);
  });
  auto box = show("x", 3);
  EXPECT_EQ(box->nsBackColor(), "10,20,30,0.5");
  EXPECT_EQ(box->nTitleAligment(), 1u);
  EXPECT_EQ(box->fBorderCornerRadius(), 9);
  // The custom OK image does not load: plain button, lower, platform title colour.
  EXPECT_EQ(box->ButtonOK()->currentBackgroundImage(), nullptr);
  // Buttons are placed from the bottom of the text, 263 + 30 = 293: 20 below it without an image,
  // 10 below it with one.
  EXPECT_EQ(box->ButtonOK()->frame().origin.y, 293 + 20);
  EXPECT_EQ(box->ButtonCancel()->frame().origin.y, 293 + 10);
  EXPECT_EQ(box->ButtonCancel()->currentTitleColor(), colorWithQzrRGBStr("1,2,3"));
  // The cancel button (placed last) has its image: no hairlines.
  EXPECT_EQ(box->viewWithTag(QZRUIMessageBox::kSeparatorTag), nullptr);
  EXPECT_EQ(box->nSeperLineForBottom(), 0u);
  box->hide();

  // Added again under the same class and hook name; the box shown next takes its style from this
  // one.
  sys::Hooks::add("QZRUIMessageBox", QZRUIMessageBox::kStyleHook, [](sys::Object&, const sys::Param&) {
    return sys::Param(std::make_shared<sys::Value>(
        sys::Value{{"qzrMsgBoxBtnOKImg", "missing"}, {"qzrMsgBoxBtnCancelImg", "missing"}}));
  });
  auto plain = show("x", 3);
  auto* line = plain->viewWithTag(QZRUIMessageBox::kSeparatorTag);
  ASSERT_NE(line, nullptr);
  // With both buttons plain, hairlines part them: one across the text width, 10 below the text,
  // and one down the middle at 17 + 143 = 160.
  EXPECT_EQ(line->frame(), Rect(17, 303, 286, 1));
  auto* vertical = plain->viewWithTag(QZRUIMessageBox::kVerticalSeparatorTag);
  ASSERT_NE(vertical, nullptr);
  EXPECT_EQ(vertical->frame(), Rect(17 + 143, 303, 1, 45));
  EXPECT_EQ(plain->nSeperLineForBottom(), 1u);
}

}  // namespace
