/*
 * Drives the shared number keyboard by its keys and checks what reaches the input it is bound to.
 * An input binds itself by becoming first responder; focused() does this for a new field, and
 * press() then turns characters into key presses. Inputs with type=isnumber follow the price
 * rules, others take the keys as they come. Because there is one keyboard for all inputs, tests
 * that need a new one reset the shared objects first.
 */
#include <gtest/gtest.h>

#include "control_recorder.h"
#include "controls/qzr_keyboard_view.h"
#include "controls/qzr_ui_label.h"
#include "controls/qzr_ui_text_field.h"
#include "controls_fixture.h"
#include "platform/sys/shared_reset.h"

namespace {

class KeyboardViewTest : public qzrtest::ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    keyboard = qzrKeyboardView::shareKeyboardView();
    // The tests use the pointer unchecked. A fatal failure in SetUp keeps the test body from
    // running with null.
    ASSERT_NE(keyboard, nullptr);
  }
  // Presses keys by their titles ("." is the point key, "<" backspace).
  void press(const std::string& keys) {
    for (char k : keys) {
      // Digits 1 to 9 are their own tags, but 0 has tag 10. "3.<4" presses 3, 901, 904 and 4.
      long tag = k == '.' ? 901 : k == '<' ? 904 : (k == '0' ? 10 : k - '0');
      ui::Button* key = keyboard->keyWithTag(tag);
      ASSERT_NE(key, nullptr) << k;
      keyboard->onButtonPressed(*key);
    }
  }
  std::shared_ptr<qzrUITextField> focused(std::string_view property, std::int64_t decimals = 2) {
    auto f = qzrUITextField::initWithProperty(property);
    f->setQzrdotvalue(decimals);
    // Taking the focus binds the keyboard to this field. EXPECT is used since ASSERT works only in
    // functions that return void.
    EXPECT_TRUE(f->becomeFirstResponder());
    return f;
  }
  std::shared_ptr<qzrKeyboardView> keyboard;
};

TEST_F(KeyboardViewTest, LoadsItsLayoutOnceWithEveryKeyTheControlsNeed) {
  EXPECT_EQ(keyboard->frame(), gfx::Rect(0, 0, 320, 216));
  EXPECT_EQ(qzrKeyboardView::shareKeyboardView(), keyboard);
  for (long tag : {1L, 2L, 9L, 10L, 901L, 902L, 903L, 904L, 907L, 908L}) EXPECT_NE(keyboard->keyWithTag(tag), nullptr) << tag;
  EXPECT_EQ(keyboard->keyWithTag(901)->currentTitle(), ".");
  EXPECT_EQ(keyboard->keyWithTag(10)->currentTitle(), "0");
}

TEST_F(KeyboardViewTest, IsMadeForTheOrientationAtFirstUseAndKeepsItsSize) {
  // Drops the keyboard that SetUp made, so the next request builds one for the orientation set
  // below. Without this the 320-point portrait keyboard would come back.
  sys::SharedReset::resetAll();
  ui::Device::current().setOrientation(ui::InterfaceOrientation::LandscapeLeft);
  auto wide = qzrKeyboardView::shareKeyboardView();
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->frame().size, (gfx::Size{480, 162}));
  ui::Device::current().setOrientation(ui::InterfaceOrientation::Portrait);
  EXPECT_EQ(qzrKeyboardView::shareKeyboardView()->frame().size, (gfx::Size{480, 162}));
}

TEST_F(KeyboardViewTest, MissingLayoutGivesNoKeyboardAndFieldsUseTheSystemOne) {
  sys::SharedReset::resetAll();
  // Comes after the reset: a keyboard that is already loaded would be returned without looking for
  // its layout.
  useTemporaryResources();
  EXPECT_EQ(qzrKeyboardView::shareKeyboardView(), nullptr);
  auto f = qzrUITextField::initWithProperty("keyboardtype=number");
  EXPECT_FALSE(f->usesOwnKeyboard());
  EXPECT_EQ(f->inputView(), nullptr);
}

struct PriceCase {
  std::string keys;
  std::string expected;
};

TEST_F(KeyboardViewTest, PriceModeLimitsPointsDecimalsAndLeadingZeros) {
  // A point on an empty field gets a zero in front, and a second point is refused. In "12.345" the
  // 5 would be a third decimal, over the limit of two. A digit replaces a lone zero, so "007" ends
  // as "7". In "3.<4" the backspace takes the point away and 4 makes "34".
  const PriceCase cases[] = {
      {".", "0."}, {"..", "0."},        {"12.345", "12.34"}, {"007", "7"}, {"00", "0"},
      {"1.5.", "1.5"}, {"12<", "1"},    {"3.<4", "34"},
  };
  for (const auto& c : cases) {
    auto f = focused("keyboardtype=number|type=isnumber");
    press(c.keys);
    EXPECT_EQ(f->text(), c.expected) << c.keys;
    f->resignFirstResponder();
  }
}

