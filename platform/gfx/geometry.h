// Points, sizes, rectangles, edge insets and affine transforms in floating-point points,
// with a touch platform's rules (half-open containment, the null rectangle, y growing
// downwards on screen).
#pragma once

#include <cmath>
#include <iosfwd>
#include <limits>

namespace gfx {

// Point and Size have constructors (not only aggregate initialisation), so `Point(x, y)`
// compiles on compilers without parenthesised aggregate initialisation (clang before 16).
struct Point {
  double x = 0;
  double y = 0;
  constexpr Point() = default;
  constexpr Point(double px, double py) : x(px), y(py) {}
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  constexpr Size() = default;
  constexpr Size(double w, double h) : width(w), height(h) {}
  bool operator==(const Size&) const = default;
};

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
  Point origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(Point o, Size s) : origin(o), size(s) {}
  constexpr Rect(double x, double y, double width, double height)
      : origin{x, y}, size{width, height} {}

  // The "no rectangle" value: the result of intersecting disjoint rectangles.
  static constexpr Rect null() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    return Rect(inf, inf, 0, 0);
  }
  static constexpr Rect zero() { return Rect(); }

  constexpr double x() const { return origin.x; }
  constexpr double y() const { return origin.y; }
  constexpr double width() const { return size.width; }
  constexpr double height() const { return size.height; }

  // Edges of the standardised rectangle (negative sizes count from the other edge).
  double minX() const { return std::fmin(origin.x, origin.x + size.width); }
  double maxX() const { return std::fmax(origin.x, origin.x + size.width); }
  double midX() const { return origin.x + size.width / 2; }
  double minY() const { return std::fmin(origin.y, origin.y + size.height); }
  double maxY() const { return std::fmax(origin.y, origin.y + size.height); }
  double midY() const { return origin.y + size.height / 2; }
  Point center() const { return {midX(), midY()}; }

  bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
  // Null, or without area.
  bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

  Rect standardized() const;
  // Half-open: the left and top edges are inside, the right and bottom edges are not.
  bool contains(Point p) const;
  bool contains(const Rect& other) const;
  // True when the two share area (touching edges do not count).
  bool intersects(const Rect& other) const;
  // The shared area, or Rect::null() when there is none.
  Rect intersection(const Rect& other) const;
  // The smallest rectangle holding both; a null rectangle is ignored.
  Rect unionWith(const Rect& other) const;
  // Shrinks by dx on the left and right and dy at the top and bottom (grows when negative).
  Rect inset(double dx, double dy) const;
  Rect inset(const EdgeInsets& insets) const;
  Rect offset(double dx, double dy) const;
  // The smallest rectangle on whole numbers that holds this one.
  Rect integral() const;

  bool operator==(const Rect&) const = default;
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty. A positive rotation turns clockwise on screen.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static constexpr AffineTransform identity() { return {}; }
  static constexpr AffineTransform translation(double tx, double ty) {
    return {1, 0, 0, 1, tx, ty};
  }
  static constexpr AffineTransform scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform rotation(double angle);

  // this then other.
  AffineTransform concat(const AffineTransform& other) const;
  // The given step first, then this transform (as the platform's translate/scale/rotate).
  AffineTransform translated(double tx, double ty) const;
  AffineTransform scaled(double sx, double sy) const;
  AffineTransform rotated(double angle) const;
  // The identity when this transform cannot be inverted.
  AffineTransform inverted() const;
  bool isIdentity() const { return *this == AffineTransform{}; }

  Point apply(Point p) const;
  Size apply(Size s) const;
  // The bounding box of the transformed rectangle.
  Rect apply(const Rect& r) const;

  bool operator==(const AffineTransform&) const = default;
};

// Readable output in test failures and logs.
std::ostream& operator<<(std::ostream& out, const Point& p);
std::ostream& operator<<(std::ostream& out, const Size& s);
std::ostream& operator<<(std::ostream& out, const Rect& r);
std::ostream& operator<<(std::ostream& out, const EdgeInsets& e);
std::ostream& operator<<(std::ostream& out, const AffineTransform& t);

}  // namespace gfx
