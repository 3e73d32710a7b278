/*
 * Draws the mission's shapes in world coordinates through a Repere, passing the colours and widths
 * with each shape. The map and the time marks refresh their pane at once, while the vehicle and
 * the ray do not, so a caller can draw many of them and refresh once at the end. No function here
 * clears the frame first, so a picture goes over what is already there.
 */
#include "plot/mission_drawings.h"

#include <cmath>

namespace {
constexpr double body_half_length = 0.2;
}

void draw_map(Repere& frame, const observer_map& map) {
  for (int i = 0; i < map.circle_count(); ++i)
    frame.draw_circle(map.circle_x[i], map.circle_y[i], map.circle_radius[i], clWhite, clBlue, 2);
  for (int j = 0; j < map.segment_count(); ++j)
    frame.draw_line(map.segment_x1[j], map.segment_y1[j], map.segment_x2[j], map.segment_y2[j],
                    clBlue, psSolid, 2);
  frame.refresh();
}

void draw_vehicle(Repere& frame, double x, double y, double heading, double beam_angle,
                  double length, colour c, int width) {
  // The beam angle is relative to the heading: from (1, 1) with heading 0, beam angle pi/2 and
  // length 2, the beam ends at (1, 3).
  frame.draw_line(x, y, x + length * std::cos(beam_angle + heading),
                  y + length * std::sin(beam_angle + heading), c, psSolid, width);
  const double bx = body_half_length * std::cos(heading);
  const double by = body_half_length * std::sin(heading);
  frame.draw_line(x - bx, y - by, x + bx, y + by, clBlack, psSolid, 3);
  frame.draw_dot(x + bx, y + by, clRed, 1);
}

void draw_ray(Repere& frame, double x, double y, double direction, double length, colour c,
              int width) {
  frame.draw_line(x, y, x + length * std::cos(direction), y + length * std::sin(direction), c,
                  psSolid, width);
}

void draw_time_dot(Repere& frame, double elapsed_time, double value, colour c, double radius) {
  frame.draw_dot(elapsed_time, value, c, radius);
  frame.refresh();
}

void draw_time_box(Repere& frame, double elapsed_time, double value, colour c) {
  frame.draw_box_around(elapsed_time, value, c, 0.05, 0.2);
  frame.refresh();
}

void draw_time_interval(Repere& frame, double elapsed_time, const interval& I, colour c) {
  frame.draw_line(elapsed_time, I.inf, elapsed_time, I.sup, c, psSolid, 1);
  frame.refresh();
}
