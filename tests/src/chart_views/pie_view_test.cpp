// The pie chart: slice geometry, labels and arrows, animations on the virtual clock,
// selection by touch, and pictures of a pie of the day's turnover by order size.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "chart_views/qzr_pie_view.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "sim/engine/sim_market.h"
#include "support/home_fixture.h"

namespace {

// Angles are in radians with y pointing down, so a growing angle turns clockwise. 3 pi / 2 has
// cosine 0 and sine -1, which is straight up; adding pi / 2 gives three o'clock.
constexpr double kPi = std::numbers::pi;
constexpr double kTwelve = kPi * 3 / 2;

// The count and the values come from the same vector, so changing values alone gives the next
// reload a different pie. colors and texts may be shorter than values: an index past their end
// answers nullopt, which lets a test give a colour to slice 0 and leave the others to the view's
// own palette.
class PieSource : public qzrPieViewDataSource {
public:
  std::vector<double> values;
  std::vector<gfx::Color> colors;
  std::vector<std::string> texts;
  int32_t numberOfSlicesInPieView(qzrPieView&) override { return static_cast<int32_t>(values.size()); }
  double qzrPieView_valueForSliceAtIndex(qzrPieView&, std::size_t i) override { return values[i]; }
  std::optional<gfx::Color> qzrPieView_colorForSliceAtIndex(qzrPieView&, std::size_t i) override {
    if (i < colors.size()) return colors[i];
    return std::nullopt;
  }
  std::optional<std::string> qzrPieChart_textForSliceAtIndex(qzrPieView&, std::size_t i) override {
    if (i < texts.size()) return texts[i];
    return std::nullopt;
  }
};

// All four callbacks write into one list, so a test can check how the calls for two slices
// interleave and not just that they happened.
class PieLog : public qzrPieViewDelegate {
public:
  std::vector<std::string> calls;
  void qzrPieView_willSelectSlictAtIndex(qzrPieView&, std::size_t i) override { calls.push_back("willSelect " + std::to_string(i)); }
  void qzrPieView_didSelectSliceAtIndex(qzrPieView&, std::size_t i) override { calls.push_back("didSelect " + std::to_string(i)); }
  void qzrPieView_willDeselectSliceAtIndex(qzrPieView&, std::size_t i) override { calls.push_back("willDeselect " + std::to_string(i)); }
  void qzrPieView_didDeselectSliceAtIndex(qzrPieView&, std::size_t i) override { calls.push_back("didDeselect " + std::to_string(i)); }
};

// Each test fills source, calls makePie, moves the virtual clock with settle, and then reads the
// slice layers or the delegate log. Reads made before settle see a pie that is still at the start
// of its animation.
class PieTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    // Fixed metrics make text sizes independent of the fonts installed on the machine, which the
    // label-fitting checks rely on.
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    source = std::make_shared<PieSource>();
    log = std::make_shared<PieLog>();
  }
  void TearDown() override {
    // The view and its window are released while the platform state and the metrics they were
    // built under are still in place. The rest is then undone in the reverse order of SetUp.
    pie.reset();
    window.reset();
    ui::resetPlatformState();
    metrics_.reset();
    HomeTest::TearDown();
  }

  // A 300 x 300 pie (radius 140, centre 150, 150) at (10, 74) of a key window.
  void makePie(std::vector<double> values, bool info = false) {
    window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->makeKeyAndVisible();
    pie = qzrPieView::initWithFrame(gfx::Rect(10, 74, 300, 300));
    pie->setBShowInfo(info);
    pie->setQzrDataSource(source);
    pie->setQzrDelegate(log);
    window->addSubview(pie);
    // Only values is replaced here. Texts or colours that a test put into the source before
    // calling makePie are kept and are picked up by the reload below.
    source->values = std::move(values);
    pie->reloadData();
  }
  // Goes just past the end of the animation: with the default speed of 0.5 the clock moves by
  // 0.55, so the displayed angles have reached their targets.
  void settle() { sys::Clock::advance(pie->fAnimationSpeed() + 0.05); }
  // A screen point inside the wedge at an angle from the centre (radians, screen y down).
  gfx::Point screenPointAt(double angle, double distance = 80) const {
    // The centre is held in pieView coordinates and converted out through the view tree. For the
    // pie from makePie it lands at (160, 224), so twelve o'clock at the default distance is (160,
    // 144).
    gfx::Point c = pie->pieView()->convertPointTo(pie->fPieCener(), nullptr);
    return {c.x + distance * std::cos(angle), c.y + distance * std::sin(angle)};
  }
  qzrSliceLayer& slice(std::size_t i) { return *pie->sliceLayers().at(i); }

  std::shared_ptr<PieSource> source;
  std::shared_ptr<PieLog> log;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<qzrPieView> pie;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_F(PieTest, DefaultsFollowTheFrame) {
  pie = qzrPieView::initWithFrame(gfx::Rect(0, 0, 300, 200));
  // The radius is half the shorter side less a margin of 10: 200 / 2 - 10 = 90. The round view is
  // then centred in the frame, at 150 - 90 = 60 across and 100 - 90 = 10 down.
  EXPECT_DOUBLE_EQ(pie->fPieRadius(), 90);
  EXPECT_EQ(pie->pieView()->frame(), gfx::Rect(60, 10, 180, 180));
  EXPECT_EQ(pie->pieView()->layer().cornerRadius, 90);
  EXPECT_EQ(pie->fPieCener(), (gfx::Point{90, 90}));
  EXPECT_DOUBLE_EQ(pie->fStartPieAngle(), 4.71238898038469);
  EXPECT_DOUBLE_EQ(pie->fAnimationSpeed(), 0.5);
  // The font size is a tenth of the radius, and the label radius checked below is half of it. The
  // small pie further down would get 20 / 10 = 2 points, so there the lower limit of 5 applies.
  EXPECT_EQ(pie->labelFont(), gfx::Font::named("HelveticaNeue", 9));
  EXPECT_DOUBLE_EQ(pie->fLabelRadius(), 45);
  EXPECT_DOUBLE_EQ(pie->fSelectedSliceOffsetRadius(), 10);
  EXPECT_EQ(pie->nSelectSliceIndex(), -1);
  EXPECT_TRUE(pie->bShowLabel() && pie->bShowPercentage());
  EXPECT_FALSE(pie->bShowInfo());

  auto small = qzrPieView::initWithFrame(gfx::Rect(0, 0, 100, 100), {30, 40}, 20);
  EXPECT_EQ(small->pieView()->frame(), gfx::Rect(10, 20, 40, 40));
  EXPECT_EQ(small->fPieCener(), (gfx::Point{20, 20}));
  EXPECT_EQ(small->labelFont().size, 5) << "never below 5 points";
  small->setFPieRadius(30);  // keeps the centre where it was
  EXPECT_EQ(small->pieView()->frame(), gfx::Rect(0, 10, 60, 60));
}

