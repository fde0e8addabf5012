// The K-line chart's button-grid picker and indicator parameter editor: layout by row count
// and frame, tags, reuse and hiding on a reload, the highlight, taps back to the delegate,
// OK and cancel, and the keyboard when the editor hides; on phone and tablet.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart_views/qzr_ui_edit_value_view.h"
#include "chart_views/qzr_ui_picker_view.h"
#include "core/color_ext.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/window.h"
#include "support/home_fixture.h"

namespace {

// Puts the picker or the editor in a window with a recording delegate, feeds it rows, reloads it
// and checks the views it built, which are looked up by tag. PickerRows answers the picker from
// plain lists and notes the taps; EditorLog notes the editor's callbacks and the rows it hands
// over. Both fixtures share ChartPopupTest, which owns the window and the font metrics. A reload
// can shrink the frame it was given, so the helpers show() and use() set the frame again before
// reloading. Editor tests run once per device idiom, and that idiom must be set before the window
// is made.
class PickerRows : public qzrPickerViewDelegate {
public:
  std::vector<std::vector<std::string>> components;
  // Pairs hold the component first, while the delegate calls pass the row first, so the overrides
  // below swap the two.
  std::vector<std::pair<int64_t, int64_t>> marked;  // (component, row)
  std::vector<std::pair<int64_t, int64_t>> taps;    // (component, row)

  std::optional<int64_t> numberOfComponentsInqzrPickerView(qzrUIPickerView&) override {
    return static_cast<int64_t>(components.size());
  }
  std::optional<int64_t> qzrPickerView_numberOfRowsInComponent(qzrUIPickerView&, int64_t c) override {
    // The index is not checked: the picker may ask only for components below the count answered
    // above.
    return static_cast<int64_t>(components[c].size());
  }
  std::optional<std::string> qzrPickerView_titleForRow(qzrUIPickerView&, int64_t r, int64_t c) override {
    return components[c][r];
  }
  std::optional<bool> qzrPickerView_isSelectForRow(qzrUIPickerView&, int64_t r, int64_t c) override {
    // A linear search for the pair in component, row order; a row that is not marked answers
    // false, not an empty optional.
    return std::find(marked.begin(), marked.end(), std::make_pair(c, r)) != marked.end();
  }
  void qzrPickerView_didSelectRow(qzrUIPickerView&, int64_t r, int64_t c) override { taps.emplace_back(c, r); }
};

// Answers nothing at all.
class SilentPickerDelegate : public qzrPickerViewDelegate {};

std::vector<std::string> pickerTitles(int n) {
  std::vector<std::string> t;
  for (int i = 0; i < n; ++i) t.push_back("Row " + std::to_string(i));
  return t;
}

// Base for both popups. It does not make the window itself, because the editor tests must choose
// the device first and the window takes its size from that device's screen.
class ChartPopupTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    // Held for the whole test, so text is measured the same way from the first layout until
    // teardown.
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
  }
  void TearDown() override {
    // Undoes SetUp in reverse: window, platform state, metrics, then the home fixture.
    window.reset();
    ui::resetPlatformState();
    metrics_.reset();
    HomeTest::TearDown();
  }
  // Call this after the idiom is set, since the screen bounds are read here once.
  void makeWindow() {
    window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->makeKeyAndVisible();
  }
  std::shared_ptr<ui::Window> window;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

// ---- picker

class PickerTest : public ChartPopupTest {
protected:
  void SetUp() override {
    ChartPopupTest::SetUp();
    makeWindow();
    rows = std::make_shared<PickerRows>();
    picker = std::make_shared<qzrUIPickerView>();
    picker->setPickerDelegate(rows);
    window->addSubview(picker);
  }
  // Loads one component of n rows. The scroll offset and frame are set anew because the picker is
  // reused within a test and an earlier reload may have shrunk it, for example from 360 to 351
  // points with 11 rows.
  void show(int n, gfx::Rect frame) {
    rows->components = {pickerTitles(n)};
    picker->setContentOffset({0, 0});
    picker->setFrame(frame);
    picker->reloadAllComponents();
  }
  // Gives null when no button was ever built for that row; a button hidden by a later reload is
  // still found.
  ui::Button* button(int64_t c, int64_t r) { return picker->viewWithTagAs<ui::Button>(qzrUIPickerView::buttonTag(c, r)); }
  int shownButtons() {
    int n = 0;
    // Adds one for a subview that is a button and not hidden. Separators and the top line fail the
    // cast, and buttons kept from a longer list fail the second test.
    for (auto& v : picker->subviews()) n += dynamic_cast<ui::Button*>(v.get()) && !v->isHidden();
    return n;
  }
  std::shared_ptr<PickerRows> rows;
  std::shared_ptr<qzrUIPickerView> picker;
};

