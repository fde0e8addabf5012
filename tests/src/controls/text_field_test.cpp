/*
 * Checks how a text field turns its property string into alignment, limits and a choice of
 * keyboard, and how it reacts to focus, typing and pasting. The fixture builds a field and
 * attaches a recorder as its delegate; tests then focus the field, insert text and compare the
 * recorded calls, in order, with the expected ones. Where the shared keyboard matters,
 * watchKeyboard supplies a second log of show and hide notices. The tests choose the device with
 * usePad before creating a field, since the default frame and the keyboard depend on it.
 */
#include <gtest/gtest.h>

#include "control_recorder.h"
#include "controls/qzr_keyboard_view.h"
#include "controls/qzr_ui_text_field.h"
#include "controls_fixture.h"

namespace {

class TextFieldTest : public qzrtest::ControlsTest {
protected:
  // The delegate is handed over as a weak pointer, so the fixture must keep the recorder alive. It
  // is attached after the property string is applied, so reports made during that step are not
  // recorded.
  std::shared_ptr<qzrUITextField> field(std::string_view property) {
    auto f = qzrUITextField::initWithProperty(property);
    f->setQzrdelegate(std::weak_ptr<qzrUIBaseViewTextDelegate>(recorder));
    return f;
  }
  void type(qzrUITextField& f, const std::string& text) {
    // Works byte by byte, so it suits ASCII input; a multi-byte character would arrive in pieces.
    for (char c : text) {
      // Reaching maxlen can end the editing halfway through the text. The remaining characters are
      // dropped, as a field without focus gets no key presses.
      if (!f.isFirstResponder()) break;
      f.insertText(std::string(1, c));
    }
  }
  // Shared by the fields of one test, so calls add up until the test clears them.
  std::shared_ptr<qzrtest::ControlRecorder> recorder = std::make_shared<qzrtest::ControlRecorder>();
};

// The phone field is given a frame and the tablet field none, yet both end up with the device's
// default; on the tablet that is 1024 - 30 = 994 wide.
TEST_F(TextFieldTest, DefaultFrameReplacesAnyGivenFrameOnBothDevices) {
  auto phone = std::make_shared<qzrUITextField>(gfx::Rect(1, 2, 3, 4));
  EXPECT_EQ(phone->frame(), gfx::Rect(10, 7, 290, 30));
  usePad(true);
  auto pad = qzrUITextField::initWithProperty("");
  EXPECT_EQ(pad->frame(), gfx::Rect(10, 2, 1024 - 30, 30));
}

struct AlignCase {
  const char* property;
  std::string text;
  gfx::TextAlignment shown;
  gfx::TextAlignment editing;
};

// An explicit textalignment holds before and during editing, and its value may be in capitals.
// Without one, a field with initial text goes from centred to left on focus, and an empty field is
// left-aligned throughout.
TEST_F(TextFieldTest, InitialTextIsCentredUntilEditedUnlessAlignedExplicitly) {
  const AlignCase cases[] = {
      {"text=abc", "abc", gfx::TextAlignment::Center, gfx::TextAlignment::Left},
      {"text=abc|textalignment=right", "abc", gfx::TextAlignment::Right, gfx::TextAlignment::Right},
      {"textalignment=CENTER", "", gfx::TextAlignment::Center, gfx::TextAlignment::Center},
      {"placeholder=x", "", gfx::TextAlignment::Left, gfx::TextAlignment::Left},
  };
  for (const auto& c : cases) {
    auto f = field(c.property);
    EXPECT_EQ(f->text(), c.text) << c.property;
    EXPECT_EQ(f->textAlignment(), c.shown) << c.property;
    ASSERT_TRUE(f->becomeFirstResponder());
    EXPECT_EQ(f->textAlignment(), c.editing) << c.property;
    f->resignFirstResponder();
  }
}

// A non-empty string without a text entry empties the field but leaves settings it does not
// mention, here maxlen and the tag. An empty string changes nothing, so "xyz" survives.
TEST_F(TextFieldTest, ReconfiguringClearsTheTextOnlyForANonEmptyString) {
  auto f = field("text=abc|maxlen=4|tag=1000");
  f->setProperty("placeholder=p");
  EXPECT_EQ(f->text(), "");
  EXPECT_EQ(f->maxlen(), 4);  // not reset
  EXPECT_EQ(f->qzrtagcode(), "1000");
  f->setqzrUIBaseViewValue("xyz");
  f->setProperty("");
  EXPECT_EQ(f->getqzrUIBaseViewValue(), "xyz");
}

// What a property string should lead to on one device: `own` means the shared keyboard is
// installed as input view, `bits` are its mode flags and `platform` is the system keyboard type.
struct KeyboardCase {
  const char* property;
  bool pad;
  bool own;
  std::int32_t bits;
  ui::KeyboardType platform;
};

// A field that names no keyboard type still gets the own keyboard on a phone. The type=issys entry
// turns it off even for number, and on a tablet number leads to the platform keyboard.
TEST_F(TextFieldTest, ChoosesTheOwnKeyboardOnlyForNumericFieldsOnAPhone) {
  const KeyboardCase cases[] = {
      {"maxlen=6", false, true, 0, ui::KeyboardType::ASCIICapable},
      {"keyboardtype=number|type=isnumber", false, true, 1, ui::KeyboardType::ASCIICapable},
      {"keyboardtype=email", false, false, 8, ui::KeyboardType::EmailAddress},
      {"keyboardtype=number|type=issys", false, false, 8, ui::KeyboardType::NumbersAndPunctuation},
      {"keyboardtype=chinese", false, false, 8, ui::KeyboardType::Default},
      {"keyboardtype=numberonly", false, false, 8, ui::KeyboardType::NumberPad},
      {"keyboardtype=number", true, false, 0, ui::KeyboardType::NumbersAndPunctuation},
  };
  for (const auto& c : cases) {
    usePad(c.pad);
    auto f = field(c.property);
    EXPECT_EQ(f->usesOwnKeyboard(), c.own) << c.property;
    EXPECT_EQ(f->qzrKeyboardType(), c.bits) << c.property;
    EXPECT_EQ(f->keyboardType(), c.platform) << c.property;
    EXPECT_EQ(f->inputView() != nullptr, c.own) << c.property;
  }
}

// The sixth character fills the field, which gives up the focus before it reports that change.
// Hence focuseChanged comes ahead of the last textchange, already carrying the full text, and
// textmaxlen closes the list. The loop in type() then stops before "7".
TEST_F(TextFieldTest, ReachingMaxlenClosesTheKeyboardAndReportsCompletion) {
  auto& keyboard = watchKeyboard();
  auto f = field("keyboardtype=number|maxlen=6|maxaction=1");
  ASSERT_TRUE(f->becomeFirstResponder());
  type(*f, "1234567");
  EXPECT_EQ(f->text(), "123456");
  EXPECT_FALSE(f->isFirstResponder());
  std::vector<std::string> expected = {"beginEditText:",     "textchange:1",    "textchange:12",
                                       "textchange:123",     "textchange:1234", "textchange:12345",
                                       "focuseChanged:123456", "textchange:123456", "textmaxlen:123456"};
  EXPECT_EQ(recorder->calls, expected);
  EXPECT_EQ(keyboard, (std::vector<std::string>{"show:qzrUITextField", "hide:qzrUITextField"}));

  recorder->calls.clear();
  f->setText("");
  ASSERT_TRUE(f->becomeFirstResponder());
  // Eight characters inserted at once are cut to the first six, and completion is still reported.
  f->insertText("87654321");
  EXPECT_EQ(f->text(), "876543");
  EXPECT_EQ(recorder->calls.back(), "textmaxlen:876543");
}

// The action is ignored while no limit is set. It can follow in a separate call because maxlen
// survives reconfiguring.
TEST_F(TextFieldTest, MaxactionNeedsALengthLimitSetBeforeIt) {
  auto f = field("maxaction=1");
  EXPECT_FALSE(f->qzrsendaction());
  f->setProperty("maxlen=3");
  f->setProperty("maxaction=1");
  EXPECT_TRUE(f->qzrsendaction());
}

struct DecimalCase {
  const char* input;
  bool pasted;
  std::string expected;
};

// Typing past the allowed decimals is refused on both devices (on a phone a hardware
// keyboard bypasses the own keyboard); the tablet also ends the editing, as it did.
TEST_F(TextFieldTest, ExtraDecimalsAreCutToTheAllowedCount) {
  const DecimalCase cases[] = {
      {"12.345", false, "12.34"},
      {"12.3456", true, "12.34"},  // a paste keeps only the allowed decimals
      {"12.3", false, "12.3"},
      {"7.", false, "7."},
      {"6.805", false, "6.80"},
  };
  for (bool pad : {false, true}) {
    usePad(pad);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(pad ? "tablet " : "phone ") + c.input);
      auto f = field("type=isnumber");
      // Drops the focus reports left over from the previous case.
      recorder->calls.clear();
      ASSERT_TRUE(f->becomeFirstResponder());
      if (c.pasted) f->insertText(c.input);
      else type(*f, c.input);
      EXPECT_EQ(f->text(), c.expected);
      bool cut = c.expected != c.input;
      // Refused decimals end the editing on the tablet only; the phone field keeps the focus with
      // the shortened text.
      EXPECT_EQ(f->isFirstResponder(), !(cut && pad));
      EXPECT_EQ(recorder->calls.back(), "textchange:" + c.expected);
      f->resignFirstResponder();
    }
  }
}

