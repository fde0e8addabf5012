/*
 * Draws views and checks the picture in one of two ways. Some tests draw into a recording context
 * and read back the fills, strokes and texts it noted, so that fonts and positions can be compared
 * as numbers. The others build the whole sample screen and render it to PNG bytes or send taps and
 * drags into it. Device profile and windows are shared platform state, so the profile is set
 * before anything is built and the state is reset between renders.
 */
#include <cstdlib>
#include <functional>

#include "platform/gfx/cairo_context.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/button.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/label.h"
#include "platform/ui/renderer.h"
#include "sample_screen.h"
#include "support/temp_dir.h"
#include "ui_fixture.h"

using gfx::Rect;
using namespace ui;

namespace {

class RenderTest : public qzrtest::UiTest {};

// A shrinking label keeps its fitted size; every change that bears on it fits again.
TEST_F(RenderTest, ShrinkingLabelFitsAgainAfterEachChange) {
  auto label = std::make_shared<Label>(Rect(0, 0, 50, 20));
  label->setFont(gfx::Font::system(20));
  label->setAdjustsFontSizeToFitWidth(true);
  label->setMinimumScaleFactor(0.25);
  struct Step {
    const char* what;
    std::function<void(Label&)> change;
    double size;  // drawn font size (fixed metrics: 0.5 em per Latin character)
  };
  // The steps build on each other, so their order matters. At 0.5 em a character, abcd at size 20
  // is 40 wide and fits the 50; abcdefgh needs 8 x 0.5 x size <= 50, hence 12.5. At size 10 it is
  // 40 wide and fits again. In 30 points only 7.5 would fit, so from there on the lower limit
  // decides, as in 0.95 x 10 = 9.5.
  const Step steps[] = {
      {"fits", [](Label& l) { l.setText("abcd"); }, 20},
      {"longer text", [](Label& l) { l.setText("abcdefgh"); }, 12.5},
      {"same text again", [](Label& l) { l.setText("abcdefgh"); }, 12.5},
      {"smaller font", [](Label& l) { l.setFont(gfx::Font::system(10)); }, 10},
      // 7.5 would fit: shrinking stops at the smallest readable size.
      {"narrower", [](Label& l) { l.setFrame(Rect(0, 0, 30, 20)); }, gfx::kSmallestTextSize},
      {"higher minimum", [](Label& l) { l.setMinimumScaleFactor(0.95); }, 9.5},
      {"minimum size instead", [](Label& l) {
         // Takes the scale limit away, so that the 9.25 points alone hold the size up.
         l.setMinimumScaleFactor(0);
         l.setMinimumFontSize(9.25);
       }, 9.25},
      {"no shrinking", [](Label& l) { l.setAdjustsFontSizeToFitWidth(false); }, 10},
      {"shrinking again, two lines", [](Label& l) {
         // With two lines the text is drawn at its full 10, although on one line it would have to
         // shrink.
         l.setAdjustsFontSizeToFitWidth(true);
         l.setNumberOfLines(2);
       }, 10},
  };
  for (const Step& step : steps) {
    step.change(*label);
    gfx::RecordingContext rec;
    Renderer::paintView(*label, rec);
    const auto texts = rec.ops(gfx::DrawOp::Kind::Text);
    ASSERT_EQ(texts.size(), 1u) << step.what;
    EXPECT_DOUBLE_EQ(texts[0].font.size, step.size) << step.what;
    if (label->numberOfLines() == 1) { EXPECT_DOUBLE_EQ(label->fittedFontSize(), step.size) << step.what; }
  }
}

TEST_F(RenderTest, TheRecordingContextSeesViewsAtTheirWindowGeometry) {
  auto root = std::make_shared<View>(Rect(0, 0, 320, 568));
  auto panel = std::make_shared<View>(Rect(10, 20, 100, 50));
  panel->setBackgroundColor(gfx::Color::grey(0.2, 0.8));
  panel->layer().borderWidth = 2;
  panel->layer().borderColor = gfx::Color::red();
  auto label = std::make_shared<Label>(Rect(5, 5, 80, 20));
  label->setText("卖5");
  label->setFont(gfx::Font::system(12));
  panel->addSubview(label);
  root->addSubview(panel);
  auto hidden = std::make_shared<View>(Rect(0, 0, 10, 10));
  hidden->setBackgroundColor(gfx::Color::blue());
  // It has a colour, so it would add a second fill if hidden views were painted.
  hidden->setHidden(true);
  root->addSubview(hidden);

  gfx::RecordingContext rec;
  Renderer::paintView(*root, rec);
  auto fills = rec.ops(gfx::DrawOp::Kind::Fill);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].bounds, Rect(10, 20, 100, 50));
  EXPECT_EQ(fills[0].color(), gfx::Color::grey(0.2, 0.8));
  auto strokes = rec.ops(gfx::DrawOp::Kind::Stroke);
  ASSERT_EQ(strokes.size(), 1u);
  // A stroke is centred on its path, so a border 2 wide runs 1 inside the frame to keep its outer
  // edge on it: 10 + 1 for the origin, 100 - 2 for the width.
  EXPECT_EQ(strokes[0].bounds, Rect(11, 21, 98, 48));
  EXPECT_DOUBLE_EQ(strokes[0].state.lineWidth, 2);
  auto texts = rec.ops(gfx::DrawOp::Kind::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "卖5");
  // Centred vertically in the 20-point label: line height 15.
  EXPECT_DOUBLE_EQ(texts[0].bounds.origin.x, 15);
  EXPECT_DOUBLE_EQ(texts[0].bounds.origin.y, 25 + 2.5);
}