TEST_F(KeyboardViewTest, PriceModeActsAtTheEndWhateverTheCursor) {
  auto price = focused("keyboardtype=number|type=isnumber|text=123");
  price->setCursor(1);
  press("4");
  EXPECT_EQ(price->text(), "1234");
  price->resignFirstResponder();

  auto plain = focused("keyboardtype=number|text=123");
  plain->setCursor(1);
  // Without type=isnumber the keys insert at the cursor, after the 1, and a second point is
  // accepted.
  press("4..");
  EXPECT_EQ(plain->text(), "14..23");
}

TEST_F(KeyboardViewTest, PriceKeysRunTheFieldsLengthLimit) {
  auto recorder = std::make_shared<qzrtest::ControlRecorder>();
  auto f = focused("keyboardtype=number|type=isnumber|maxlen=4|maxaction=1");
  f->setQzrdelegate(std::weak_ptr<qzrUIBaseViewTextDelegate>(recorder));
  // The fourth key reaches maxlen. With maxaction=1 the field then gives up the focus and reports
  // its text.
  press("1234");
  EXPECT_EQ(f->text(), "1234");
  EXPECT_FALSE(f->isFirstResponder());
  EXPECT_EQ(recorder->calls.back(), "textmaxlen:1234");
}

TEST_F(KeyboardViewTest, ModeBitsDisableTheSwitchAndPointKeys) {
  // The two bits together switch off keys 908 and 901. A later call replaces the mode instead of
  // adding to it, so 0 enables both again.
  keyboard->setKeyboardViewType(2 | 4);
  EXPECT_FALSE(keyboard->keyWithTag(908)->isEnabled());
  EXPECT_FALSE(keyboard->keyWithTag(901)->isEnabled());
  EXPECT_TRUE(keyboard->keyWithTag(907)->isEnabled());
  keyboard->setKeyboardViewType(0);
  EXPECT_TRUE(keyboard->keyWithTag(908)->isEnabled());
  EXPECT_TRUE(keyboard->keyWithTag(901)->isEnabled());
}

TEST_F(KeyboardViewTest, HideAndSwitchKeysActOnTheBoundInput) {
  auto f = focused("keyboardtype=number");
  // Key 907 takes this keyboard away from the field but leaves the focus, and onClick123 puts it
  // back. Key 903 ends the input and also clears the binding.
  keyboard->onButtonPressed(*keyboard->keyWithTag(907));
  EXPECT_EQ(f->inputView(), nullptr);
  EXPECT_TRUE(f->isFirstResponder());
  keyboard->onClick123();
  EXPECT_EQ(f->inputView(), keyboard);
  keyboard->onButtonPressed(*keyboard->keyWithTag(903));
  EXPECT_FALSE(f->isFirstResponder());
  EXPECT_EQ(keyboard->textView(), nullptr);
  // Unbound: keys do nothing but click.
  int clicks = keyboard->clickCount();
  press("5");
  EXPECT_EQ(f->text(), "");
  EXPECT_EQ(keyboard->clickCount(), clicks + 1);
}

TEST_F(KeyboardViewTest, TypesIntoANumericTextView) {
  auto view = qzrUITextView::initWithProperty("keyboardtype=number|type=isnumber");
  EXPECT_EQ(view->inputView(), keyboard);
  ASSERT_TRUE(view->becomeFirstResponder());
  EXPECT_EQ(keyboard->textView().get(), view.get());
  // The limit is set on the keyboard itself here, after the view has bound it, so the 7 of "5.67"
  // is refused.
  keyboard->setQzrdotvalue(1);
  press("5.67");
  EXPECT_EQ(view->text(), "5.6");
}

TEST_F(KeyboardViewTest, AnUnsupportedInputIsLoggedAndLeftAlone) {
  // A plain view, neither text field nor text view. The press must get through without a usable
  // input, and CanInsert must refuse.
  auto label = std::make_shared<ui::View>();
  keyboard->setTextView(label);
  press("1");
  EXPECT_FALSE(keyboard->CanInsert(*keyboard->keyWithTag(1)));
}

}  // namespace