// Two decimals are allowed by default. "12..345" passes because the part between the two dots is
// empty and what follows the second dot is not counted. A field without type=isnumber has no such
// limit.
TEST_F(TextFieldTest, CheckValidCountsOnlyTheFirstFractionForPriceInput) {
  auto f = field("type=isnumber");
  EXPECT_TRUE(f->CheckValid("12.34"));
  EXPECT_FALSE(f->CheckValid("12.345"));
  EXPECT_TRUE(f->CheckValid("12..345"));
  f->setQzrdotvalue(3);
  EXPECT_TRUE(f->CheckValid("12.345"));
  auto plain = field("maxlen=9");
  EXPECT_TRUE(plain->CheckValid("1.23456"));
}

// The check fails only for a visible, empty field with checkdata=1. The placeholder does not count
// as content.
TEST_F(TextFieldTest, InputCheckPassesHiddenOrFilledFields) {
  auto f = field("checkdata=1|placeholder=请输入");
  EXPECT_EQ(f->onCheckdata(), false);
  EXPECT_EQ(f->qzrPlaceholder(), "请输入");
  f->setHidden(true);
  EXPECT_EQ(f->onCheckdata(), true);
  f->setHidden(false);
  f->setText("1");
  EXPECT_EQ(f->onCheckdata(), true);
  EXPECT_EQ(field("placeholder=x")->onCheckdata(), true);
}

