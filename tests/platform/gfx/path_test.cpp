#include "platform/gfx/path.h"

#include <gtest/gtest.h>

#include <numbers>

namespace gfx {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(PathTest, ClockwiseArcGoesThroughIncreasingAngles) {
  // A quarter from 0 to pi/2 clockwise passes below the centre (y down); the other way round
  // goes three quarters through the top.
  Path cw;
  cw.arc({0, 0}, 10, 0, kPi / 2, true);
  EXPECT_TRUE(cw.boundingBox().maxY() > 9.9);
  EXPECT_TRUE(cw.boundingBox().minY() > -0.1);
  Path ccw;
  ccw.arc({0, 0}, 10, 0, kPi / 2, false);
  EXPECT_LT(ccw.boundingBox().minY(), -9.9);
  EXPECT_LT(ccw.boundingBox().minX(), -9.9);
  Point end = *ccw.currentPoint();
  EXPECT_NEAR(end.x, 0, 1e-9);
  EXPECT_NEAR(end.y, 10, 1e-9);
}

TEST(PathTest, ArcStaysOnTheCircle) {
  Path p;
  p.arc({5, 5}, 3, 0.3, 2.5, true);
  for (const auto& poly : p.flatten(0.01)) {
    for (Point q : poly) EXPECT_NEAR(std::hypot(q.x - 5, q.y - 5), 3, 0.01);
  }
}

TEST(PathTest, WedgeHitTest) {
  // A pie wedge from the centre, from 12 o'clock a quarter clockwise.
  Path wedge;
  wedge.moveTo({50, 50});
  wedge.arc({50, 50}, 40, -kPi / 2, 0, true);
  wedge.close();
  EXPECT_TRUE(wedge.contains({70, 30}));
  EXPECT_FALSE(wedge.contains({30, 30}));
  EXPECT_FALSE(wedge.contains({70, 70}));
  EXPECT_FALSE(wedge.contains({85, 15}));  // inside the square, outside the arc
}

TEST(PathTest, RoundedRectUsesFourQuarterArcsAndCapsTheRadius) {
  Path p;
  p.addRoundedRect(Rect(0, 0, 100, 40), 10);
  EXPECT_EQ(p.boundingBox(), Rect(0, 0, 100, 40));
  EXPECT_TRUE(p.contains({50, 20}));
  EXPECT_FALSE(p.contains({0.5, 0.5}));  // the corner is cut
  EXPECT_TRUE(p.contains({10, 0.5}));
  Path capped;
  capped.addRoundedRect(Rect(0, 0, 20, 10), 50);  // radius 5: a stadium
  EXPECT_FALSE(capped.contains({0.5, 5 - 4.5}));
  EXPECT_TRUE(capped.contains({0.5, 5}));
}

TEST(PathTest, FillRules) {
  Path p;
  p.addRect(Rect(0, 0, 10, 10));
  p.addRect(Rect(2, 2, 6, 6));  // same direction: winding fills the hole
  EXPECT_TRUE(p.contains({5, 5}, FillRule::Winding));
  EXPECT_FALSE(p.contains({5, 5}, FillRule::EvenOdd));
}

TEST(PathTest, ArcToPointMakesATangentCorner) {
  Path p;
  p.moveTo({0, 0});
  p.arcToPoint({10, 0}, {10, 10}, 4);
  // The corner arc ends on the second line, 4 below the corner.
  Point end = *p.currentPoint();
  EXPECT_NEAR(end.x, 10, 1e-9);
  EXPECT_NEAR(end.y, 4, 1e-9);
  EXPECT_NEAR(p.boundingBox().maxX(), 10, 1e-9);
}

}  // namespace
}  // namespace gfx