TEST_F(PieTest, AnglesArrowsAndInfoPlacement) {
  source->texts = {"主力", "大户", "散户"};
  makePie({1, 1, 2}, true);
  settle();
  ASSERT_EQ(pie->sliceLayers().size(), 3u);
  // Offsets from twelve o'clock for values 1, 1, 2. The total is 4, so the slices take a quarter,
  // a quarter and a half of the turn, the last one running from six o'clock back to twelve.
  struct Expect {
    double start, end;
    int32_t position;
    bool infoBelow;
    bool arrowAbove;
  } expect[] = {
      {0, kPi / 2, 0, false, false},
      {kPi / 2, kPi, 1, false, false},
      {kPi, 2 * kPi, 2, true, true},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    auto& s = slice(i);
    EXPECT_NEAR(s.startAngle(), kTwelve + expect[i].start, 1e-12) << i;
    EXPECT_NEAR(s.endAngle(), kTwelve + expect[i].end, 1e-12) << i;
    EXPECT_NEAR(s.displayedEndAngle(), s.endAngle(), 1e-12);
    ASSERT_NE(s.arrowLayer(), nullptr);
    EXPECT_EQ(s.arrowLayer()->nPosition, expect[i].position) << i;
    const double hi = s.infoLayer()->bounds().size.height;
    const double ha = s.arrowLayer()->bounds().size.height;
    // Offsets are built from the layers' own heights, so the check holds for any font size. Only
    // slice 2 has its info moved down, by two info heights plus 5, and its arrow placed at a
    // negative offset.
    EXPECT_EQ(s.infoLayer()->position(), (gfx::Point{0, expect[i].infoBelow ? 2 * hi + 5 : 0})) << i;
    EXPECT_EQ(s.arrowLayer()->position(), (gfx::Point{0, expect[i].arrowAbove ? -ha : ha})) << i;
    EXPECT_EQ(s.infoLayer()->string, source->texts[i]);
    EXPECT_EQ(s.arrowLayer()->drawColor, s.fillColor);
    EXPECT_EQ(s.label()->backgroundColor, *s.fillColor);
    EXPECT_EQ(s.zPosition, 100);
  }
  EXPECT_EQ(slice(0).label()->string, "25%");
  EXPECT_EQ(slice(2).label()->string, "50%");
  EXPECT_DOUBLE_EQ(slice(2).percentage, 0.5);
  // The description gives the angles in degrees, starting from 270 for twelve o'clock. They are
  // not wrapped, so the end of the first quarter reads 360 and not 0.
  EXPECT_EQ(slice(0).qzrDescription(), "value:1.000000, percentage:0.25, start:270.000000, end:360.000000");
  // The first slice's wedge runs from twelve to three o'clock.
  EXPECT_TRUE(slice(0).path.contains({150 + 50, 150 - 50}));
  // The path is in pieView coordinates, where the centre is (140, 140). This point is 40 left of
  // it and 40 above, which belongs to slice 2.
  EXPECT_FALSE(slice(0).path.contains({150 - 50, 150 - 50}));
}

