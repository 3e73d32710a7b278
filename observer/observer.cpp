/*
 * Runs the estimator's steps on the observer's own record. Both kinds of step go through localise,
 * which picks a rounding and passes the whole observer to that estimator. Once the window is full,
 * the estimator comes back here: to record_trail when the paving kept something, to reset when it
 * kept nothing. The state must be set, by reset or directly, before the first step.
 */
#include "observer/observer.h"

#include <utility>

#include "observer/estimator.h"
#include "observer/map_contractors.h"
#include "observer/observer_file.h"

observer::observer(const observer_settings& s, observer_map m) : settings(s), map(std::move(m)) {
  build_initial_box();
}

observer::observer(const std::filesystem::path& path) {
  observer_file file = read_observer_file(path);
  settings = file.settings;
  map = std::move(file.map);
  build_initial_box();
}

void observer::build_initial_box() {
  initial_box[1] = interval(settings.x_min, settings.x_max);
  initial_box[2] = interval(settings.y_min, settings.y_max);
  initial_box[3] = interval(settings.heading_min, settings.heading_max);
}

void observer::reset() {
  trail_x.clear();
  trail_y.clear();
  trail_heading.clear();
  trail_beam.clear();
  trail_range.clear();
  state = initial_box;
}

void observer::static_step(double range, double beam, double heading, double dt,
                           localisation_view& view) {
  localise(0, 0, range, beam, heading, dt, settings.static_bisections, view);
}

void observer::dynamic_step(double turn_rate, double speed, double range, double beam,
                            double heading, double dt, localisation_view& view) {
  localise(turn_rate, speed, range, beam, heading, dt, settings.dynamic_bisections, view);
}

void observer::localise(double turn_rate, double speed, double range, double beam, double heading,
                        double dt, int budget, localisation_view& view) {
  // Read at every call, so a switch between steps leaves the state and the window's ranges as the
  // earlier rounding made them.
  if (guaranteed) {
    estimator<rounding::outward>::localise(*this, turn_rate, speed, range, beam, heading, dt,
                                           budget, view);
  } else {
    estimator<rounding::nearest>::localise(*this, turn_rate, speed, range, beam, heading, dt,
                                           budget, view);
  }
}

void observer::contract(box& X) const {
  if (guaranteed) {
    estimator<rounding::outward>::contract(*this, X);
  } else {
    estimator<rounding::nearest>::contract(*this, X);
  }
}

void observer::record_trail(double x, double y, double heading, double beam) {
  // Tested before the append, so the trail settles at window_size + 1: with a window of 10, the
  // eleventh entry drops nothing and the twelfth drops the oldest.
  if (static_cast<int>(trail_x.size()) > settings.window_size) {
    trail_x.pop_front();
    trail_y.pop_front();
    trail_heading.pop_front();
    trail_beam.pop_front();
    trail_range.pop_front();
  }
  trail_x.push_back(x);
  trail_y.push_back(y);
  trail_heading.push_back(heading);
  trail_beam.push_back(beam);
  // The beam's angle is relative to the heading; the range is +infinity when the ray meets
  // nothing.
  trail_range.push_back(expected_range(x, y, heading + beam, map));
}