// Code that reacts to focuseChanged or to the hide notice must cope with a field that was never
// being edited.
TEST_F(TextFieldTest, GivingUpTheFocusReportsAndNotifiesEvenWhenNotFocused) {
  auto& keyboard = watchKeyboard();
  auto f = field("text=9");
  f->resignFirstResponder();
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"focuseChanged:9"});
  EXPECT_EQ(keyboard, std::vector<std::string>{"hide:qzrUITextField"});
}

// Type 5 is the number bit 1 plus 4, which "&nodot" adds. The decimals set on the field reach the
// keyboard on focus, and giving up the focus unbinds the field again.
TEST_F(TextFieldTest, FocusBindsTheSharedKeyboardWithTheFieldsBitsAndDecimals) {
  auto f = field("keyboardtype=number|type=isnumber&nodot");
  f->setQzrdotvalue(3);
  ASSERT_TRUE(f->becomeFirstResponder());
  auto keyboard = qzrKeyboardView::existingKeyboardView();
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(keyboard->textView().get(), f.get());
  EXPECT_EQ(keyboard->keyboardViewType(), 5);
  EXPECT_EQ(keyboard->qzrdotvalue(), 3);
  f->resignFirstResponder();
  EXPECT_EQ(keyboard->textView(), nullptr);
}

// One focus call produces two show notices, so a listener has to tolerate the repeat. The text
// area is inset by 5 on the left and still ends at 100.
TEST_F(TextFieldTest, OutlineEditorFieldCentresWhileEditingAndAnnouncesTheKeyboardAgain) {
  auto& log = watchKeyboard();
  auto f = QZRUITextField::create(gfx::Rect(0, 0, 100, 30));
  EXPECT_EQ(f->textRectForBounds(f->bounds()), gfx::Rect(5, 0, 95, 30));
  EXPECT_TRUE(f->becomeFirstResponder());
  EXPECT_EQ(f->textAlignment(), gfx::TextAlignment::Center);
  EXPECT_EQ(log, (std::vector<std::string>{"show:QZRUITextField", "show:QZRUITextField"}));
  EXPECT_EQ(f->layer().borderColor, gfx::Color::grey());
}

// A left view 20 wide moves the text start from 7 to 27 and narrows the area from 174 to 154, so
// the right edge stays at 181.
TEST_F(TextFieldTest, TextAreaLeavesRoomForCornersAndSideViews) {
  auto f = field("cornerradius=4");
  EXPECT_EQ(f->textRectForBounds(gfx::Rect(0, 0, 200, 30)), gfx::Rect(7, 0, 200 - 8 - 18, 30));
  f->setLeftView(std::make_shared<ui::View>(gfx::Rect(0, 0, 20, 30)));
  EXPECT_EQ(f->textRectForBounds(gfx::Rect(0, 0, 200, 30)), gfx::Rect(27, 0, 200 - 20 - 8 - 18, 30));
}

}  // namespace