TEST_F(PieTest, ArrowTriangleByPosition) {
  qzrArrowLayer arrow;
  // With the anchor at the top left corner, the layer's position is the origin of its frame and
  // not its middle.
  arrow.setAnchorPoint({0, 0});
  arrow.setFrame(gfx::Rect(0, 15, 48, 15));
  struct Case {
    int32_t position;
    std::vector<gfx::Point> corners;
  } cases[] = {
      {0, {{5, 15}, {24, 5}, {14, 15}}},
      {1, {{24, 15}, {9, 0}, {19, 15}}},
      {2, {{25, 15}, {16, 0}, {11, 15}}},
      {3, {{5, 15}, {24, 15}, {14, 15}}},
      {4, {}},
  };
  for (const auto& c : cases) {
    arrow.nPosition = c.position;
    // The vectors are compared element by element, so the order of the corners counts as well as
    // their places. Position 4 has no triangle and must give an empty list.
    EXPECT_EQ(arrow.triangle(), c.corners) << c.position;
  }
}

TEST_F(PieTest, TinySliceHasNoLabelInfoOrArrow) {
  // 5 of 2000 is 0.25 %, below the 1 % checked here, while the neighbours hold 50 % and 49.75 %.
  // percentage is a fraction, hence the factor of 100.
  makePie({1000, 5, 995}, true);
  settle();
  auto& tiny = slice(1);
  EXPECT_LT(tiny.percentage * 100, 1);
  EXPECT_TRUE(tiny.label()->isHidden());
  EXPECT_TRUE(tiny.infoLayer()->isHidden());
  EXPECT_TRUE(tiny.arrowLayer()->isHidden());
  EXPECT_FALSE(slice(0).label()->isHidden());
  EXPECT_FALSE(slice(0).arrowLayer()->isHidden());
}

TEST_F(PieTest, DefaultPaletteByHueAndSaturation) {
  makePie(std::vector<double>(10, 1.0));
  for (std::size_t i = 0; i < 10; ++i) {
    // Saturation climbs in eight steps from 0.3 to 1.0 and then starts again with the next hue.
    // Slice 7 gets (7 + 3) / 10 = 1.0, and slice 8 gets 0.3 at hue 0.07.
    const double hue = i < 8 ? 0.02 : 0.07;
    const double saturation = static_cast<double>(i % 8 + 3) / 10;
    EXPECT_EQ(*slice(i).fillColor, gfx::Color::hsb(hue, saturation, 0.91, 1)) << i;
  }
  source->colors = {gfx::Color::rgba(1, 0, 0)};
  pie->reloadData();
  EXPECT_EQ(*slice(0).fillColor, gfx::Color::rgba(1, 0, 0));
  EXPECT_EQ(*slice(1).fillColor, gfx::Color::hsb(0.02, 0.4, 0.91, 1));
}

