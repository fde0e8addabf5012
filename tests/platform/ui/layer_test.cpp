/*
 * Checks how layers are ordered, painted, hit and animated. Painting tests run a view through
 * Renderer into a RecordingContext and then pick the recorded operations by kind, so they compare
 * geometry and state instead of pixels. Animation tests move sys::Clock forward by hand and
 * compare the final model value with the value shown at that moment. The remaining cases cover a
 * timer that runs during a touch and the conversion of hue, saturation and brightness to colour.
 */
#include <cmath>
#include <numbers>

#include "platform/gfx/context.h"
#include "platform/gfx/recording_context.h"
#include "platform/sys/timer.h"
#include "platform/sys/queue.h"
#include "platform/ui/animation.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/layer.h"
#include "platform/ui/renderer.h"
#include "platform/ui/view.h"
#include "ui_fixture.h"

using gfx::Point;
using gfx::Rect;
using namespace ui;

namespace {

class LayerTest : public qzrtest::UiTest {};

// A view that fills its bounds in one colour, so its drawing can be told from its layers'.
class FilledView : public View {
public:
  using View::View;
  void drawRect(gfx::Context& ctx, Rect) override {
    ctx.setFillColor(gfx::Color::rgba(0, 0, 1));
    ctx.fillRect(bounds());
  }
};

// The rectangle is put into the path, not into the layer's position or bounds, so its origin is an
// offset within the layer. No stroke colour is set here.
std::shared_ptr<ShapeLayer> squareLayer(Rect r, gfx::Color fill, double z = 0) {
  auto l = std::make_shared<ShapeLayer>();
  l->path.addRect(r);
  l->fillColor = fill;
  l->zPosition = z;
  return l;
}

TEST_F(LayerTest, SublayersDrawAfterTheViewInZOrderAndMoveWithIt) {
  auto root = View::create<View>(Rect(0, 0, 200, 200));
  auto view = View::create<FilledView>(Rect(30, 40, 100, 100));
  root->addSubview(view);
  const auto red = gfx::Color::rgba(1, 0, 0), green = gfx::Color::rgba(0, 1, 0);
  // Red is added first but has the higher z of 5, so green with z 1 must be painted before it. An
  // implementation that kept the order of adding would swap the last two fills.
  view->layer().addSublayer(squareLayer(Rect(0, 0, 10, 10), red, 5));
  view->layer().addSublayer(squareLayer(Rect(0, 0, 10, 10), green, 1));
  gfx::RecordingContext rec;
  Renderer::paintView(*root, rec);
  auto fills = rec.ops(gfx::DrawOp::Kind::Fill);
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0].color(), gfx::Color::rgba(0, 0, 1)) << "the view's own drawing first";
  EXPECT_EQ(fills[1].color(), green) << "lower z first, whatever the order of adding";
  EXPECT_EQ(fills[2].color(), red);
  EXPECT_EQ(fills[2].bounds, Rect(30, 40, 10, 10)) << "in the view's coordinates";

  // Only the view's frame changes. The square's recorded origin must follow from (30, 40) to (50,
  // 60) although its layer was not touched.
  view->setFrame(Rect(50, 60, 100, 100));
  rec.clear();
  Renderer::paintView(*root, rec);
  EXPECT_EQ(rec.ops(gfx::DrawOp::Kind::Fill).back().bounds, Rect(50, 60, 10, 10));
}