TEST_F(PickerTest, FrameShrinksOrScrollsByRowCount) {
  struct Case {
    int rows;
    gfx::Rect frame;
    gfx::Size frameAfter;
    bool scrolls;
    gfx::Size content;
  };
  // The heights follow 32 * rows - 1: 11 rows need 351, 18 need 575 and 1 needs 31. Ten rows need
  // 319, so the last two cases stand on either side of the limit: 319 fits exactly, 318 is one
  // point short and scrolls.
  const Case cases[] = {
      {11, {10, 40, 70, 360}, {70, 351}, false, {}},
      {18, {10, 40, 70, 300}, {70, 300}, true, {70, 575}},
      {1, {10, 40, 70, 300}, {70, 31}, false, {}},
      {10, {10, 40, 70, 319}, {70, 319}, false, {}},  // a list that just fits does not scroll
      {10, {10, 40, 70, 318}, {70, 318}, true, {70, 319}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    // Clears the size left by the case before, so the content size compared below has to come from
    // this reload.
    picker->setContentSize({});
    show(c.rows, c.frame);
    EXPECT_EQ(picker->frame().size, c.frameAfter);
    EXPECT_EQ(picker->frame().origin, c.frame.origin);
    EXPECT_EQ(picker->isScrollEnabled(), c.scrolls);
    if (c.scrolls) {
      EXPECT_EQ(picker->contentSize(), c.content);
    }
    // Buttons are built for rows outside the visible part too: all 18 exist in the 300-point
    // frame.
    EXPECT_EQ(shownButtons(), c.rows);
  }
}

TEST_F(PickerTest, RowsSitAtThe31PointPitchWithSeparatorsAndTopLine) {
  show(3, {0, 0, 70, 360});
  EXPECT_EQ(picker->backgroundColor(), colorWithQzrRGBStr("59,59,59"));
  auto* top = picker->viewWithTag(qzrUIPickerView::kTopLineTag);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->frame(), gfx::Rect(5, 1, 60, 1));
  EXPECT_EQ(top->backgroundColor(), colorWithQzrRGBStr("43,43,43"));
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    ui::Button* b = button(0, k);
    ASSERT_NE(b, nullptr);
    // Buttons are inset 5 points on both sides, so 70 gives a width of 60. Row 2 starts at 4 + 62
    // = 66 and ends at 90, just above its separator at 31 + 62 = 93.
    EXPECT_EQ(b->frame(), gfx::Rect(5, 4 + 31 * k, 60, 24));
    EXPECT_EQ(b->currentTitle(), "Row " + std::to_string(k));
    EXPECT_EQ(b->titleLabel()->font(), gfx::Font::named("HelveticaNeue", 12));
    EXPECT_EQ(b->layer().cornerRadius, 5);
    auto* line = picker->viewWithTag(qzrUIPickerView::separatorTag(k));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->frame(), gfx::Rect(5, 31 + 31 * k, 60, 1));
    EXPECT_FALSE(line->isHidden());
  }
}

TEST_F(PickerTest, TagsAcrossComponentsAndTapsReportRowAndComponent) {
  rows->components = {pickerTitles(5), pickerTitles(2)};
  picker->setFrame({0, 0, 70, 400});
  picker->reloadAllComponents();
  ASSERT_NE(button(0, 3), nullptr);
  // The tag is 100000 * (component + 1) + row, so row 3 of component 0 is 100003 and row 1 of
  // component 1 is 200001.
  EXPECT_EQ(button(0, 3)->tag(), 100003);
  ASSERT_NE(button(1, 1), nullptr);
  EXPECT_EQ(button(1, 1)->tag(), 200001);
  // Rows are counted across components: the second component's first row is the sixth.
  EXPECT_EQ(button(1, 0)->frame().y(), 4 + 31 * 5);
  // Separators are numbered by the running row, not per component: 5 + 2 rows end at index 6.
  EXPECT_NE(picker->viewWithTag(qzrUIPickerView::separatorTag(6)), nullptr);

  ASSERT_TRUE(ui::EventInjector::tapView(*button(0, 3)));
  ASSERT_TRUE(ui::EventInjector::tapView(*button(1, 1)));
  EXPECT_EQ(rows->taps, (std::vector<std::pair<int64_t, int64_t>>{{0, 3}, {1, 1}}));
}

