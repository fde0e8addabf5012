/*
 * Checks that a recording context turns drawing calls into a list of DrawOps that can be inspected
 * afterwards. The tests draw on the fresh context of their fixture and then read the list back,
 * whole or filtered by kind. An op carries the state in force when it was recorded, so later
 * setters or a restore do not change it. Text sizes come from the metrics the fixture installs,
 * which makes the expected widths plain arithmetic.
 */
#include "platform/gfx/recording_context.h"

#include <gtest/gtest.h>

#include <numbers>

namespace gfx {
namespace {

class RecordingContextTest : public ::testing::Test {
 protected:
  // Members are built in order and destroyed in reverse, so the metrics are in place for the
  // context's whole life.
  ScopedFontMetrics metrics{std::make_shared<FixedMetrics>()};
  RecordingContext ctx;
};

TEST_F(RecordingContextTest, RectsAndLinesWithTheirState) {
  ctx.setFillColor(Color::grey(0.2, 0.8));
  ctx.fillRect(Rect(0, 0, 100, 50));
  ctx.setStrokeColor(Color::grey(0.8, 0.8));
  ctx.setLineWidth(0.5);
  ctx.setLineDash(0, {3, 3});
  ctx.setAntialias(false);
  ctx.strokeLineSegments({{0, 10}, {100, 10}, {0, 20}, {100, 20}});

  // One fill and two strokes: the colour, width, dash and antialias setters add no op of their
  // own.
  ASSERT_EQ(ctx.ops().size(), 3u);
  const DrawOp& fill = ctx.ops()[0];
  EXPECT_EQ(fill.kind, DrawOp::Kind::Fill);
  EXPECT_EQ(fill.bounds, Rect(0, 0, 100, 50));
  EXPECT_EQ(fill.color(), Color::grey(0.2, 0.8));
  auto strokes = ctx.ops(DrawOp::Kind::Stroke);
  ASSERT_EQ(strokes.size(), 2u);  // one stroke per segment
  EXPECT_EQ(strokes[1].points(), (std::vector<Point>{{0, 20}, {100, 20}}));
  EXPECT_EQ(strokes[1].state.lineWidth, 0.5);
  EXPECT_EQ(strokes[1].state.dash.lengths, (std::vector<double>{3, 3}));
  EXPECT_FALSE(strokes[1].state.antialias);
  EXPECT_EQ(strokes[1].color(), Color::grey(0.8, 0.8));
}

TEST_F(RecordingContextTest, GeometryIsInDeviceSpaceAndSaveRestoreBringsStateBack) {
  ctx.save();
  ctx.translate(10, 20);
  ctx.scale(2, 2);
  ctx.setFillColor(Color::red());
  ctx.fillRect(Rect(1, 1, 5, 5));
  ctx.restore();
  ctx.fillRect(Rect(1, 1, 5, 5));
  auto fills = ctx.ops(DrawOp::Kind::Fill);
  ASSERT_EQ(fills.size(), 2u);
  // The scale applies inside the translation: x is 10 + 2 * 1 = 12, y is 20 + 2 * 1 = 22, and the
  // side 5 becomes 10.
  EXPECT_EQ(fills[0].bounds, Rect(12, 22, 10, 10));
  EXPECT_EQ(fills[0].color(), Color::red());
  EXPECT_EQ(fills[1].bounds, Rect(1, 1, 5, 5));
  // Red was set after the save, so the restore returns to the initial colour, black.
  EXPECT_EQ(fills[1].color(), Color::black());
  EXPECT_EQ(ctx.ops().front().kind, DrawOp::Kind::Save);
}

TEST_F(RecordingContextTest, PathsBuiltUnderATransformKeepItAfterwards) {
  ctx.translate(100, 0);
  ctx.moveTo({0, 0});
  ctx.translate(100, 0);  // points already added stay where they were put
  ctx.lineTo({0, 10});
  ctx.strokePath();
  auto strokes = ctx.ops(DrawOp::Kind::Stroke);
  ASSERT_EQ(strokes.size(), 1u);
  // Each point takes the transform in force when it was added: the first moves by 100, the second
  // by 200.
  EXPECT_EQ(strokes[0].points(), (std::vector<Point>{{100, 0}, {200, 10}}));
  EXPECT_TRUE(ctx.currentPath().isEmpty());
}

TEST_F(RecordingContextTest, RoundedRectClipAndCircle) {
  ctx.addRoundedRect(Rect(0, 0, 200, 100), 10);
  ctx.clip();
  ctx.addEllipse(Rect(7, 7, 6, 6));  // a circle of radius 3 at (10, 10)
  ctx.fillPath();
  auto clips = ctx.ops(DrawOp::Kind::Clip);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].bounds, Rect(0, 0, 200, 100));
  auto fills = ctx.ops(DrawOp::Kind::Fill);
  ASSERT_EQ(fills.size(), 1u);
  // If the clip had left its path current, this fill would span the whole 200 by 100 rectangle.
  EXPECT_EQ(fills[0].bounds, Rect(7, 7, 6, 6));
}

