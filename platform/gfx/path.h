// A drawing path kept as elements in user coordinates: built once, filled, stroked, clipped
// to or hit-tested any number of times.
#pragma once

#include <optional>
#include <vector>

#include "platform/gfx/geometry.h"

namespace gfx {

enum class FillRule { Winding, EvenOdd };

class Path {
 public:
  enum class Kind { Move, Line, Curve, Close };
  // Arcs and rounded corners are stored as cubic curves; Curve uses all three points.
  struct Element {
    Kind kind;
    Point p1;  // Move / Line target, or the first control point
    Point p2;  // second control point
    Point p3;  // curve end
    bool operator==(const Element&) const = default;
  };

  void moveTo(Point p);
  void lineTo(Point p);
  void curveTo(Point control1, Point control2, Point end);
  void quadCurveTo(Point control, Point end);
  // An arc around center from startAngle to endAngle (radians, 0 = +x). clockwise means
  // clockwise on screen (y down): angles increase. A line joins the current point to the
  // arc's start; with no current point the arc starts a new sub-path.
  void arc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
  // A corner arc tangent to the lines current point -> p1 and p1 -> p2.
  void arcToPoint(Point p1, Point p2, double radius);
  void close();

  void addRect(const Rect& r);
  // Four quarter arcs of the radius (capped at half the shorter side), clockwise.
  void addRoundedRect(const Rect& r, double radius);
  void addEllipse(const Rect& r);
  void addLines(const std::vector<Point>& points);
  // The other path's elements from index `from` on.
  void append(const Path& other, std::size_t from = 0);

  bool isEmpty() const { return elements_.empty(); }
  const std::vector<Element>& elements() const { return elements_; }
  std::optional<Point> currentPoint() const;
  // Bounds of all points, control points included; Rect::null() when empty.
  Rect boundingBox() const;
  // The path as polygons (curves flattened); used for hit testing.
  std::vector<std::vector<Point>> flatten(double tolerance = 0.1) const;
  bool contains(Point p, FillRule rule = FillRule::Winding) const;
  Path transformed(const AffineTransform& t) const;
  void clear() { elements_.clear(); }

  bool operator==(const Path&) const = default;

 private:
  std::vector<Element> elements_;
  Point subpathStart_;
  std::optional<Point> current_;
};

}  // namespace gfx