// Reloads without setting the frame again, unlike show(). The 11 rows need 351 points and the
// frame is now exactly that, so an exact fit must count as fitting or the list would begin to
// scroll on its second reload.
TEST_F(PickerTest, ASecondReloadAtTheShrunkHeightStillDoesNotScroll) {
  show(11, {0, 0, 70, 360});
  picker->reloadAllComponents();
  EXPECT_EQ(picker->frame().size, gfx::Size(70, 351));
  EXPECT_FALSE(picker->isScrollEnabled());
}

TEST_F(PickerTest, HighlightFollowsTheMarksOnReload) {
  const gfx::Color mark = colorWithQzrRGBStr("150,106,29");
  // The white title reads on the mark.
  EXPECT_GE(gfx::contrastRatio(gfx::Color::white(), mark), 4.5);
  rows->marked = {{0, 2}};
  show(6, {0, 0, 70, 360});
  // Keys are written as component, comma, row; at() throws if the entry is missing, which fails
  // the test.
  EXPECT_EQ(picker->selectionBars()->at("0,2"), "1");
  EXPECT_EQ(button(0, 2)->backgroundColor(), mark);
  rows->marked = {{0, 4}};
  show(6, {0, 0, 70, 360});
  // Checks the unmarked rows as well, because row 2 reuses the button that was coloured before and
  // must be cleared again.
  for (int r = 0; r < 6; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(button(0, r)->backgroundColor(), r == 4 ? mark : gfx::Color::clear());
  }
  // One entry left means the reload dropped the old "0,2" and did not just add "0,4".
  EXPECT_EQ(picker->selectionBars()->size(), 1u);
}

TEST_F(PickerTest, FewerRowsReuseButtonsAndHideTheRest) {
  show(11, {0, 0, 70, 360});
  ui::Button* first = button(0, 0);
  const std::size_t views = picker->subviews().size();
  show(5, {0, 0, 70, 360});
  // Five rows need 32 * 5 - 1 = 159 points.
  EXPECT_EQ(picker->frame().size, gfx::Size(70, 159));
  EXPECT_FALSE(picker->isScrollEnabled());
  EXPECT_EQ(button(0, 0), first);
  // An equal count together with the same first button shows that views are neither added nor
  // removed when the list gets shorter.
  EXPECT_EQ(picker->subviews().size(), views);
  int hidden = 0;
  for (int r = 0; r < 11; ++r) hidden += button(0, r)->isHidden();
  // Rows 5 to 10 of the first list are left over, which makes 11 - 5 = 6.
  EXPECT_EQ(hidden, 6);
  for (int r = 5; r < 11; ++r) EXPECT_TRUE(picker->viewWithTag(qzrUIPickerView::separatorTag(r))->isHidden());
}

TEST_F(PickerTest, OwnersTagOnThePickerDoesNotHideItsRows) {
  // Gives the picker the same tag as its own button for row 1, 100001. If a reload took the picker
  // for that button, it would not find the real one and would add another, so the view count would
  // grow.
  picker->setTag(qzrUIPickerView::buttonTag(0, 1));
  show(3, {0, 0, 70, 360});
  const std::size_t views = picker->subviews().size();
  show(3, {0, 0, 70, 360});
  EXPECT_EQ(picker->subviews().size(), views);
}

TEST_F(PickerTest, WithoutAnswersOrDelegateThePickerStaysBlank) {
  // Builds four rows first, so that the reloads below have something to hide.
  show(4, {0, 0, 70, 360});
  auto silent = std::make_shared<SilentPickerDelegate>();
  picker->setPickerDelegate(silent);
  picker->setFrame({0, 0, 70, 360});
  picker->reloadAllComponents();
  // With no answer the picker falls back to one component, whose list is empty.
  EXPECT_EQ(picker->numberOfComponents(), 1);
  ASSERT_TRUE(picker->arrayData());
  EXPECT_EQ(picker->arrayData()->size(), 1u);
  EXPECT_TRUE(picker->arrayData()->front().empty());
  EXPECT_EQ(shownButtons(), 0);
  // With no rows the frame keeps its given height; it is not shrunk to nothing.
  EXPECT_EQ(picker->frame().size, gfx::Size(70, 360));

  // Without a delegate the reload hides everything and keeps the old lists.
  picker->setPickerDelegate({});
  picker->reloadAllComponents();
  for (auto& v : picker->subviews()) EXPECT_TRUE(v->isHidden());
}