// Follows one list through each change: a, b becomes a, c, b after the insert at 1, then c, b, a
// when a is added again, then c, a, b when b is inserted past the end. A layer has one superlayer
// at a time, and adding it twice never duplicates it.
TEST_F(LayerTest, SublayerTreeKeepsOrderOnInsertMoveAndRemove) {
  Layer host;
  auto a = std::make_shared<Layer>(), b = std::make_shared<Layer>(), c = std::make_shared<Layer>();
  host.addSublayer(a);
  host.addSublayer(b);
  host.insertSublayer(c, 1);
  EXPECT_EQ(host.sublayers(), (std::vector<std::shared_ptr<Layer>>{a, c, b}));
  host.addSublayer(a);  // already here: moves to the end
  EXPECT_EQ(host.sublayers(), (std::vector<std::shared_ptr<Layer>>{c, b, a}));
  EXPECT_EQ(a->indexInSuperlayer(), 2);
  host.insertSublayer(b, 99);  // clamped
  EXPECT_EQ(host.sublayers(), (std::vector<std::shared_ptr<Layer>>{c, a, b}));
  c->removeFromSuperlayer();
  // A detached layer reports a null superlayer and an index of -1.
  EXPECT_EQ(c->superlayer(), nullptr);
  EXPECT_EQ(c->indexInSuperlayer(), -1);
  EXPECT_EQ(host.sublayers().size(), 2u);
  auto other = std::make_shared<Layer>();
  other->addSublayer(a);  // taken from its old superlayer
  EXPECT_EQ(host.sublayers(), (std::vector<std::shared_ptr<Layer>>{b}));
  EXPECT_EQ(a->superlayer(), other.get());
}

TEST_F(LayerTest, ShapeLayerFillsAndOutlinesWithItsJoin) {
  auto view = View::create<View>(Rect(0, 0, 100, 100));
  auto shape = std::make_shared<ShapeLayer>();
  shape->path.moveTo({10, 10});
  shape->path.lineTo({60, 10});
  shape->path.lineTo({10, 60});
  shape->path.close();
  shape->fillColor = gfx::Color::rgba(1, 0, 0);
  shape->strokeColor = gfx::Color::white();
  shape->lineWidth = 3;
  shape->lineJoin = gfx::LineJoin::Bevel;
  // Shifts the recorded points by 5 across: x 10 becomes 15 and x 60 becomes 65. The closed path
  // is recorded as its three corners, without the start repeated.
  shape->setPosition({5, 0});
  view->layer().addSublayer(shape);
  gfx::RecordingContext rec;
  Renderer::paintContents(*view, rec);
  auto fills = rec.ops(gfx::DrawOp::Kind::Fill);
  auto strokes = rec.ops(gfx::DrawOp::Kind::Stroke);
  ASSERT_EQ(fills.size(), 1u);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(fills[0].points(), (std::vector<Point>{{15, 10}, {65, 10}, {15, 60}}));
  EXPECT_EQ(strokes[0].state.strokeColor, gfx::Color::white());
  EXPECT_EQ(strokes[0].state.lineWidth, 3);
  EXPECT_EQ(strokes[0].state.lineJoin, gfx::LineJoin::Bevel);

  // Both colours are optional. Without them the layer paints nothing, even though its path and
  // line width are still set.
  shape->strokeColor.reset();
  shape->fillColor.reset();
  rec.clear();
  Renderer::paintContents(*view, rec);
  EXPECT_TRUE(rec.ops(gfx::DrawOp::Kind::Fill).empty());
  EXPECT_TRUE(rec.ops(gfx::DrawOp::Kind::Stroke).empty());
}