TEST_F(PieTest, FirstReloadGrowsFromTwelveAndLaterReloadsStartFromWhatIsShown) {
  makePie({1, 1, 2});
  // The clock has not moved since the reload, so each slice is still drawn with no width at
  // twelve, although its target angles are already set.
  for (auto& s : pie->sliceLayers()) {
    EXPECT_DOUBLE_EQ(s->displayedStartAngle(), kTwelve);
    EXPECT_DOUBLE_EQ(s->displayedEndAngle(), kTwelve);
  }
  EXPECT_FALSE(pie->pieView()->isUserInteractionEnabled() == false);
  // Half of the 0.5 animation. The further 0.3 below brings the total to 0.55, past the end, so
  // the ticking must have stopped by then.
  sys::Clock::advance(0.25);
  EXPECT_TRUE(pie->isTicking());
  const double halfway = slice(2).displayedEndAngle();
  EXPECT_GT(halfway, kTwelve);
  EXPECT_LT(halfway, kTwelve + 2 * kPi);
  // Labels ride the mid-angle of what is drawn, at the label radius.
  gfx::Point label = slice(2).label()->position();
  EXPECT_NEAR(std::hypot(label.x - 140, label.y - 140), pie->fLabelRadius(), 1e-9);
  sys::Clock::advance(0.3);
  EXPECT_FALSE(pie->isTicking()) << "the tick stops with the last animation";
  EXPECT_EQ(pie->runningAnimations(), 0u);
  // Slice 2 covers the left half, so its middle is at nine o'clock and the label settles at (70,
  // 140): the centre less the label radius of 70.
  const double m = (slice(2).startAngle() + slice(2).endAngle()) / 2;
  label = slice(2).label()->position();
  EXPECT_NEAR(label.x, 140 + 70 * std::cos(m), 1e-9);
  EXPECT_NEAR(label.y, 140 + 70 * std::sin(m), 1e-9);

  // Same count, new values: each slice starts from its shown angles.
  source->values = {2, 1, 1};
  pie->reloadData();
  // No time has passed since the reload, so the slice still shows its old quarter while its target
  // is already 2 / 4 of the turn. A restart from twelve would show an end angle of kTwelve here.
  EXPECT_NEAR(slice(0).displayedEndAngle(), kTwelve + kPi / 2, 1e-12);
  EXPECT_NEAR(slice(0).endAngle(), kTwelve + kPi, 1e-12);
  settle();
  EXPECT_NEAR(slice(0).displayedEndAngle(), kTwelve + kPi, 1e-12);
  // The point is 50 right of the centre and 10 below it, just past three o'clock. The old quarter
  // wedge did not cover it, so this also shows that the path was rebuilt.
  EXPECT_TRUE(slice(0).path.contains({140 + 50, 140 + 10})) << "the wedge reaches six o'clock";
}

TEST_F(PieTest, AllZeroValuesShrinkEverySliceAndHideTheLabels) {
  makePie({1, 1, 2});
  settle();
  // With a total of zero there are no shares to work out, and both angles of each slice go to
  // twelve.
  source->values = {0, 0, 0};
  pie->reloadData();
  settle();
  for (auto& s : pie->sliceLayers()) {
    EXPECT_DOUBLE_EQ(s->displayedStartAngle(), kTwelve);
    EXPECT_DOUBLE_EQ(s->displayedEndAngle(), kTwelve);
    EXPECT_TRUE(s->label()->isHidden());
  }
  EXPECT_FALSE(pie->pieView()->isUserInteractionEnabled()) << "touches stay off until a reload with data";
  // A single zero among other values does not count as empty: the total is 4, and touches come
  // back at once, without waiting for the animation.
  source->values = {3, 1, 0};
  pie->reloadData();
  EXPECT_TRUE(pie->pieView()->isUserInteractionEnabled());
}