// Only the row count is answered, so the component count falls back to one and both titles to
// empty strings. The rows still count for the height: 32 * 2 - 1 = 63.
TEST_F(PickerTest, TitlesNotAnsweredAreEmptyRows) {
  class TitleLess : public qzrPickerViewDelegate {
  public:
    std::optional<int64_t> qzrPickerView_numberOfRowsInComponent(qzrUIPickerView&, int64_t) override { return 2; }
  };
  auto d = std::make_shared<TitleLess>();
  picker->setPickerDelegate(d);
  picker->setFrame({0, 0, 70, 360});
  picker->reloadAllComponents();
  EXPECT_EQ(picker->arrayData()->front(), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(shownButtons(), 2);
  EXPECT_EQ(picker->frame().height(), 63);
}

TEST_F(PickerTest, TapAfterTheDelegateIsGoneDoesNothing) {
  show(3, {0, 0, 70, 360});
  ui::Button* b = button(0, 1);
  rows.reset();
  // The tap list went away with the fixture's delegate, so there is nothing to compare. The test
  // passes when the tap reaches the button and the handler copes without a delegate.
  ASSERT_TRUE(ui::EventInjector::tapView(*b));
}

// ---- editor

class EditorLog : public qzrEditViewDelegate {
public:
  std::vector<std::string> calls;
  sys::Value lastRows;
  // Keeps the rows as they stand at the callback, so tests can check that the fields were written
  // back before the delegate was told.
  void qzrEditView_didEditValue(qzrUIEditValueView&, sys::Value& rows) override {
    calls.push_back("didEditValue");
    lastRows = rows;
  }
  void qzrEditView_shouldBeginEdit(qzrUIEditValueView&, ui::TextField& f) override {
    calls.push_back("begin " + std::to_string(f.tag()));
  }
  void qzrEditView_shouldEndEdit(qzrUIEditValueView&, ui::TextField& f) override {
    calls.push_back("end " + std::to_string(f.tag()));
  }
};

// Row i is titled N(i + 1) with the value 5 * (i + 1) as text: "5", "10", "15". Tests compare
// against a fresh set from here to see whether the editor changed its rows.
sys::Value editorRows(int n) {
  sys::Value rows = sys::Value::array();
  for (int i = 0; i < n; ++i) {
    rows.push_back({{"title", "N" + std::to_string(i + 1)}, {"value", std::to_string(5 * (i + 1))}, {"index", i}});
  }
  return rows;
}

class EditorTest : public ChartPopupTest, public ::testing::WithParamInterface<ui::Idiom> {
protected:
  void SetUp() override {
    ChartPopupTest::SetUp();
    // Must come after the base SetUp, which resets the platform state, and before makeWindow(),
    // which reads the screen size.
    ui::Device::current().setIdiom(GetParam());
    makeWindow();
    log = std::make_shared<EditorLog>();
    editor = std::make_shared<qzrUIEditValueView>();
    editor->setDelegate(log);
    window->addSubview(editor);
  }
  bool pad() const { return GetParam() == ui::Idiom::Pad; }
  // These sizes are the expected ones, written out here and not asked of the editor, so a changed
  // size in the editor shows up as a failure.
  double rowHeight() const { return pad() ? 45 : 30; }
  double controlHeight() const { return pad() ? 30 : 20; }
  double buttonWidth() const { return pad() ? 75 : 50; }
  // Title and rows go in before the frame, because a changed frame already rebuilds the views. The
  // explicit reload covers an unchanged frame, which does not rebuild. Showing comes last, since
  // cancel leaves the editor hidden.
  void use(sys::Value rows, std::string tip, gfx::Rect frame) {
    editor->setTitleTip(std::move(tip));
    editor->setArrayData(std::move(rows));
    editor->setFrame(frame);
    editor->reloadAllComponents();
    editor->setHidden(false);
  }
  ui::TextField* field(int n) { return editor->viewWithTagAs<ui::TextField>(qzrUIEditValueView::kFieldTagBase + n); }
  ui::Label* caption(int n) { return editor->viewWithTagAs<ui::Label>(qzrUIEditValueView::kCaptionTagBase + n); }
  ui::Button* ok() { return editor->viewWithTagAs<ui::Button>(qzrUIEditValueView::kOKButtonTag); }
  ui::Button* cancel() { return editor->viewWithTagAs<ui::Button>(qzrUIEditValueView::kCancelButtonTag); }

  std::shared_ptr<EditorLog> log;
  std::shared_ptr<qzrUIEditValueView> editor;
};

TEST_P(EditorTest, ShrinksWhenTheRowsFitAndScrollsOtherwise) {
  const double rh = rowHeight();
  struct Case {
    int rows;
    bool header;
    double height;
  };
  const Case cases[] = {{3, false, 200}, {12, false, 200}, {2, true, 400}, {20, true, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rows << (c.header ? " with header" : ""));
    use(editorRows(c.rows), c.header ? "MACD" : "", {20, 50, 200, c.height});
    const double top = c.header ? rh : 0;
    // A row takes its height plus 2 points, and the header one row height. The button strip adds
    // another row height outside the scroll view, so two rows with a header on a phone need 64 +
    // 30 + 30 = 124.
    const double content = c.rows * (rh + 2) + top;
    ui::ScrollView* scroll = editor->scrollView();
    ASSERT_NE(scroll, nullptr);
    // On both devices the first and third cases shrink and the others scroll. No case fills the
    // height exactly, so that limit is not covered here.
    if (rh + content < c.height) {
      EXPECT_EQ(editor->frame(), gfx::Rect(20, 50, 200, rh + content));
      EXPECT_EQ(scroll->frame(), gfx::Rect(0, 0, 200, content));
      EXPECT_FALSE(scroll->isScrollEnabled());
    } else {
      EXPECT_EQ(editor->frame(), gfx::Rect(20, 50, 200, c.height));
      EXPECT_EQ(scroll->frame(), gfx::Rect(0, 0, 200, c.height - rh));
      EXPECT_TRUE(scroll->isScrollEnabled());
      EXPECT_EQ(scroll->contentSize(), gfx::Size(200, content));
    }
    // Buttons under the scroll view, inside the editor.
    const double by = (rh - controlHeight()) / 2 + editor->frame().height() - rh;
    // The buttons are centred in the bottom strip. For the phone editor shrunk to 126 points that
    // is 5 + 126 - 30 = 101.
    EXPECT_EQ(ok()->frame(), gfx::Rect(5, by, buttonWidth(), controlHeight()));
    EXPECT_EQ(cancel()->frame(), gfx::Rect(200 - 5 - buttonWidth(), by, buttonWidth(), controlHeight()));
  }
}

// Pins the results as plain numbers, where the test above works them out by formula. Phone: 3 * 32
// + 30 = 126 and 12 * 32 = 384. Tablet: 3 * 47 + 45 = 186 and 12 * 47 = 564.
TEST_P(EditorTest, FiguresOfTheEdgeCasesByDevice) {
  // Three rows without header in a 200-point editor shrink it; twelve rows scroll.
  use(editorRows(3), "", {0, 0, 200, 200});
  EXPECT_EQ(editor->frame().height(), pad() ? 186 : 126);
  EXPECT_FALSE(editor->scrollView()->isScrollEnabled());
  use(editorRows(12), "", {0, 0, 200, 200});
  EXPECT_EQ(editor->scrollView()->frame().height(), pad() ? 155 : 170);
  EXPECT_TRUE(editor->scrollView()->isScrollEnabled());
  EXPECT_EQ(editor->scrollView()->contentSize().height, pad() ? 564 : 384);
}

TEST_P(EditorTest, RowsHeaderAndButtonsAreLaidOutByDevice) {
  const double rh = rowHeight(), ch = controlHeight();
  use(editorRows(2), "参数设置", {0, 0, 240, 600});
  auto* header = editor->viewWithTagAs<ui::Label>(qzrUIEditValueView::kHeaderTag);
  ASSERT_NE(header, nullptr);
  EXPECT_FALSE(header->isHidden());
  EXPECT_EQ(header->text(), "参数设置");
  EXPECT_EQ(header->frame(), gfx::Rect(0, 0, 240, rh));
  EXPECT_EQ(header->textAlignment(), gfx::TextAlignment::Center);
  EXPECT_EQ(editor->viewWithTag(qzrUIEditValueView::kHeaderLineTag)->frame(), gfx::Rect(5, rh, 230, 1));
  EXPECT_EQ(editor->backgroundColor(), colorWithQzrRGBStr("59,59,59"));
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    // Centred in the row, below the header, one point up: 34 and 64 on a phone, 51.5 and 96.5 on a
    // tablet.
    const double y = (rh - ch) / 2 + rh + rh * n - 1;
    ASSERT_NE(caption(n), nullptr);
    EXPECT_EQ(caption(n)->frame(), gfx::Rect(5, y, 115, ch));
    EXPECT_EQ(caption(n)->text(), "N" + std::to_string(n + 1));
    EXPECT_EQ(caption(n)->textColor(), gfx::Color::white());
    ASSERT_NE(field(n), nullptr);
    // The field starts 3 points right of the middle and ends 5 points before the edge: 240 / 2 + 3
    // = 123, and 123 + 112 = 235.
    EXPECT_EQ(field(n)->frame(), gfx::Rect(123, y, 112, ch));
    EXPECT_EQ(field(n)->text(), std::to_string(5 * (n + 1)));
    EXPECT_EQ(field(n)->keyboardType(), ui::KeyboardType::NumberPad);
    EXPECT_EQ(field(n)->borderStyle(), ui::TextBorderStyle::RoundedRect);
    EXPECT_TRUE(field(n)->isEnabled());
    EXPECT_EQ(editor->viewWithTag(qzrUIEditValueView::kRowLineTagBase + n)->frame(), gfx::Rect(5, rh * (n + 1), 230, 1));
  }
  EXPECT_EQ(ok()->currentTitle(), "确定");
  EXPECT_EQ(cancel()->currentTitle(), "取消");
  ASSERT_NE(ok()->currentBackgroundImage(), nullptr);
  // The image has the same size on both devices, although the tablet button is 75 by 30.
  EXPECT_EQ(ok()->currentBackgroundImage()->size(), gfx::Size(50, 20));
}