// The text's origin is the position minus the anchor times the size. For anchor (0.5, 0.5),
// position (100, 100) and size 40 by 10 that is (100 - 20, 100 - 5) = (80, 95); for anchor (0, 1)
// at (10, 50) it is (10, 40).
TEST_F(LayerTest, TextLayerIsPlacedByAnchorAndPosition) {
  auto view = View::create<View>(Rect(0, 0, 200, 200));
  struct Case {
    Point anchor;
    Point position;
    Rect expected;  // where the text's rect lands in the view
  } cases[] = {
      {{0.5, 0.5}, {100, 100}, Rect(80, 95, 40, 10)},
      {{0, 1}, {10, 50}, Rect(10, 40, 40, 10)},
      {{0, 0}, {10, 50}, Rect(10, 50, 40, 10)},
  };
  for (const auto& c : cases) {
    auto text = std::make_shared<TextLayer>();
    text->string = "42%";
    text->font = gfx::Font::named("HelveticaNeue", 10);
    text->alignmentMode = TextLayer::Alignment::Center;
    text->setAnchorPoint(c.anchor);
    text->setBounds(Rect(0, 0, 40, 10));
    text->setPosition(c.position);
    view->layer().addSublayer(text);
    gfx::RecordingContext rec;
    Renderer::paintContents(*view, rec);
    auto texts = rec.ops(gfx::DrawOp::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "42%");
    // Only the origin is compared, so the size in the expected rectangle is not checked.
    EXPECT_EQ(texts[0].bounds.origin, c.expected.origin) << c.anchor.x << "," << c.anchor.y;
    EXPECT_EQ(texts[0].textOptions.alignment, gfx::TextAlignment::Center);
    // The view is shared by the cases, and a text left behind would make the next case record two.
    text->removeFromSuperlayer();
  }
}

TEST_F(LayerTest, NamedValueAnimatesItsDisplayedValueWhileTheModelIsFinal) {
  Layer layer;
  layer.setValueForKey("startAngle", 1);
  auto a = std::make_shared<PropertyAnimation>("startAngle", 1.0, 3.0);
  a->duration = 0.5;
  layer.addAnimation(a, "startAngle");
  // The model takes its final value while the animation runs. From here valueForKey gives 3 at
  // once, and displayedValue starts at 1 and catches up.
  layer.setValueForKey("startAngle", 3);
  EXPECT_EQ(layer.valueForKey("startAngle"), 3);
  EXPECT_DOUBLE_EQ(layer.displayedValue("startAngle"), 1);
  sys::Clock::advance(0.25);
  EXPECT_NEAR(layer.displayedValue("startAngle"), 2, 1e-9) << "half way on the ease-in-out curve";
  sys::Clock::advance(0.1);
  double later = layer.displayedValue("startAngle");
  EXPECT_GT(later, 2);
  EXPECT_LT(later, 3);
  // The clock now stands at 0.55 s, past the duration of 0.5 s. The presentation value is gone and
  // displayedValue falls back to the model.
  sys::Clock::advance(0.2);
  EXPECT_FALSE(layer.presentationValue("startAngle").has_value());
  EXPECT_EQ(layer.displayedValue("startAngle"), 3);
  // An unset key reads as 0, just like a key set to 0, so hasValueForKey is needed to tell them
  // apart.
  EXPECT_EQ(layer.valueForKey("unset"), 0);
  EXPECT_FALSE(layer.hasValueForKey("unset"));
}

TEST_F(LayerTest, LayersInATreeAnimateChangesUnlessActionsAreOff) {
  Layer host;
  auto child = std::make_shared<Layer>();
  child->setPosition({0, 0});
  child->setOpacity(1);
  // Not in a tree: changes take effect at once.
  child->setPosition({10, 0});
  EXPECT_EQ(child->presentationPosition(), (Point{10, 0}));
  host.addSublayer(child);

  child->setPosition({20, 0});
  EXPECT_EQ(child->position(), (Point{20, 0}));
  EXPECT_EQ(child->presentationPosition(), (Point{10, 0})) << "implicitly animated, default 0.25 s";
  sys::Clock::advance(0.3);
  EXPECT_EQ(child->presentationPosition(), (Point{20, 0}));

  // The opacity change runs under the outer transaction's 1 s, while the inner one turns actions
  // off for the position alone. Committing the inner one restores the outer setting.
  Transaction::begin();
  Transaction::setAnimationDuration(1);
  child->setOpacity(0.5);
  Transaction::begin();  // nested: inherits the duration
  EXPECT_EQ(Transaction::animationDuration(), 1);
  Transaction::setDisableActions(true);
  child->setPosition({40, 0});
  Transaction::commit();
  EXPECT_FALSE(Transaction::disableActions());
  Transaction::commit();
  EXPECT_EQ(child->presentationPosition(), (Point{40, 0})) << "actions off: at once";
  EXPECT_DOUBLE_EQ(child->presentationOpacity(), 1);
  sys::Clock::advance(0.5);
  // Half of the 1 s has passed, so the opacity is half way from 1 to 0.5, at 0.75. The next 0.6 s
  // take it past the end.
  EXPECT_NEAR(child->presentationOpacity(), 0.75, 1e-9);
  sys::Clock::advance(0.6);
  EXPECT_DOUBLE_EQ(child->presentationOpacity(), 0.5);
  EXPECT_EQ(Transaction::animationDuration(), 0.25);
}

