// The map of the environment: segments from (x1, y1) to (x2, y2) and circles of centre
// (x, y) and a radius, element i of each vector describing element i of the map in file
// order. For the range contractors a segment is an undirected set of points and a circle is
// the curve, not the disk; the expected range sees a segment only from its left side, so a
// room listed counter-clockwise is seen from inside.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

struct observer_map {
  std::vector<double> segment_x1, segment_y1, segment_x2, segment_y2;
  std::vector<double> circle_x, circle_y, circle_radius;

  int segment_count() const { return static_cast<int>(segment_x1.size()); }
  int circle_count() const { return static_cast<int>(circle_x.size()); }

  void add_segment(double x1, double y1, double x2, double y2);
  void add_circle(double x, double y, double radius);
  // Walls from each corner to the next; list them counter-clockwise to see them from inside.
  void add_walls(std::initializer_list<std::pair<double, double>> corners);

  friend bool operator==(const observer_map&, const observer_map&) = default;
};
