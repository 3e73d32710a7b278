/*
 * Appends segments and circles to the map's parallel vectors, with one push per vector in each
 * call so that their indices stay aligned.
 */
#include "observer/observer_map.h"

void observer_map::add_segment(double x1, double y1, double x2, double y2) {
  segment_x1.push_back(x1);
  segment_y1.push_back(y1);
  segment_x2.push_back(x2);
  segment_y2.push_back(y2);
}

void observer_map::add_circle(double x, double y, double radius) {
  circle_x.push_back(x);
  circle_y.push_back(y);
  circle_radius.push_back(radius);
}

void observer_map::add_walls(std::initializer_list<std::pair<double, double>> corners) {
  const std::pair<double, double>* previous = nullptr;
  for (const auto& corner : corners) {
    // The outline isn't closed: four walls around a room take five corners, the first repeated
    // last.
    if (previous) add_segment(previous->first, previous->second, corner.first, corner.second);
    previous = &corner;
  }
}