TEST_F(PieTest, FewerSlicesReuseMatchingLayersAndDropTheRest) {
  makePie({5, 6, 7});
  settle();
  // This copy keeps the old layers alive after the pie drops them, so the pointer comparisons
  // below cannot be fooled by a new layer at a reused address.
  auto before = pie->sliceLayers();
  source->values = {6, 7};
  pie->reloadData();
  auto after = pie->sliceLayers();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0], before[1]) << "the layer of value 6 moved to the front";
  EXPECT_EQ(after[1], before[2]);
  // At index 1 the value 9 does not match the kept layer of value 7, so a new layer goes in before
  // it. The 7 then matches at index 2 and keeps its layer.
  source->values = {6, 9, 7};
  pie->reloadData();
  after = pie->sliceLayers();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], before[1]);
  EXPECT_NE(after[1], before[2]) << "a new layer inserted where the value differs";
  EXPECT_EQ(after[2], before[2]);
  EXPECT_DOUBLE_EQ(after[1]->displayedStartAngle(), after[1]->startAngle()) << "a new slice between does not grow";
}

TEST_F(PieTest, TappingSelectsTogglesAndMovesTheSelection) {
  makePie({1, 1, 2});
  settle();
  const double offset = pie->fSelectedSliceOffsetRadius();
  ASSERT_TRUE(ui::EventInjector::tapPoint(screenPointAt(kTwelve + kPi / 4)));
  EXPECT_EQ(log->calls, (std::vector<std::string>{"willSelect 0", "didSelect 0"}));
  EXPECT_EQ(pie->nSelectSliceIndex(), 0);
  EXPECT_TRUE(slice(0).isSelected);
  // The slice moves along its middle angle, here half past one. With the default offset of 10 that
  // is about 7.07 to the right and 7.07 up.
  const double m = kTwelve + kPi / 4;
  EXPECT_NEAR(slice(0).position().x, offset * std::cos(m), 1e-9);
  EXPECT_NEAR(slice(0).position().y, offset * std::sin(m), 1e-9);

  log->calls.clear();
  // The slice has been pulled 10 outward along this same angle, so the tapped point is now 70 from
  // its tip instead of 80 and still hits it.
  ASSERT_TRUE(ui::EventInjector::tapPoint(screenPointAt(kTwelve + kPi / 4)));
  EXPECT_EQ(log->calls, (std::vector<std::string>{"willDeselect 0", "didDeselect 0"}));
  EXPECT_FALSE(slice(0).isSelected);
  EXPECT_EQ(slice(0).position(), (gfx::Point{0, 0}));
  // Deselecting by a second tap keeps the index of the last selected slice, so isSelected has to
  // be read to know whether a slice is out. Only a reload sets the index back to -1, as checked at
  // the end.
  EXPECT_EQ(pie->nSelectSliceIndex(), 0);

  ASSERT_TRUE(ui::EventInjector::tapPoint(screenPointAt(kTwelve + kPi / 4)));
  log->calls.clear();
  ASSERT_TRUE(ui::EventInjector::tapPoint(screenPointAt(kPi)));  // nine o'clock: slice 2
  EXPECT_EQ(log->calls, (std::vector<std::string>{"willDeselect 0", "willSelect 2", "didDeselect 0", "didSelect 2",
                                                  "didDeselect 0"}));
  EXPECT_TRUE(slice(2).isSelected);
  EXPECT_FALSE(slice(0).isSelected);
  EXPECT_EQ(pie->nSelectSliceIndex(), 2);

  // A reload puts the selection back.
  pie->reloadData();
  EXPECT_FALSE(slice(2).isSelected);
  EXPECT_EQ(slice(2).position(), (gfx::Point{0, 0}));
  EXPECT_EQ(pie->nSelectSliceIndex(), -1);
}