// A panel that places its button as it draws (the price panel does): the button's title is
// painted inside the button's new frame in the same picture, not where the old layout put it.
TEST_F(RenderTest, SubviewsMovedByTheirParentsDrawingAreLaidOutBeforeTheyArePainted) {
  class PlacingPanel : public View {
  public:
    using View::View;
    std::shared_ptr<Button> button;
    // Moves the button in the middle of painting, after layout has run, which leaves the title
    // where the old frame put it until the button is laid out again.
    void drawRect(gfx::Context&, Rect) override { button->setFrame(Rect(10, 60, 100, 20)); }
  };
  auto panel = std::make_shared<PlacingPanel>(Rect(0, 0, 320, 200));
  panel->button = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 40, 10));
  panel->button->setTitle("ab", ControlStateNormal);
  panel->addSubview(panel->button);
  // Settles the layout for the old 40 by 10 frame first. Without it the title could get its first
  // layout during painting, and a stale one could not be told apart.
  panel->layoutIfNeeded();

  gfx::RecordingContext rec;
  Renderer::paintView(*panel, rec);
  auto texts = rec.ops(gfx::DrawOp::Kind::Text);
  ASSERT_EQ(texts.size(), 1u);
  const Rect title = texts[0].bounds;
  EXPECT_GE(title.minY(), 60);
  EXPECT_LE(title.minY() + gfx::FontMetrics::current().lineHeight(panel->button->titleLabel()->font()), 80);
  // Centred in the new frame: a title measuring 20 wide, for example, would start at 10 + (100 -
  // 20) / 2 = 50.
  EXPECT_NEAR(title.minX(), 10 + (100 - gfx::FontMetrics::current().measure("ab", panel->button->titleLabel()->font()).width) / 2, 1e-9);
}

TEST_F(RenderTest, AlphaAndTransformsReachTheDrawing) {
  auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto v = std::make_shared<View>(Rect(0, 0, 40, 20));
  v->setBackgroundColor(gfx::Color::black());
  v->setAlpha(0.5);
  v->setCenter({50, 50});
  v->setTransform(gfx::AffineTransform::rotation(M_PI / 2));
  root->addSubview(v);
  gfx::RecordingContext rec;
  Renderer::paintView(*root, rec);
  auto fills = rec.ops(gfx::DrawOp::Kind::Fill);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_DOUBLE_EQ(fills[0].state.alpha, 0.5);
  // A quarter turn swaps the sides of the 40 by 20 view around its centre (50, 50), so the box
  // starts at 50 - 20 / 2 = 40. Sine and cosine are not exact here, hence the tolerance.
  EXPECT_NEAR(fills[0].bounds.size.width, 20, 1e-9);
  EXPECT_NEAR(fills[0].bounds.size.height, 40, 1e-9);
  EXPECT_NEAR(fills[0].bounds.origin.x, 40, 1e-9);
}

// Renders the sample screen for a profile; writes it to QZR_UI_SAMPLE_DIR when set.
std::string renderSample(Idiom idiom, const char* name) {
  // Comes before building, since the sample screen takes its sizes from the current profile.
  Device::current().setIdiom(idiom);
  // Holds the window, controllers and alert until the picture is taken.
  auto screen = qzrsample::buildSampleScreen();
  auto ctx = Renderer::renderScreen();
  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / name);
  auto png = ctx->pngBytes();
  return png.value_or("");
}

