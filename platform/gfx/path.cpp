/*
 * Builds paths from lines and cubic curves and answers geometric questions about them. The shape
 * methods all reduce to moveTo, lineTo, curveTo and close, which append elements and keep the
 * current point and the sub-path's start up to date; arcs, quadratic curves and ellipses become
 * cubics on the way. Hit testing runs on the polygons that flatten() makes from the elements.
 * Copying and transforming replay elements through the same drawing methods, so the current point
 * follows along.
 */
#include "platform/gfx/path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gfx {

namespace {

constexpr double kPi = std::numbers::pi;

Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Cosine and sine, exact on the axes (so quarter arcs land on whole coordinates).
double snap(double v) { return std::fabs(v) < 1e-12 ? 0.0 : v; }
// std::cos(kPi / 2) gives about 6e-17 rather than 0, which snap() removes.
double cosine(double angle) { return snap(std::cos(angle)); }
double sine(double angle) { return snap(std::sin(angle)); }

Point onCircle(Point center, double radius, double angle) {
  return {center.x + radius * cosine(angle), center.y + radius * sine(angle)};
}

}  // namespace

void Path::moveTo(Point p) {
  elements_.push_back({Kind::Move, p, {}, {}});
  subpathStart_ = p;
  current_ = p;
}

// With no current point there is nothing to draw from, so the line only starts a sub-path at p.
void Path::lineTo(Point p) {
  if (!current_) {
    moveTo(p);
    return;
  }
  elements_.push_back({Kind::Line, p, {}, {}});
  current_ = p;
}

void Path::curveTo(Point c1, Point c2, Point end) {
  // Without a current point the curve starts at its own first control point.
  if (!current_) moveTo(c1);
  elements_.push_back({Kind::Curve, c1, c2, end});
  current_ = end;
}

void Path::quadCurveTo(Point c, Point end) {
  if (!current_) moveTo(c);
  Point start = *current_;
  // Raising a quadratic to a cubic is exact when both controls lie two thirds of the way to c.
  // From (0,0) by (3,6) to (6,0) they are (2,4) and (4,4).
  curveTo(lerp(start, c, 2.0 / 3), lerp(end, c, 2.0 / 3), end);
}

void Path::arc(Point center, double radius, double startAngle, double endAngle,
               bool clockwise) {
  // The end angle is moved by full turns until it lies in the drawing direction. Clockwise from 0
  // to -pi/2 thus ends at 3*pi/2, three quarters of a circle. A sweep already in that direction is
  // kept, even beyond a full turn.
  if (clockwise) {
    while (endAngle < startAngle) endAngle += 2 * kPi;
  } else {
    while (endAngle > startAngle) endAngle -= 2 * kPi;
  }
  Point start = onCircle(center, radius, startAngle);
  if (current_) lineTo(start);
  else moveTo(start);
  double sweep = endAngle - startAngle;
  // The start point has been added by now, so an empty sweep still moves or draws a line to it.
  if (sweep == 0 || radius <= 0) return;
  // One cubic covers at most a quarter turn, which keeps it close to the circle. The 1e-9 stops
  // rounding noise from adding a piece: a sweep of 3*pi/2 gives 3.
  int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)));
  double step = sweep / pieces;
  // Length of the control handles along the tangents; a quarter turn of radius 10 gives about
  // 5.523. It is negative for counter-clockwise steps, which turns the handles round to match.
  double k = 4.0 / 3.0 * std::tan(step / 4) * radius;
  double a0 = startAngle;
  for (int i = 0; i < pieces; ++i) {
    double a1 = a0 + step;
    Point p0 = onCircle(center, radius, a0);
    Point p1 = onCircle(center, radius, a1);
    Point c1{p0.x - k * sine(a0), p0.y + k * cosine(a0)};
    Point c2{p1.x + k * sine(a1), p1.y - k * cosine(a1)};
    curveTo(c1, c2, p1);
    a0 = a1;
  }
}