TEST_F(PieTest, WithoutOffsetNothingIsPulledOutAndARepeatedTapIsSilent) {
  makePie({1, 1, 2});
  settle();
  // With an offset of 0 the delegate still hears of the first tap, but the slice is neither moved
  // nor marked. There is then nothing to toggle back, so the second tap makes no calls.
  pie->setFSelectedSliceOffsetRadius(0);
  ASSERT_TRUE(ui::EventInjector::tapPoint(screenPointAt(kTwelve + kPi / 4)));
  EXPECT_EQ(log->calls, (std::vector<std::string>{"willSelect 0", "didSelect 0"}));
  EXPECT_FALSE(slice(0).isSelected);
  log->calls.clear();
  ASSERT_TRUE(ui::EventInjector::tapPoint(screenPointAt(kTwelve + kPi / 4)));
  EXPECT_TRUE(log->calls.empty());
}

TEST_F(PieTest, TheSliceUnderTheFingerIsHighlightedUntilRelease) {
  makePie({1, 1, 2});
  settle();
  // Three eighths of a turn past twelve lies between three and six o'clock. The finger stays down
  // so that the highlight can be read before the release clears it.
  ASSERT_TRUE(ui::EventInjector::touchDown(screenPointAt(kTwelve + kPi * 3 / 4)));  // slice 1
  EXPECT_EQ(slice(1).zPosition, qzrPieView::kTopZPosition);
  EXPECT_EQ(slice(1).lineWidth, 3);
  EXPECT_EQ(slice(1).strokeColor, gfx::Color::white());
  EXPECT_EQ(slice(1).lineJoin, gfx::LineJoin::Bevel);
  EXPECT_EQ(slice(0).zPosition, 100);
  EXPECT_EQ(slice(0).lineWidth, 0);
  ui::EventInjector::touchMove(screenPointAt(kTwelve + kPi / 4));  // on to slice 0
  EXPECT_EQ(slice(0).zPosition, qzrPieView::kTopZPosition);
  EXPECT_EQ(slice(1).zPosition, 100);
  ui::EventInjector::touchUp(screenPointAt(kTwelve + kPi / 4));
  for (auto& s : pie->sliceLayers()) {
    EXPECT_EQ(s->zPosition, 100);
    EXPECT_EQ(s->lineWidth, 0);
  }
  // A point outside every slice gives -1.
  EXPECT_EQ(pie->getCurrentSelectedOnTouch({-50, -50}), -1);
}

TEST_F(PieTest, RelabellingWithTwoDecimalsDropsTextsThatDoNotFit) {
  // The total is 100, so a value and its percentage are the same number and the two label modes
  // differ only in the percent sign.
  makePie({1, 1, 98});
  settle();
  pie->setBShowPercentage(true);
  EXPECT_EQ(slice(2).label()->string, "98.00%");
  // The arc at the label radius is about 4.4 points long for this 1 % slice, too short for the
  // text. The label is emptied, not hidden.
  EXPECT_EQ(slice(0).label()->string, "") << "2 pi x 70 x 1 % is smaller than the text";
  pie->setBShowPercentage(false);
  EXPECT_EQ(slice(2).label()->string, "98.00");
  EXPECT_FALSE(pie->bShowPercentage());
  pie->setBShowLabel(false);
  pie->setBShowPercentage(true);
  EXPECT_TRUE(slice(0).label()->isHidden());
  // The percent sign is missing although percentages were just switched on, which shows that slice
  // 2 was not reached once labels were off.
  EXPECT_EQ(slice(2).label()->string, "98.00") << "re-labelling stops at the first slice";
}

TEST_F(PieTest, RecordsOfTheSliceLayer) {
  qzrSliceLayer a;
  a.setStartAngle(1);
  a.setEndAngle(2);
  auto copy = qzrSliceLayer::initWithLayer(a);
  EXPECT_EQ(copy->startAngle(), 1);
  EXPECT_EQ(copy->endAngle(), 2);
  EXPECT_TRUE(qzrSliceLayer::needsDisplayForKey("startAngle"));
  // The key of the end angle is qzrEndAngle, unlike its accessor endAngle, while the start angle
  // uses the plain name. Moving a layer does not call for a redraw, so position is not among the
  // keys.
  EXPECT_TRUE(qzrSliceLayer::needsDisplayForKey("qzrEndAngle"));
  EXPECT_FALSE(qzrSliceLayer::needsDisplayForKey("position"));
}