TEST_P(EditorTest, OkWritesShownFieldsAndCancelLeavesTheRows) {
  use(editorRows(3), "", {0, 0, 200, 300});
  field(1)->setText("99");
  field(2)->setText("abc");
  ASSERT_TRUE(ui::EventInjector::tapView(*cancel()));
  EXPECT_TRUE(editor->isHidden());
  // Typed text lives only in the fields until OK is tapped, so cancel has nothing to undo in the
  // rows.
  EXPECT_EQ(editor->arrayData(), editorRows(3));
  EXPECT_TRUE(log->calls.empty());

  use(editorRows(3), "", {0, 0, 200, 300});
  // The reload fills the fields from the rows again, so the cancelled "99" is gone.
  EXPECT_EQ(field(1)->text(), "10");
  field(0)->setText("");
  field(1)->setText("99");
  field(2)->setText("abc");
  ASSERT_TRUE(ui::EventInjector::tapView(*ok()));
  EXPECT_FALSE(editor->isHidden());  // the delegate hides it
  ASSERT_EQ(log->calls, std::vector<std::string>{"didEditValue"});
  sys::Value expected = editorRows(3);
  expected[0]["value"] = "";
  expected[1]["value"] = "99";
  expected[2]["value"] = "abc";  // passed on unchecked
  // The delegate's rows and the editor's own hold the same edits after OK.
  EXPECT_EQ(log->lastRows, expected);
  EXPECT_EQ(editor->arrayData(), expected);
}

