/*
 * Pins the conventions that layout and drawing arithmetic rests on: which edges belong to a
 * rectangle, how negative, empty and null rectangles behave, and in which order transform steps
 * apply. Values are compared exactly except where rotation brings in rounding.
 */
#include "platform/gfx/geometry.h"

#include <gtest/gtest.h>

#include <numbers>

namespace gfx {
namespace {

// The rectangle covers x from 10 up to but not including 40, and y from 20 up to 60, so rectangles
// side by side never both claim a point.
TEST(RectTest, ContainsIsHalfOpen) {
  Rect r(10, 20, 30, 40);
  EXPECT_TRUE(r.contains(Point{10, 20}));
  EXPECT_TRUE(r.contains(Point{39.9, 59.9}));
  EXPECT_FALSE(r.contains(Point{40, 30}));
  EXPECT_FALSE(r.contains(Point{20, 60}));
  EXPECT_FALSE(Rect::null().contains(Point{0, 0}));
}

TEST(RectTest, NegativeSizesCountFromTheOtherEdge) {
  Rect r(10, 10, -4, -6);
  EXPECT_EQ(r.minX(), 6);
  EXPECT_EQ(r.maxY(), 10);
  EXPECT_EQ(r.standardized(), Rect(6, 4, 4, 6));
}

TEST(RectTest, IntersectionOfDisjointRectsIsNull) {
  Rect a(0, 0, 10, 10);
  EXPECT_TRUE(a.intersection(Rect(20, 20, 5, 5)).isNull());
  EXPECT_FALSE(a.intersects(Rect(10, 0, 5, 5)));  // touching edges share no area
  // The shared part is x 5 to 10 and y 0 to 5.
  EXPECT_EQ(a.intersection(Rect(5, -5, 10, 10)), Rect(5, 0, 5, 5));
  EXPECT_TRUE(Rect::null().isEmpty());
  EXPECT_TRUE(Rect(3, 3, 0, 5).isEmpty());
}

TEST(RectTest, UnionIgnoresNull) {
  Rect a(0, 0, 10, 10);
  EXPECT_EQ(Rect::null().unionWith(a), a);
  // The result spans x 0 to 21 and y -5 to 10.
  EXPECT_EQ(a.unionWith(Rect(20, -5, 1, 1)), Rect(0, -5, 21, 15));
}

TEST(RectTest, InsetPastTheMiddleGivesNull) {
  EXPECT_EQ(Rect(0, 0, 10, 10).inset(2, 3), Rect(2, 3, 6, 4));
  EXPECT_EQ(Rect(0, 0, 10, 10).inset(-1, -1), Rect(-1, -1, 12, 12));
  // Taking 6 from both sides of a width of 10 would leave -2, so the result is null rather than a
  // flipped rectangle.
  EXPECT_TRUE(Rect(0, 0, 10, 10).inset(6, 0).isNull());
  // The insets run top, left, bottom, right: 100 - 2 - 4 = 94 and 50 - 1 - 3 = 46.
  EXPECT_EQ(Rect(0, 0, 100, 50).inset(EdgeInsets{1, 2, 3, 4}), Rect(2, 1, 94, 46));
}

TEST(RectTest, IntegralHoldsTheRect) {
  // The edges are rounded outwards, not the size: x 24.5 to 94 becomes 24 to 94, and y 23.3 to
  // 33.5 becomes 23 to 34.
  EXPECT_EQ(Rect(24.5, 23.3, 69.5, 10.2).integral(), Rect(24, 23, 70, 11));
  EXPECT_EQ(Rect(-0.5, -0.5, 1, 1).integral(), Rect(-1, -1, 2, 2));
}

TEST(AffineTransformTest, StepsApplyBeforeTheExistingTransform) {
  // Scale then translate: the translation is scaled as well.
  AffineTransform t = AffineTransform::scaling(2, 2).translated(10, 5);
  // The point moves to (11, 6) first and is then doubled. The other order would give (12, 7).
  EXPECT_EQ(t.apply(Point{1, 1}), (Point{22, 12}));
  AffineTransform u = AffineTransform::translation(10, 5).concat(AffineTransform::scaling(2, 2));
  EXPECT_EQ(t, u);
}

TEST(AffineTransformTest, PositiveRotationTurnsClockwiseOnScreen) {
  Point p = AffineTransform::rotation(std::numbers::pi / 2).apply(Point{1, 0});
  EXPECT_NEAR(p.x, 0, 1e-12);
  EXPECT_NEAR(p.y, 1, 1e-12);
}

TEST(AffineTransformTest, InverseUndoesAndSingularGivesIdentity) {
  AffineTransform t = AffineTransform::rotation(0.7).translated(3, -4).scaled(2, 0.5);
  Point p{5, 7};
  Point back = t.inverted().apply(t.apply(p));
  EXPECT_NEAR(back.x, p.x, 1e-12);
  EXPECT_NEAR(back.y, p.y, 1e-12);
  // A scale of 0 cannot be undone, so the identity is returned.
  EXPECT_TRUE(AffineTransform::scaling(0, 1).inverted().isIdentity());
}

TEST(AffineTransformTest, RectMapsToItsBoundingBox) {
  // Half a turn puts the corners at x -10 to 0 and y -20 to 0.
  Rect r = AffineTransform::rotation(std::numbers::pi).apply(Rect(0, 0, 10, 20));
  EXPECT_NEAR(r.x(), -10, 1e-12);
  EXPECT_NEAR(r.y(), -20, 1e-12);
  EXPECT_NEAR(r.width(), 10, 1e-12);
  EXPECT_NEAR(r.height(), 20, 1e-12);
}

}  // namespace
}  // namespace gfx