// A pie of the day's turnover by order size, as a quote page would show it beside the
// large-order monitor.
class TurnoverSource : public PieSource {
public:
  // Amounts, colours and texts are pushed together, so index i means the same class in all three.
  // The first four are buys in reds and the last four sells in greens, each group going from
  // strong to pale.
  explicit TurnoverSource(std::string_view code) {
    static const char* kClasses[] = {"特大买", "大单买", "中单买", "小单买", "特大卖", "大单卖", "中单卖", "小单卖"};
    static const gfx::Color kColors[] = {
        gfx::Color::rgb255(204, 0, 0),   gfx::Color::rgb255(238, 68, 68),  gfx::Color::rgb255(255, 128, 112),
        gfx::Color::rgb255(255, 184, 168), gfx::Color::rgb255(0, 128, 64), gfx::Color::rgb255(38, 166, 91),
        gfx::Color::rgb255(110, 200, 140), gfx::Color::rgb255(170, 225, 185)};
    auto amounts = sim::simOrderSizeAmounts(code);
    for (std::size_t i = 0; i < 8; ++i) {
      values.push_back(amounts[i]);
      colors.push_back(kColors[i]);
      texts.push_back(kClasses[i]);
    }
  }
};

TEST_F(PieTest, TurnoverByOrderSizePictures) {
  // Replaces the fixture's fixed metrics for this test only. It goes out of scope before TearDown
  // releases the fixture's own, so the two are undone in the right order.
  gfx::ScopedFontMetrics pango(nullptr);  // real text: the picture shows what a device would
  const auto amounts = sim::simOrderSizeAmounts("600000");
  double total = 0;
  for (double a : amounts) total += a;
  ASSERT_GT(total, 0) << "the simulator trades the stock";
  EXPECT_EQ(sim::simOrderSizeAmounts("600000"), amounts) << "the same every run";
  EXPECT_EQ(sim::simOrderSizeAmounts("no such code"), (std::array<double, 8>{}));

  for (auto idiom : {ui::Idiom::Phone, ui::Idiom::Pad}) {
    // The reset comes before the idiom is set and the screen is read, so the second device does
    // not start from what the first one left.
    ui::resetPlatformState();
    ui::Device::current().setIdiom(idiom);
    const gfx::Rect screen = ui::Device::current().screenBounds();
    window = std::make_shared<ui::Window>(screen);
    window->setBackgroundColor(gfx::Color::rgb255(30, 32, 38));
    window->makeKeyAndVisible();
    // Leaves 64 free at the top and a margin of 20 on each side. A 320 x 480 screen would give
    // min(320, 416) - 40 = 280.
    const double side = std::min(screen.size.width, screen.size.height - 64) - 40;
    auto turnover = std::make_shared<TurnoverSource>("600000");
    pie = qzrPieView::initWithFrame(gfx::Rect((screen.size.width - side) / 2, 64 + 20, side, side));
    pie->setBShowInfo(true);
    pie->setQzrDataSource(turnover);
    window->addSubview(pie);
    pie->reloadData();
    settle();
    const std::string device = idiom == ui::Idiom::Phone ? "phone" : "tablet";
    auto shot = ui::Renderer::renderWindow(*window);
    ASSERT_NE(shot, nullptr);
    // The pictures are written only when the variable names a directory. Without it the rendering
    // still runs and is checked for a result.
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) shot->writePng(std::filesystem::path(dir) / ("pie_" + device + ".png"));

    // Taps 0.1 radians inside the first slice, so the slice must hold more than about 1.6 % of the
    // turnover to be hit. A quarter of the side is well within the radius.
    ASSERT_TRUE(ui::EventInjector::tapPoint(screenPointAt(slice(0).startAngle() + 0.1, side / 4)));
    ASSERT_TRUE(slice(0).isSelected);
    settle();
    shot = ui::Renderer::renderWindow(*window);
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
      shot->writePng(std::filesystem::path(dir) / ("pie_" + device + "_selected.png"));
    }
    pie.reset();
    window.reset();
  }
}

}  // namespace