TEST_F(LayerTest, PointsInsideAndOutsideAWedge) {
  ShapeLayer wedge;
  const Point c{50, 50};
  wedge.path.moveTo(c);
  // With y pointing down, 3π/2 points up and 2π points right, so the wedge is the upper right
  // quarter. The point (85, 45) is about 35.4 from the centre and inside the radius of 40; (95,
  // 45) is about 45.3 away and outside.
  wedge.path.arc(c, 40, std::numbers::pi * 3 / 2, std::numbers::pi * 2, true);  // twelve to three o'clock
  wedge.path.close();
  struct Case {
    Point p;
    bool inside;
  } cases[] = {
      {{60, 30}, true},   // upper right
      {{40, 30}, false},  // upper left
      {{60, 70}, false},  // lower right
      {{85, 45}, true},   // near the rim at three
      {{95, 45}, false},  // beyond the radius
  };
  for (const auto& t : cases) EXPECT_EQ(wedge.containsPoint(t.p), t.inside) << t.p.x << "," << t.p.y;
}

TEST_F(LayerTest, RepeatingMainLoopTimerTicksWhileATouchIsTracked) {
  auto window = makeKeyWindow();
  int ticks = 0;
  auto timer = sys::Timer::every(sys::Queue::main(), 1.0 / 60, [&] { ++ticks; });
  ASSERT_TRUE(EventInjector::touchDown({100, 100}));
  sys::Clock::advance(0.1);
  EventInjector::touchMove({120, 100});
  sys::Clock::advance(0.1);
  // 0.2 s at 60 ticks a second make 12. The bound of 11 leaves room for a tick that falls on the
  // very end of the interval.
  EXPECT_GE(ticks, 11);
  EventInjector::touchUp({120, 100});
  // The handler refers to the local counter, so the timer is stopped before the test returns.
  timer->cancel();
  int after = ticks;
  sys::Clock::advance(0.1);
  EXPECT_EQ(ticks, after);
}

// Hue is a fraction of the colour circle, so 1/3 is green and 2/3 is blue. Brightness 0.5 halves
// the blue, and saturation 0 gives a grey of the given brightness whatever the hue.
TEST_F(LayerTest, ColourFromHueSaturationAndBrightness) {
  struct Case {
    double h, s, b;
    gfx::Color rgb;
  } cases[] = {
      {0, 1, 1, gfx::Color::rgba(1, 0, 0)},
      {1.0 / 3, 1, 1, gfx::Color::rgba(0, 1, 0)},
      {2.0 / 3, 1, 0.5, gfx::Color::rgba(0, 0, 0.5)},
      {0.5, 0, 0.91, gfx::Color::rgba(0.91, 0.91, 0.91)},
      {1, 1, 1, gfx::Color::rgba(1, 0, 0)},  // a hue of 1 wraps
  };
  for (const auto& c : cases) {
    auto got = gfx::Color::hsb(c.h, c.s, c.b);
    EXPECT_NEAR(got.r, c.rgb.r, 1e-9) << c.h;
    EXPECT_NEAR(got.g, c.rgb.g, 1e-9) << c.h;
    EXPECT_NEAR(got.b, c.rgb.b, 1e-9) << c.h;
  }
}

}  // namespace