TEST_F(RecordingContextTest, TextOpsCarryRectFontAndMeasuredBounds) {
  Font f = Font::named("HelveticaNeue", 10);
  Size at = ctx.drawText("AB", Point{5, 6}, f);
  EXPECT_EQ(at, (Size{10, 12.5}));
  TextOptions centred{LineBreakMode::TruncatingTail, TextAlignment::Center, 0};
  Size inRect = ctx.drawText("ab cd", Rect(0, 20, 20, 100), f, centred);
  // Characters are half the font size wide, so "ab cd" needs 25 points and wraps at 20 into two
  // lines, 10 wide and 12.5 high each.
  EXPECT_EQ(inRect, (Size{10, 25}));
  // Shrinks from 20 to 10 to fit "abcd" in 20 points.
  TextOptions shrink{LineBreakMode::TruncatingTail, TextAlignment::Left, 8};
  ctx.drawText("abcd", Point{0, 50}, 20, Font::named("HelveticaNeue-Bold", 20), shrink);

  auto texts = ctx.ops(DrawOp::Kind::Text);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].bounds, Rect(5, 6, 10, 12.5));
  EXPECT_TRUE(texts[0].singleLine);
  EXPECT_EQ(texts[1].rect, Rect(0, 20, 20, 100));
  EXPECT_EQ(texts[1].textOptions, centred);
  // The op holds the font as shrunk, not as passed: 4 characters * 5 points = 20.
  EXPECT_EQ(texts[2].font.size, 10);
  EXPECT_TRUE(texts[2].font.bold);
  EXPECT_EQ(ctx.texts(), (std::vector<std::string>{"AB", "ab cd", "abcd"}));
}

TEST_F(RecordingContextTest, ImagesAndGradients) {
  ImagePtr image = Image::blank({20, 10}, 2);
  ctx.drawImage(*image, Point{3, 4});
  ctx.drawImage(*image->stretchable(5, 0), Rect(0, 0, 100, 10), BlendMode::HardLight);
  ctx.drawLinearGradient({{0, Color::red().withAlpha(0.5)}, {1, Color::clear()}}, {0, 0},
                         {0, 100});
  auto images = ctx.ops(DrawOp::Kind::Image);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].rect, Rect(3, 4, 20, 10));
  EXPECT_EQ(images[0].imagePixels, image->pixels());
  EXPECT_EQ(images[1].blend, BlendMode::HardLight);
  // A left cap of 5 and one stretching column leave 20 - 5 - 1 = 14 for the right cap.
  EXPECT_EQ(images[1].imageCaps, (EdgeInsets{0, 5, 0, 14}));
  auto gradients = ctx.ops(DrawOp::Kind::Gradient);
  ASSERT_EQ(gradients.size(), 1u);
  EXPECT_EQ(gradients[0].stops.size(), 2u);
  EXPECT_EQ(gradients[0].end, (Point{0, 100}));
}

}  // namespace
}  // namespace gfx