void Path::arcToPoint(Point p1, Point p2, double radius) {
  if (!current_) {
    moveTo(p1);
    return;
  }
  Point p0 = *current_;
  double l1 = distance(p1, p0), l2 = distance(p1, p2);
  // No corner can be formed without a radius or with p1 on either neighbour, so the path just goes
  // to p1.
  if (radius <= 0 || l1 == 0 || l2 == 0) {
    lineTo(p1);
    return;
  }
  Point v1{(p0.x - p1.x) / l1, (p0.y - p1.y) / l1};
  Point v2{(p2.x - p1.x) / l2, (p2.y - p1.y) / l2};
  double cosAngle = std::clamp(v1.x * v2.x + v1.y * v2.y, -1.0, 1.0);
  double angle = std::acos(cosAngle);
  // The lines fold back on themselves (angle 0) or run straight on (angle pi), and the tangent or
  // sine below would be useless there.
  if (angle < 1e-9 || std::fabs(angle - kPi) < 1e-9) {
    lineTo(p1);
    return;
  }
  // Distance from p1 to both tangent points. From (0,0) with p1 (10,0), p2 (10,10) and radius 2 it
  // is 2, so the arc runs from (8,0) to (10,2) around (8,2).
  double tangent = radius / std::tan(angle / 2);
  Point t1{p1.x + v1.x * tangent, p1.y + v1.y * tangent};
  Point bis{v1.x + v2.x, v1.y + v2.y};
  double bisLength = std::hypot(bis.x, bis.y);
  double centerDistance = radius / std::sin(angle / 2);
  Point center{p1.x + bis.x / bisLength * centerDistance, p1.y + bis.y / bisLength * centerDistance};
  Point t2{p1.x + v2.x * tangent, p1.y + v2.y * tangent};
  double a1 = std::atan2(t1.y - center.y, t1.x - center.x);
  double a2 = std::atan2(t2.y - center.y, t2.x - center.x);
  // Turning from p0->p1 to p1->p2: a positive cross product turns clockwise on screen.
  double cross = (p1.x - p0.x) * (p2.y - p1.y) - (p1.y - p0.y) * (p2.x - p1.x);
  // arc() itself draws the line from the current point to the first tangent point.
  arc(center, radius, a1, a2, cross > 0);
}

void Path::close() {
  if (!current_) return;
  elements_.push_back({Kind::Close, {}, {}, {}});
  // Drawing may go on after a close without a new moveTo, and then starts from here.
  current_ = subpathStart_;
}

void Path::addRect(const Rect& r) {
  moveTo({r.minX(), r.minY()});
  lineTo({r.maxX(), r.minY()});
  lineTo({r.maxX(), r.maxY()});
  lineTo({r.minX(), r.maxY()});
  close();
}

void Path::addRoundedRect(const Rect& rect, double radius) {
  Rect r = rect.standardized();
  // A 100 x 20 rectangle with radius 30 gets radius 10, which makes its short ends half circles. A
  // negative radius becomes 0 and gives a plain rectangle.
  radius = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
  if (radius == 0) {
    addRect(r);
    return;
  }
  moveTo({r.minX() + radius, r.minY()});
  // The straight edges are not drawn explicitly: each arc() first draws a line from the end of the
  // previous corner to its own start.
  arc({r.maxX() - radius, r.minY() + radius}, radius, -kPi / 2, 0, true);
  arc({r.maxX() - radius, r.maxY() - radius}, radius, 0, kPi / 2, true);
  arc({r.minX() + radius, r.maxY() - radius}, radius, kPi / 2, kPi, true);
  arc({r.minX() + radius, r.minY() + radius}, radius, kPi, 3 * kPi / 2, true);
  close();
}

void Path::addEllipse(const Rect& rect) {
  Rect r = rect.standardized();
  double rx = r.width() / 2, ry = r.height() / 2;
  // The same handle length as a quarter arc, about 0.5523 of the radius, taken separately for each
  // axis.
  double kx = rx * 4.0 / 3.0 * (std::numbers::sqrt2 - 1);
  double ky = ry * 4.0 / 3.0 * (std::numbers::sqrt2 - 1);
  double cx = r.midX(), cy = r.midY();
  moveTo({cx + rx, cy});
  curveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
  curveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
  curveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
  curveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
  close();
}

void Path::addLines(const std::vector<Point>& points) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i == 0) moveTo(points[i]);
    else lineTo(points[i]);
  }
}

