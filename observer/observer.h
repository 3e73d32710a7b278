// The record of the set-membership estimator: parameters and map from "observer.txt",
// the initial box, the current state box (x, y, heading), the sliding window of the last
// window_size samples, the trail of estimated poses kept for drawing, and the elapsed
// mission time. Lengths are in map units, angles in radians from the x axis towards
// the y axis, times in the unit of the data file; noise bounds are per unit of time.
#pragma once

#include <deque>
#include <filesystem>
#include <initializer_list>
#include <utility>
#include <vector>

#include "interval/interval.h"
#include "observer/map_view.h"
#include "plot/frames.h"
#include "sets/box.h"

class observer {
 public:
  int window_size = 0;
  int outlier_count = 0;
  int static_bisections = 0;
  int dynamic_bisections = 0;
  double x_min = 0, x_max = 0;
  double y_min = 0, y_max = 0;
  double heading_min = 0, heading_max = 0;
  double heading_offset = 0;
  double range_error = 0;
  double heading_error = 0;
  double x_noise = 0, y_noise = 0, heading_noise = 0;
  double area_x = 0, area_y = 0, area_radius = 0;
  double elapsed_time = 0;

  int segment_count = 0;
  std::vector<double> segment_x1, segment_x2, segment_y1, segment_y2;
  int circle_count = 0;
  std::vector<double> circle_x, circle_y, circle_radius;

  box initial_box = box(3);

  // The window, oldest sample first; all five always have the same length.
  std::deque<double> window_dt, window_turn_rate, window_speed, window_beam;
  std::deque<interval> window_range;

  // Midpoints of the estimate after each successful localisation, oldest first.
  std::deque<double> trail_x, trail_y, trail_heading, trail_beam, trail_range;

  box state = box(3);

  // The panes the steps draw into, or none; not owned.
  frame_set* frames = nullptr;

  // No parameters, no map; state and initial box of dimension 3, empty.
  observer() = default;
  // Loads parameters and map; throws input_error naming the file and line at fault.
  explicit observer(const std::filesystem::path& file);

  map_view map() const {
    return {segment_x1, segment_y1, segment_x2, segment_y2, circle_x, circle_y, circle_radius};
  }

  // Append one map element, keeping the counts in step with the vectors.
  void add_segment(double x1, double y1, double x2, double y2);
  void add_circle(double cx, double cy, double r);
  // Walls from each corner to the next; list them counter-clockwise to see them from inside.
  void add_walls(std::initializer_list<std::pair<double, double>> corners);
  // The initial box from x_min .. heading_max, bounds in either order.
  void build_initial_box();

  // Empties the trail and restarts the state from the initial box; keeps the window.
  void reset();

  // The vehicle held still: turn rate and speed 0, the static bisection budget.
  void static_step(double range, double beam, double heading, double dt);
  void dynamic_step(double turn_rate, double speed, double range, double beam, double heading,
                    double dt);
  void localise(double turn_rate, double speed, double range, double beam, double heading,
                double dt, int budget);

  // Narrows a pose box at the time of the newest window sample to the poses that agree
  // with at least window_size - outlier_count of the window's range readings. Needs a
  // full window.
  void contract(box& X) const;

  // The motion model over one sample, forward and its exact inverse; both evaluate cosine
  // and sine at the earlier heading.
  static void predict_forward(const interval& x, const interval& y, const interval& theta,
                              double turn_rate, double speed, double dt, interval& x2, interval& y2,
                              interval& theta2);
  static void predict_backward(const interval& x2, const interval& y2, const interval& theta2,
                               double turn_rate, double speed, double dt, interval& x, interval& y,
                               interval& theta);

  // Appends the pose to the trail (bounded at window_size + 1) and draws it.
  void draw_trail(double x, double y, double heading, double beam);
  // The window's measured beams and the trail's expected beams in the vehicle's frame.
  void draw_diagram();

 private:
  // Frames that are not bound to a pane are not drawn into.
  Repere* frame(pane_index i) const {
    return frames && (*frames)[i].image ? &(*frames)[i] : nullptr;
  }
  void predict_state(double turn_rate, double speed, double dt);
  void draw_estimate(double heading_reading, double beam);
};