TEST_F(RenderTest, SampleScreenRendersForBothProfilesIdenticallyTwice) {
  // Real text metrics: the picture shows what the device would.
  gfx::ScopedFontMetrics pango(nullptr);
  for (auto [idiom, name] : {std::pair{Idiom::Phone, "sample_phone.png"}, std::pair{Idiom::Pad, "sample_tablet.png"}}) {
    std::string first = renderSample(idiom, name);
    ASSERT_FALSE(first.empty());
    // Both renders have to start from the same platform state, without what the first one left
    // behind.
    resetPlatformState();
    std::string second = renderSample(idiom, name);
    EXPECT_EQ(first, second) << name;
    // Read at scale 2, so 640 by 1136 pixels count as 320 by 568 points.
    auto image = gfx::Image::fromPngBytes(first, 2);
    ASSERT_NE(image, nullptr);
    gfx::Size expected = idiom == Idiom::Phone ? gfx::Size{320, 568} : gfx::Size{1024, 768};
    EXPECT_EQ(image->size(), expected);
    EXPECT_EQ(image->pixelWidth(), expected.width * 2);
    resetPlatformState();
  }
}

TEST_F(RenderTest, SampleScreenTableHoldsThirtyRowsAndTheAlertTakesTaps) {
  auto screen = qzrsample::buildSampleScreen();
  auto* table = screen.page->table();
  EXPECT_EQ(table->numberOfRowsInSection(0), 30);
  EXPECT_EQ(table->frame().origin.y, 0);
  EXPECT_EQ(screen.page->view()->frame(), Rect(0, 64, 320, 568 - 64));
  EXPECT_FALSE(EventInjector::tapView(*table)) << "the alert covers the screen";
  ASSERT_TRUE(EventInjector::pressAlertButton(0));
  EXPECT_TRUE(EventInjector::tapView(*screen.page->toolbar()));
  EventInjector::dragScrollView(*table, {0, 600});
  EXPECT_EQ(table->contentOffset().y, 600);
  // Rows are 50 high, so 600 / 50 = 12 rows are scrolled off and row 12, counted from 0, is on
  // top.
  EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{0, 12}));
}

TEST_F(RenderTest, ADatePickerShowsItsNeighbouringStepsWithinTheLimits) {
  // 2024-03-15 00:00 UTC; the wheel may not go past that day.
  const double day = 1710460800;
  struct Case {
    DatePickerMode mode;
    long interval;
    std::vector<std::string> texts;
  };
  // With the maximum on the value itself no later step is shown, so the value comes last, after
  // two earlier ones: a day apart in date mode, 15 minutes apart in time mode, as in 00:00 less 15
  // minutes = 23:45.
  for (const Case& c : {Case{DatePickerMode::Date, 1, {"2024-03-13", "2024-03-14", "2024-03-15"}},
                        Case{DatePickerMode::Time, 15, {"23:30", "23:45", "00:00"}}}) {
    DatePicker picker(Rect(0, 0, 280, 200));
    picker.setDatePickerMode(c.mode);
    picker.setMinuteInterval(c.interval);
    picker.setDate(day);
    picker.setMaximumDate(day);
    gfx::RecordingContext rec;
    picker.drawRect(rec, picker.bounds());
    EXPECT_EQ(rec.texts(), c.texts);
    std::vector<gfx::DrawOp> texts = rec.ops(gfx::DrawOp::Kind::Text);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts.back().color().toRGB(), gfx::Color::black().toRGB()) << "the value itself";
    EXPECT_NE(texts[1].color().toRGB(), gfx::Color::black().toRGB()) << "a neighbour is grey";
    EXPECT_LT(texts[0].rect.origin.y, texts[1].rect.origin.y);
    EXPECT_LT(texts[1].rect.origin.y, texts[2].rect.origin.y);
  }
}

TEST_F(RenderTest, ADatePickerShowsItsDateInItsOwnTimeZone) {
  // 2024-03-15 18:00 UTC is already 2024-03-16 in Beijing.
  const double evening = 1710460800 + 18 * 3600;
  // Only 60 high, which leaves room for the value but not for neighbours like those in the
  // 200-high wheel.
  DatePicker picker(Rect(0, 0, 280, 60));
  picker.setDatePickerMode(DatePickerMode::Date);
  picker.setDate(evening);
  gfx::RecordingContext utc;
  picker.drawRect(utc, picker.bounds());
  EXPECT_EQ(utc.texts(), std::vector<std::string>{"2024-03-15"}) << "no zone: UTC";
  // The moment stays as set and only its reading changes: 18:00 + 8 hours is 02:00 on the next
  // day.
  picker.setTimeZone("Asia/Shanghai");
  gfx::RecordingContext beijing;
  picker.drawRect(beijing, picker.bounds());
  EXPECT_EQ(beijing.texts(), std::vector<std::string>{"2024-03-16"});
}

}  // namespace
