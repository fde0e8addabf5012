/*
 * Implements the arithmetic of rectangles and affine transforms, plus their text output. Most
 * rectangle methods work from the minimum and maximum edges rather than from origin and size, so a
 * negative width or height needs no special case. The null rectangle has infinite coordinates, so
 * it is usually tested first. Transforms treat points as row vectors: concat is the one matrix
 * product, and the translated, scaled and rotated variants put their new step on its left.
 */
#include "platform/gfx/geometry.h"

#include <algorithm>
#include <ostream>

namespace gfx {

Rect Rect::standardized() const {
  if (isNull()) return *this;
  return Rect(minX(), minY(), std::fabs(size.width), std::fabs(size.height));
}

bool Rect::contains(Point p) const {
  if (isNull()) return false;
  // With Rect(0, 0, 10, 10), (0, 0) is inside and (10, 5) is not, so two rectangles side by side
  // never both claim a point.
  return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& other) const {
  if (isNull() || other.isNull()) return false;
  // Equal edges count on all sides here, unlike for points, so a rectangle contains itself.
  return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() &&
         other.maxY() <= maxY();
}

bool Rect::intersects(const Rect& other) const {
  Rect shared = intersection(other);
  return !shared.isNull() && shared.size.width > 0 && shared.size.height > 0;
}

Rect Rect::intersection(const Rect& other) const {
  if (isNull() || other.isNull()) return null();
  double left = std::max(minX(), other.minX());
  double right = std::min(maxX(), other.maxX());
  double top = std::max(minY(), other.minY());
  double bottom = std::min(maxY(), other.maxY());
  // Touching rectangles pass this test: (0, 0, 10, 10) and (10, 0, 5, 10) give left = right = 10
  // and a result of width 0, not null. That is why intersects() also checks the size.
  if (left > right || top > bottom) return null();
  return Rect(left, top, right - left, bottom - top);
}

Rect Rect::unionWith(const Rect& other) const {
  if (isNull()) return other.standardized();
  if (other.isNull()) return standardized();
  double left = std::min(minX(), other.minX());
  double right = std::max(maxX(), other.maxX());
  double top = std::min(minY(), other.minY());
  double bottom = std::max(maxY(), other.maxY());
  return Rect(left, top, right - left, bottom - top);
}

Rect Rect::inset(double dx, double dy) const {
  if (isNull()) return *this;
  Rect r = standardized();
  r.origin.x += dx;
  r.origin.y += dy;
  r.size.width -= 2 * dx;
  r.size.height -= 2 * dy;
  // Width 10 with dx 5 leaves a rectangle of width 0, while dx 6 leaves -2 and becomes null.
  if (r.size.width < 0 || r.size.height < 0) return null();
  return r;
}

Rect Rect::inset(const EdgeInsets& e) const {
  return Rect(origin.x + e.left, origin.y + e.top, size.width - e.left - e.right,
              size.height - e.top - e.bottom);
}

Rect Rect::offset(double dx, double dy) const {
  if (isNull()) return *this;
  return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
}

Rect Rect::integral() const {
  if (isNull()) return *this;
  // Edges are rounded outwards, not origin and size: x 0.5 with width 1 spans 0.5 to 1.5 and
  // becomes 0 to 2.
  double left = std::floor(minX());
  double top = std::floor(minY());
  double right = std::ceil(maxX());
  double bottom = std::ceil(maxY());
  return Rect(left, top, right - left, bottom - top);
}

AffineTransform AffineTransform::rotation(double angle) {
  double s = std::sin(angle);
  double c = std::cos(angle);
  return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& o) const {
  // The translation of this transform passes through the other's matrix: translation(10, 0) then
  // scaling(2, 2) gives tx = 20.
  return {a * o.a + b * o.c,          a * o.b + b * o.d,          c * o.a + d * o.c,
          c * o.b + d * o.d,          tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

AffineTransform AffineTransform::translated(double x, double y) const {
  return translation(x, y).concat(*this);
}

AffineTransform AffineTransform::scaled(double sx, double sy) const {
  return scaling(sx, sy).concat(*this);
}

AffineTransform AffineTransform::rotated(double angle) const {
  return rotation(angle).concat(*this);
}

AffineTransform AffineTransform::inverted() const {
  double det = a * d - b * c;
  // A determinant of 0 flattens the plane, and dividing by it would fill the result with
  // infinities or NaN.
  if (det == 0 || !std::isfinite(det)) return {};
  // Scaling by 2 with tx 10 has det 4, so the inverse scales by 0.5 with tx = -20 / 4 = -5.
  return {d / det,  -b / det, -c / det, a / det, (c * ty - d * tx) / det,
          (b * tx - a * ty) / det};
}

Point AffineTransform::apply(Point p) const {
  return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

Size AffineTransform::apply(Size s) const {
  // A size has no position, so tx and ty are left out. A mirroring or rotating transform can make
  // the result negative.
  return {a * s.width + c * s.height, b * s.width + d * s.height};
}

Rect AffineTransform::apply(const Rect& r) const {
  // Infinite coordinates times a zero coefficient would give NaN.
  if (r.isNull()) return r;
  // All four corners are needed, since a rotation can make any of them the outermost one.
  Point corners[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                      apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
  double left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
  for (const Point& p : corners) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  return Rect(left, top, right - left, bottom - top);
}

std::ostream& operator<<(std::ostream& out, const Point& p) {
  return out << "{" << p.x << ", " << p.y << "}";
}

std::ostream& operator<<(std::ostream& out, const Size& s) {
  return out << "{" << s.width << " x " << s.height << "}";
}

std::ostream& operator<<(std::ostream& out, const Rect& r) {
  if (r.isNull()) return out << "{null}";
  return out << "{" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << " x "
             << r.size.height << "}";
}

std::ostream& operator<<(std::ostream& out, const EdgeInsets& e) {
  return out << "{top " << e.top << ", left " << e.left << ", bottom " << e.bottom << ", right "
             << e.right << "}";
}

std::ostream& operator<<(std::ostream& out, const AffineTransform& t) {
  return out << "[" << t.a << " " << t.b << " " << t.c << " " << t.d << " " << t.tx << " "
             << t.ty << "]";
}

}  // namespace gfx
