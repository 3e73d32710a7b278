#include "interval/contractors.h"
#include "interval/functions.h"
#include "observer/map_contractors.h"
#include "observer/observer.h"
#include "sets/paving.h"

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
  const observer_settings& s = settings;
  view.sample(elapsed_time, range);
  const double corrected = heading - s.heading_offset;
  elapsed_time += dt;
  const interval H = interval(corrected) + interval(-s.heading_error, s.heading_error);

  contract_in_disk(state[1], state[2], s.area_x, s.area_y, s.area_radius);
  // Through sine and cosine, so a heading a whole turn away from the reading still agrees.
  interval sine = Inter(Sin(state[3]), Sin(H));
  Csin(sine, state[3], -1);
  interval cosine = Inter(Cos(state[3]), Cos(H));
  Ccos(cosine, state[3], -1);

  window_dt.push_back(dt);
  window_turn_rate.push_back(turn_rate);
  window_speed.push_back(speed);
  window_range.push_back(interval(range) + interval(-s.range_error, s.range_error));
  window_beam.push_back(beam);
  if (static_cast<int>(window_turn_rate.size()) > s.window_size) {
    window_dt.erase(window_dt.begin());
    window_turn_rate.erase(window_turn_rate.begin());
    window_speed.erase(window_speed.begin());
    window_range.erase(window_range.begin());
    window_beam.erase(window_beam.begin());
  }
  if (static_cast<int>(window_turn_rate.size()) != s.window_size) return;

  state = Sivia(*this, state, budget, view.paving(), threads);
  if (state.is_empty()) {
    reset();
  } else {
    record_trail(Center(state[1]), Center(state[2]), Center(state[3]), beam);
    view.estimate(*this, corrected);
    view.trail(*this);
    view.window(*this);
  }
  view.step_end(*this);
  predict_state(turn_rate, speed, dt);
}

void observer::record_trail(double x, double y, double heading, double beam) {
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
  trail_range.push_back(expected_range(x, y, heading + beam, map));
}

void observer::predict_state(double turn_rate, double speed, double dt) {
  box P(3);
  predict_forward(state[1], state[2], state[3], turn_rate, speed, dt, P[1], P[2], P[3]);
  box W(3);
  W[1] = (dt * settings.x_noise) * interval(-1, 1);
  W[2] = (dt * settings.y_noise) * interval(-1, 1);
  W[3] = (dt * settings.heading_noise) * interval(-1, 1);
  P = P + W;
  // The position stays within the initial box; the heading is not clipped.
  P[1] = Inter(P[1], initial_box[1]);
  P[2] = Inter(P[2], initial_box[2]);
  state = P;
}