// If `from` skips the leading move, the first line or curve continues from this path's current
// point.
void Path::append(const Path& other, std::size_t from) {
  for (std::size_t i = from; i < other.elements_.size(); ++i) {
    const Element& e = other.elements_[i];
    switch (e.kind) {
      case Kind::Move: moveTo(e.p1); break;
      case Kind::Line: lineTo(e.p1); break;
      case Kind::Curve: curveTo(e.p1, e.p2, e.p3); break;
      case Kind::Close: close(); break;
    }
  }
}

std::optional<Point> Path::currentPoint() const { return current_; }

Rect Path::boundingBox() const {
  Rect box = Rect::null();
  // Control points can lie outside the curve they shape, so the box may be larger than the drawn
  // outline but never cuts it.
  auto include = [&box](Point p) { box = box.unionWith(Rect(p.x, p.y, 0, 0)); };
  for (const Element& e : elements_) {
    switch (e.kind) {
      case Kind::Move:
      case Kind::Line: include(e.p1); break;
      case Kind::Curve:
        include(e.p1);
        include(e.p2);
        include(e.p3);
        break;
      case Kind::Close: break;
    }
  }
  return box;
}

std::vector<std::vector<Point>> Path::flatten(double tolerance) const {
  std::vector<std::vector<Point>> polygons;
  Point start{}, current{};
  for (const Element& e : elements_) {
    switch (e.kind) {
      case Kind::Move:
        polygons.push_back({e.p1});
        start = current = e.p1;
        break;
      case Kind::Line:
        polygons.back().push_back(e.p1);
        current = e.p1;
        break;
      case Kind::Curve: {
        double length = distance(current, e.p1) + distance(e.p1, e.p2) + distance(e.p2, e.p3);
        // Steps grow with the square root of the control polygon's length: length 35 at tolerance
        // 0.1 gives sqrt(350), rounded up to 19. The cap of 100 bounds the work for huge curves.
        int steps = std::clamp(static_cast<int>(std::ceil(std::sqrt(length / tolerance))), 1, 100);
        for (int i = 1; i <= steps; ++i) {
          double t = static_cast<double>(i) / steps;
          // De Casteljau's construction: repeated interpolation between the controls gives the
          // curve's point at t.
          Point a = lerp(current, e.p1, t), b = lerp(e.p1, e.p2, t), c = lerp(e.p2, e.p3, t);
          Point d = lerp(a, b, t), f = lerp(b, c, t);
          polygons.back().push_back(lerp(d, f, t));
        }
        current = e.p3;
        break;
      }
      case Kind::Close:
        // A drawing after a close continues from the sub-path's start.
        polygons.push_back({start});
        current = start;
        break;
    }
  }
  // Drops lone points, such as a move with nothing drawn after it or the start added after a
  // close.
  std::erase_if(polygons, [](const std::vector<Point>& poly) { return poly.size() < 2; });
  return polygons;
}

// Casts a ray from p towards +x and counts the edges it meets. Inside two nested rectangles drawn
// the same way, winding and crossings are both 2: Winding says inside, EvenOdd outside.
bool Path::contains(Point p, FillRule rule) const {
  int winding = 0;
  int crossings = 0;
  for (const auto& poly : flatten()) {
    for (std::size_t i = 0; i < poly.size(); ++i) {
      Point a = poly[i];
      // The modulo joins the last point to the first, so open sub-paths are tested as if closed.
      Point b = poly[(i + 1) % poly.size()];
      // Counting an end level with p on one side only makes a shared vertex count once and skips
      // horizontal edges, so the division below never has a zero divisor.
      if ((a.y <= p.y) != (b.y <= p.y)) {
        double x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
        if (x > p.x) {
          ++crossings;
          winding += b.y > a.y ? 1 : -1;
        }
      }
    }
  }
  return rule == FillRule::Winding ? winding != 0 : (crossings % 2) == 1;
}

// An affine map of a cubic is the cubic of its mapped control points, so curves need no
// flattening.
Path Path::transformed(const AffineTransform& t) const {
  Path out;
  for (const Element& e : elements_) {
    switch (e.kind) {
      case Kind::Move: out.moveTo(t.apply(e.p1)); break;
      case Kind::Line: out.lineTo(t.apply(e.p1)); break;
      case Kind::Curve: out.curveTo(t.apply(e.p1), t.apply(e.p2), t.apply(e.p3)); break;
      case Kind::Close: out.close(); break;
    }
  }
  return out;
}

}  // namespace gfx
