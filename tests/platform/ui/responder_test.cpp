/*
 * Drives text fields and text views in a key window through focus, typing, deleting and
 * formatting, and checks what they report. The fixture's listener writes keyboard and text
 * notifications into one list and keeps the last announced keyboard frame; it must be started
 * before the step it is to hear. A delegate with switchable answers stands between an edit and the
 * text, so a refused edit changes nothing and posts nothing. Positions are counted in UTF-16
 * units, while formatting runs are kept in bytes.
 */
#include <nlohmann/json.hpp>

#include "platform/gfx/recording_context.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "ui_fixture.h"

using gfx::Rect;
using namespace ui;

namespace {

class ResponderTest : public qzrtest::UiTest {
protected:
  // Records keyboard and text notifications in order.
  void listen() {
    for (const char* name : {KeyboardWillShowNotification, KeyboardDidShowNotification, KeyboardWillHideNotification,
                             KeyboardDidHideNotification, TextFieldTextDidChangeNotification}) {
      tokens_.push_back(sys::NotificationCenter::shared().addObserver(name, [this](const sys::Notification& n) {
        names.push_back(n.name);
        if (n.name == KeyboardWillShowNotification) {
          // Only the will-show notification sets it, so after the keyboard is lowered it still
          // holds the last frame shown.
          lastEnd = Keyboard::rectFromValue(n.userInfo()[KeyboardFrameEndUserInfoKey]);
        }
      }));
    }
  }
  std::vector<std::string> names;
  Rect lastEnd;

private:
  // Declared last and so destroyed first, before the list and the frame that the handlers write
  // to.
  std::vector<sys::ObserverToken> tokens_;
};

class Vetoes : public TextFieldDelegate {
public:
  std::optional<bool> textFieldShouldBeginEditing(TextField&) override { return allowBegin; }
  std::optional<bool> textFieldShouldEndEditing(TextField&) override { return allowEnd; }
  std::optional<bool> shouldChangeCharactersInRange(TextField&, TextRange r, const std::string& s) override {
    // Noted before answering, so refused edits are in the list too.
    ranges.push_back(r);
    return s != "x";
  }
  std::optional<bool> textFieldShouldReturn(TextField&) override {
    ++returns;
    // Leaves the question unanswered, so the field's own rule for the return key applies.
    return std::nullopt;
  }
  bool allowBegin = true;
  bool allowEnd = true;
  std::vector<TextRange> ranges;
  int returns = 0;
};

TEST_F(ResponderTest, BecomingFirstResponderRaisesTheKeyboardAndResigningLowersIt) {
  listen();
  auto w = makeKeyWindow();
  auto a = std::make_shared<TextField>(Rect(10, 100, 200, 30));
  auto b = std::make_shared<TextField>(Rect(10, 140, 200, 30));
  w->addSubview(a);
  w->addSubview(b);
  ASSERT_TRUE(a->becomeFirstResponder());
  EXPECT_TRUE(a->isEditing());
  EXPECT_EQ(lastEnd, Rect(0, 568 - 216, 320, 216));
  ASSERT_TRUE(b->becomeFirstResponder());
  EXPECT_FALSE(a->isFirstResponder());
  ASSERT_TRUE(b->resignFirstResponder());
  // Passing from one field to the other announces the keyboard again without hiding it in between.
  EXPECT_EQ(names, (std::vector<std::string>{KeyboardWillShowNotification, KeyboardDidShowNotification,
                                             KeyboardWillShowNotification, KeyboardDidShowNotification,
                                             KeyboardWillHideNotification, KeyboardDidHideNotification}));
  EXPECT_FALSE(Keyboard::isVisible());
}

TEST_F(ResponderTest, KeyboardHeightFollowsTheProfileAndACustomInputView) {
  listen();
  Device::current().setIdiom(Idiom::Pad);
  auto w = makeKeyWindow();
  auto f = std::make_shared<TextField>(Rect(10, 100, 200, 30));
  w->addSubview(f);
  f->becomeFirstResponder();
  EXPECT_EQ(lastEnd, Rect(0, 768 - 350, 1024, 350));
  f->resignFirstResponder();
  // The view's own height replaces the profile's 350, so the top moves from 418 to 508. The field
  // resigned first, so the keyboard is raised anew with this view.
  f->setInputView(std::make_shared<View>(Rect(0, 0, 1024, 260)));
  f->becomeFirstResponder();
  EXPECT_EQ(lastEnd, Rect(0, 768 - 260, 1024, 260));
}

TEST_F(ResponderTest, DelegateVetoesBeginEndAndChanges) {
  listen();
  auto w = makeKeyWindow();
  auto f = std::make_shared<TextField>(Rect(10, 100, 200, 30));
  w->addSubview(f);
  auto d = std::make_shared<Vetoes>();
  f->setDelegate(d);
  d->allowBegin = false;
  EXPECT_FALSE(f->becomeFirstResponder());
  EXPECT_TRUE(names.empty());
  d->allowBegin = true;
  ASSERT_TRUE(f->becomeFirstResponder());
  EXPECT_TRUE(EventInjector::typeText("ab"));
  EXPECT_FALSE(f->insertText("x"));
  EXPECT_EQ(f->text(), "ab");
  EXPECT_TRUE(f->deleteBackward());
  EXPECT_EQ(f->text(), "a");
  // Typing ab asks once per character, at 0 and at 1; the refused x asks at 2; deleting asks for
  // the one unit before the cursor, at 1 with length 1.
  EXPECT_EQ(d->ranges, (std::vector<TextRange>{{0, 0}, {1, 0}, {2, 0}, {1, 1}}));
  d->allowEnd = false;
  EXPECT_FALSE(f->resignFirstResponder());
  EXPECT_TRUE(f->isFirstResponder());
  d->allowEnd = true;
  EXPECT_TRUE(f->resignFirstResponder());
  long changes = std::count(names.begin(), names.end(), std::string(TextFieldTextDidChangeNotification));
  // Two typed characters and one deletion; the refused x is not announced.
  EXPECT_EQ(changes, 3);
}

TEST_F(ResponderTest, EditingCountsUtf16UnitsAndDeletesWholeCharacters) {
  auto w = makeKeyWindow();
  auto f = std::make_shared<TextField>(Rect(10, 100, 200, 30));
  w->addSubview(f);
  f->becomeFirstResponder();
  EventInjector::typeText("上证😀8");
  // 2 for the Chinese characters, 2 for the emoji's surrogate pair and 1 for the digit.
  EXPECT_EQ(f->cursor(), 5u);
  f->setCursor(4);  // after the emoji (two units)
  f->deleteBackward();
  EXPECT_EQ(f->text(), "上证8");
  // Both units of the emoji went, so the cursor moves from 4 to 2 and the next insertion lands
  // between 证 and 8.
  EXPECT_EQ(f->cursor(), 2u);
  f->insertText("指数");
  EXPECT_EQ(f->text(), "上证指数8");
}

TEST_F(ResponderTest, ReturnEndsEditingOnlyWithAnEndOnExitAction) {
  auto w = makeKeyWindow();
  auto f = std::make_shared<TextField>(Rect(10, 100, 200, 30));
  w->addSubview(f);
  auto d = std::make_shared<Vetoes>();
  f->setDelegate(d);
  f->becomeFirstResponder();
  EventInjector::typeText("\n");
  EXPECT_EQ(d->returns, 1);
  EXPECT_TRUE(f->isFirstResponder());
  int exits = 0;
  // An action for this event is what lets the return key end editing; the delegate gives no answer
  // either time.
  f->addAction([&](Control&) { ++exits; }, ControlEventEditingDidEndOnExit);
  EventInjector::typeText("\n");
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(f->isFirstResponder());
}

TEST_F(ResponderTest, TappingAFieldStartsEditingAndSecureEntryShowsBullets) {
  auto w = makeKeyWindow();
  auto f = std::make_shared<TextField>(Rect(10, 100, 200, 30));
  f->setSecureTextEntry(true);
  w->addSubview(f);
  ASSERT_TRUE(EventInjector::tapView(*f));
  EXPECT_TRUE(f->isFirstResponder());
  EventInjector::typeText("123");
  EXPECT_EQ(f->displayText(), "\u2022\u2022\u2022");
  EXPECT_EQ(f->text(), "123");
}

TEST_F(ResponderTest, HidingOrRemovingTheFirstResponderResignsIt) {
  auto w = makeKeyWindow();
  auto f = std::make_shared<TextField>(Rect(10, 100, 200, 30));
  w->addSubview(f);
  f->becomeFirstResponder();
  f->removeFromSuperview();
  EXPECT_EQ(Responder::currentFirstResponder(), nullptr);
  // Back in the window first, so that the second half tests hiding alone.
  w->addSubview(f);
  f->becomeFirstResponder();
  f->setHidden(true);
  EXPECT_FALSE(f->isFirstResponder());
}

TEST_F(ResponderTest, TextViewGrowsWithItsLines) {
  auto w = makeKeyWindow();
  auto tv = std::make_shared<TextView>(Rect(0, 0, 100, 100));
  tv->setFont(gfx::Font::system(10));  // 5 per Latin character, lines of 12.5
  w->addSubview(tv);
  tv->setText("aaaa bbbb cccc dddd");      // 90 wide inside insets and padding: 18 chars a line
  // 19 characters don't fit in 18, so the last word wraps.
  EXPECT_EQ(tv->numberOfLines(), 2);
  EXPECT_DOUBLE_EQ(tv->contentSize().height, 8 + 25 + 8);
  ASSERT_TRUE(tv->becomeFirstResponder());
  tv->insertText(" eeee ffff gggg hhhh");
  // Each line takes three words (14 characters; a fourth would make 19), so the eight words need
  // three lines.
  EXPECT_EQ(tv->numberOfLines(), 3);
}

// Ranges are UTF-16 units of the text; the runs the view keeps and draws are its bytes.
TEST_F(ResponderTest, TextViewAttributeRunsFollowTheTextAndAreDrawn) {
  auto w = makeKeyWindow();
  auto tv = std::make_shared<TextView>(Rect(0, 0, 200, 100));
  w->addSubview(tv);
  tv->setText("买入 12.35 元");  // 买入 is 2 units and 6 bytes
  const gfx::TextAttributes red{gfx::Color::red(), std::nullopt, std::nullopt};
  // The text has 10 units, so 3 + 20 runs past it and the whole range is refused, not cut short.
  EXPECT_FALSE(tv->addTextAttributes(red, {3, 20})) << "past the end";
  EXPECT_TRUE(tv->attributeRuns().empty());
  ASSERT_TRUE(tv->addTextAttributes(red, {3, 5}));
  // Unit 3 is byte 7: 6 bytes for the two characters and 1 for the space. The digits and the point
  // take one byte each, so the length stays 5.
  EXPECT_EQ(tv->attributeRuns(), (gfx::TextRuns{{7, 5, red}}));

  gfx::RecordingContext ctx;
  tv->drawRect(ctx, tv->bounds());
  auto texts = ctx.ops(gfx::DrawOp::Kind::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].textOptions.runs, tv->attributeRuns());

  // Typing before the run moves it; the typed text is plain.
  ASSERT_TRUE(tv->becomeFirstResponder());
  tv->setCursor(0);
  tv->insertText("拟");
  EXPECT_EQ(tv->text(), "拟买入 12.35 元");
  // The new character takes 3 bytes, so 7 becomes 10.
  EXPECT_EQ(tv->attributeRuns(), (gfx::TextRuns{{10, 5, red}}));

  // Secure entry draws bullets, which the runs do not describe.
  tv->setSecureTextEntry(true);
  // Otherwise the text at index 0 would still be the one from the first drawing.
  ctx.clear();
  tv->drawRect(ctx, tv->bounds());
  EXPECT_TRUE(ctx.ops(gfx::DrawOp::Kind::Text).at(0).textOptions.runs.empty());

  tv->setText("新的文字");
  EXPECT_TRUE(tv->attributeRuns().empty()) << "a new text starts plain";
}

}  // namespace
