/*
 * Checks the toast, a view over the whole window with a label in it that goes away by itself.
 * Style and text are set first; the show then sizes the label by its line count, places it, and
 * adds a dimming view unless a message box already has one up. After two seconds the toast hides,
 * and tests move through that time with EventInjector::settle.
 */
#include "core/qzr_message_label.h"

#include <gtest/gtest.h>

#include "core/qzr_message_box.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/label.h"
#include "ui_core_fixture.h"

namespace {

using gfx::Rect;

class ToastTest : public qzrtest::CoreUiTest {
protected:
  // Style and text go in before the show, as the label is laid out from both.
  std::shared_ptr<qzrMessageLabel> toast(const std::string& text, QzrLabelAttributes style = {}) {
    auto t = std::make_shared<qzrMessageLabel>();
    t->setArrtibuteForShow(style);
    t->setNsContent(text);
    t->ShowForView(nullptr);
    return t;
  }
  int dimmingViews() const {
    int n = 0;
    // The toast's dimming view carries the message box's tag, so this counts those of either kind.
    for (auto& v : window->subviews()) n += v->tag() == QZRUIMessageBox::kDimmingViewTag;
    return n;
  }
};

// Phone: label width 320 - 68 = 252, available height 568 - 20 - 84 = 464.
TEST_F(ToastTest, LabelGeometryByLinesAndPosition) {
  const gfx::Font font15 = gfx::Font::named("HelveticaNeue", 15);  // 18-point lines
  // One line would need 18 + 39 = 57 but gets at least 62; two lines get (2 + 1) x 21 = 63, five
  // get 5 x 20 = 100. A 62-point label starts at 201 + 39 = 240 in the centre and at 464 - 62 =
  // 402 at the bottom.
  struct Case {
    const char* name;
    std::string text;
    int64_t position;
    Rect frame;
    gfx::TextAlignment alignment;
  } cases[] = {
      {"one line, centre", "委托已提交", 0, Rect(34, (464 - 62) / 2.0 + 39, 252, 62), gfx::TextAlignment::Center},
      {"one line, bottom", "委托已提交", 1, Rect(34, 464 - 62, 252, 62), gfx::TextAlignment::Center},
      {"one line, near the top", "委托已提交", 2, Rect(34, 83, 252, 62), gfx::TextAlignment::Center},
      {"two lines", "第一行\n第二行", 0, Rect(34, (464 - 63) / 2.0 + 39, 252, 63), gfx::TextAlignment::Left},
      {"five lines, near the top", "1\n2\n3\n4\n5", 2, Rect(34, 83, 252, 100), gfx::TextAlignment::Left},
  };
  for (const auto& c : cases) {
    auto t = toast(c.text, {{"qzrLabelContentFont", font15}, {"qzrLabelShowPosition", c.position}});
    ASSERT_NE(t->pLabel(), nullptr) << c.name;
    EXPECT_EQ(t->pLabel()->frame(), c.frame) << c.name;
    EXPECT_EQ(t->pLabel()->textAlignment(), c.alignment) << c.name;
    EXPECT_EQ(t->pLabel()->text(), c.text);
    EXPECT_EQ(t->frame(), window->frame());
    // The hide takes a moment to remove the toast; settling lets it finish before the next case
    // shows its own.
    t->hide();
    ui::EventInjector::settle(0.5);
  }
}

TEST_F(ToastTest, StyleKeysAndDefaults) {
  auto plain = std::make_shared<qzrMessageLabel>();
  // With -1 no alignment is chosen and the line count decides: centre for one line, left for more.
  EXPECT_EQ(plain->nTextAlignment(), -1);
  EXPECT_EQ(plain->fCornRadius(), 2.5);
  EXPECT_EQ(plain->pContentFont(), gfx::Font::named("HelveticaNeue", 14));
  plain->setArrtibuteForShow({});
  EXPECT_EQ(plain->nShowPosition(), 0);

  auto styled = toast("右对齐", {{"qzrLabelTextAligment", int64_t{2}},
                                  {"qzrLabelCornRadius", 6.0},
                                  {"qzrLabelTextColor", gfx::Color::white()},
                                  {"qzrLabelBackgroudnColor", gfx::Color::blue()},
                                  {"qzrLabelBackgroundColor", gfx::Color::red()}});
  // A chosen alignment wins over the centring of a single line.
  EXPECT_EQ(styled->pLabel()->textAlignment(), gfx::TextAlignment::Right);
  EXPECT_EQ(styled->pLabel()->layer().cornerRadius, 6);
  EXPECT_EQ(styled->pLabel()->textColor(), gfx::Color::white());
  EXPECT_EQ(styled->pLabel()->backgroundColor(), gfx::Color::blue()) << "only the key as spelled counts";
  // 14-point lines are 16.8 high: one line is 62 points (the larger of 62 and 16 + 39).
  EXPECT_EQ(styled->pLabel()->frame().size.height, 62);
}

TEST_F(ToastTest, HidesItselfAfterTwoSeconds) {
  auto t = toast("两秒后消失");
  EXPECT_EQ(t->superview(), window.get());
  EXPECT_EQ(dimmingViews(), 1);
  ui::EventInjector::settle(1.9);
  EXPECT_EQ(t->superview(), window.get());
  // This makes 2.0 s in all; the toast itself may take 0.3 s more to leave the window.
  ui::EventInjector::settle(0.1);
  EXPECT_EQ(dimmingViews(), 0) << "the dimming view leaves at once";
  ui::EventInjector::settle(0.3);
  EXPECT_EQ(t->superview(), nullptr);
}

TEST_F(ToastTest, OverAMessageBoxItUsesTheBoxsDimmingView) {
  // The box is shown first, so the dimming view is its own and must outlast the toast.
  auto box = QZRUIMessageBox::create(window->frame(), 1, {});
  box->setM_nsContent("框");
  box->showForView(nullptr);
  auto t = toast("提示");
  EXPECT_EQ(t->pBackView(), nullptr);
  EXPECT_EQ(dimmingViews(), 1);
  EXPECT_EQ(window->subviews().back().get(), t.get());
  ui::EventInjector::settle(3);
  EXPECT_EQ(t->superview(), nullptr);
  EXPECT_EQ(dimmingViews(), 1) << "the box keeps its dimming view";
  EXPECT_EQ(box->superview(), window.get());
}

TEST_F(ToastTest, EmptyMessageShowsNothing) {
  const auto before = window->subviews().size();
  auto t = toast("");
  EXPECT_EQ(window->subviews().size(), before);
  EXPECT_EQ(t->pLabel(), nullptr);
  // Runs past the time at which a toast on screen would have hidden itself.
  ui::EventInjector::settle(3);
  EXPECT_EQ(t->superview(), nullptr);
}

}  // namespace