TEST_P(EditorTest, SecondUseWithFewerRowsHidesTheExtraRows) {
  use(editorRows(5), "MA", {0, 0, 200, 400});
  use(editorRows(2), "", {0, 0, 200, 400});
  for (int n = 0; n < 5; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(field(n)->isHidden(), n >= 2);
    EXPECT_EQ(caption(n)->isHidden(), n >= 2);
    EXPECT_EQ(editor->viewWithTag(qzrUIEditValueView::kRowLineTagBase + n)->isHidden(), n >= 2);
  }
  EXPECT_TRUE(editor->viewWithTag(qzrUIEditValueView::kHeaderTag)->isHidden());
  // The hidden fields of the first use are not written back.
  field(3)->setText("7");
  ASSERT_TRUE(ui::EventInjector::tapView(*ok()));
  // Field 3 still exists and holds "7", but OK goes through the two current rows only.
  EXPECT_EQ(log->lastRows.size(), 2u);
  EXPECT_EQ(log->lastRows, editorRows(2));
}

TEST_P(EditorTest, HidingWhileEditingDismissesTheKeyboard) {
  use(editorRows(2), "", {0, 0, 200, 300});
  ASSERT_TRUE(field(1)->becomeFirstResponder());
  EXPECT_TRUE(field(1)->isEditing());
  EXPECT_TRUE(ui::Keyboard::isVisible());
  ASSERT_TRUE(ui::EventInjector::typeText("3"));
  editor->setHidden(true);
  EXPECT_FALSE(field(1)->isEditing());
  EXPECT_FALSE(ui::Keyboard::isVisible());
  // The tags are the field base plus the row number, here 20000 + 1. Hiding ends the edit, and the
  // end callback comes exactly once.
  EXPECT_EQ(log->calls, (std::vector<std::string>{"begin 20001", "end 20001"}));
  // The typed "3" is dropped, as only OK writes to the rows.
  EXPECT_EQ(editor->arrayData()[1]["value"], "10");
}

TEST_P(EditorTest, NothingIsBuiltWithoutRowsOrDelegate) {
  // An empty array builds nothing at all, not even the header for the given tip.
  use(sys::Value::array(), "tip", {0, 0, 200, 300});
  EXPECT_EQ(editor->scrollView(), nullptr);
  EXPECT_EQ(ok(), nullptr);
  use(editorRows(2), "", {0, 0, 200, 300});
  editor->setDelegate({});
  editor->setArrayData(editorRows(4));
  editor->reloadAllComponents();
  for (auto& v : editor->subviews()) EXPECT_TRUE(v->isHidden());
  // Still the height for two rows, 94 on a phone and 139 on a tablet: without a delegate the
  // reload hides the views but does not lay out the four new rows.
  EXPECT_EQ(editor->frame().height(), rowHeight() + 2 * (rowHeight() + 2));
}

TEST_P(EditorTest, MissingRowEntriesAreSkipped) {
  sys::Value rows = editorRows(3);
  rows[1] = nullptr;
  use(rows, "", {0, 0, 200, 300});
  // Fields are tagged by row index, so a null row leaves a gap in the numbering and later rows
  // keep theirs.
  EXPECT_EQ(field(1), nullptr);
  EXPECT_EQ(caption(1), nullptr);
  ASSERT_NE(field(2), nullptr);
  // The empty place of row 1 stays open: row 2 is at 5 + 60 - 1 = 64 on a phone, not moved up.
  EXPECT_EQ(field(2)->frame().y(), (rowHeight() - controlHeight()) / 2 + rowHeight() * 2 - 1);
  // The second shown row's line is the k = 1 line, placed by its row index.
  EXPECT_EQ(editor->viewWithTag(qzrUIEditValueView::kRowLineTagBase + 1)->frame().y(), rowHeight() * 3);
  ASSERT_TRUE(ui::EventInjector::tapView(*ok()));
  // Writing back skips the null row too and does not turn it into an object.
  EXPECT_TRUE(log->lastRows[1].is_null());
}

TEST_P(EditorTest, ResizingRebuildsButTheSameFrameDoesNot) {
  use(editorRows(12), "", {0, 0, 200, 200});
  field(0)->setText("77");
  // Twelve rows scroll, so the frame is still the given one. Setting it again must not rebuild, or
  // the typed "77" would be lost.
  editor->setFrame(editor->frame());
  EXPECT_EQ(field(0)->text(), "77");
  editor->setFrame({0, 0, 260, 200});
  // A new width rebuilds from the rows, which still hold "5", so text not yet confirmed with OK is
  // replaced.
  EXPECT_EQ(field(0)->text(), "5");
  EXPECT_EQ(field(0)->frame().width(), 260 / 2 - 8);
}

// Runs the editor tests on both devices; the lambda ends the test names in Phone or Tablet instead
// of a number.
INSTANTIATE_TEST_SUITE_P(Devices, EditorTest, ::testing::Values(ui::Idiom::Phone, ui::Idiom::Pad),
                         [](const auto& info) { return info.param == ui::Idiom::Pad ? "Tablet" : "Phone"; });

}  // namespace
