#include "interval/contractors.h"
#include "interval/functions.h"
#include "observer/map_contractors.h"
#include "observer/observer.h"
#include "plot/mission_drawings.h"
#include "sets/paving.h"

void observer::static_step(double range, double beam, double heading, double dt) {
  localise(0, 0, range, beam, heading, dt, static_bisections);
}

void observer::dynamic_step(double turn_rate, double speed, double range, double beam,
                            double heading, double dt) {
  localise(turn_rate, speed, range, beam, heading, dt, dynamic_bisections);
}

void observer::localise(double turn_rate, double speed, double range, double beam, double heading,
                        double dt, int budget) {
  const double corrected = heading - heading_offset;
  elapsed_time += dt;
  const interval H = interval(corrected) + interval(-heading_error, heading_error);

  contract_in_disk(state[1], state[2], area_x, area_y, area_radius);
  // Through sine and cosine, so a heading a whole turn away from the reading still agrees.
  interval s = Inter(Sin(state[3]), Sin(H));
  Csin(s, state[3], -1);
  interval c = Inter(Cos(state[3]), Cos(H));
  Ccos(c, state[3], -1);

  window_dt.push_back(dt);
  window_turn_rate.push_back(turn_rate);
  window_speed.push_back(speed);
  window_range.push_back(interval(range) + interval(-range_error, range_error));
  window_beam.push_back(beam);
  if (static_cast<int>(window_turn_rate.size()) > window_size) {
    window_dt.pop_front();
    window_turn_rate.pop_front();
    window_speed.pop_front();
    window_range.pop_front();
    window_beam.pop_front();
  }
  if (static_cast<int>(window_turn_rate.size()) != window_size) return;

  state = Sivia(*this, state, budget, frame(pane_sivia));
  if (state.is_empty()) {
    reset();
  } else {
    draw_estimate(corrected, beam);
  }

  const double xm = Center(state[1]);
  const double ym = Center(state[2]);
  if (Repere* xy = frame(pane_xy)) {
    draw_map(*xy, map());
    xy->draw_box_around(xm, ym, clGray, 0.05, 0.05);
  }
  if (Repere* sivia = frame(pane_sivia)) {
    sivia->clear();
    draw_map(*sivia, map());
  }
  const pane_index series[] = {pane_x, pane_y, pane_theta};
  for (int k = 0; k < 3; ++k) {
    if (Repere* pane = frame(series[k]))
      draw_time_interval(*pane, elapsed_time, state[k + 1], clGray);
  }
  predict_state(turn_rate, speed, dt);
}

void observer::draw_estimate(double heading_reading, double beam) {
  const double xm = Center(state[1]);
  const double ym = Center(state[2]);
  const double hm = Center(state[3]);
  if (Repere* trail = frame(pane_chenille)) {
    trail->clear();
    draw_ray(*trail, xm, ym, hm, 1, clPurple, 1);
    draw_ray(*trail, xm, ym, hm - heading_reading, 1, clFuchsia, 2);
    draw_ray(*trail, 1, 1, hm - heading_reading, 1, clFuchsia, 2);
    draw_ray(*trail, 1, 1, heading_reading, 1, clGreen, 1);
  }
  draw_trail(xm, ym, hm, beam);
  draw_diagram();
}

void observer::predict_state(double turn_rate, double speed, double dt) {
  box P(3);
  predict_forward(state[1], state[2], state[3], turn_rate, speed, dt, P[1], P[2], P[3]);
  box W(3);
  W[1] = (dt * x_noise) * interval(-1, 1);
  W[2] = (dt * y_noise) * interval(-1, 1);
  W[3] = (dt * heading_noise) * interval(-1, 1);
  P = P + W;
  // The position stays within the initial box; the heading is not clipped.
  P[1] = Inter(P[1], initial_box[1]);
  P[2] = Inter(P[2], initial_box[2]);
  state = P;
}

void observer::draw_trail(double x, double y, double heading, double beam) {
  Repere* trail = frame(pane_chenille);
  if (trail) draw_map(*trail, map());
  if (static_cast<int>(trail_x.size()) > window_size) {
    trail_x.pop_front();
    trail_y.pop_front();
    trail_heading.pop_front();
    trail_beam.pop_front();
    trail_range.pop_front();
  }
  const double r = expected_range(x, y, heading + beam, map());
  trail_x.push_back(x);
  trail_y.push_back(y);
  trail_heading.push_back(heading);
  trail_beam.push_back(beam);
  trail_range.push_back(r);
  if (Repere* ranges = frame(pane_d)) draw_time_box(*ranges, elapsed_time, r, clGray);
  if (!trail) return;
  for (std::size_t i = 0; i < trail_x.size(); ++i) {
    const colour beam_colour = i + 1 == trail_x.size() ? clRed : clGreen;
    draw_vehicle(*trail, trail_x[i], trail_y[i], trail_heading[i], trail_beam[i], trail_range[i],
                 beam_colour, 1);
  }
  trail->refresh();
}

void observer::draw_diagram() {
  Repere* diagram = frame(pane_diagramme);
  if (!diagram) return;
  diagram->clear();
  for (int i = 0; i < window_size; ++i) {
    const interval& R = window_range[i];
    draw_vehicle(*diagram, 0, 0, 0, window_beam[i], R.inf, clRed, 2);
    draw_vehicle(*diagram, 0, 0, 0, window_beam[i], R.sup, clRed, 1);
  }
  for (std::size_t i = 0; i < trail_x.size(); ++i)
    draw_vehicle(*diagram, 0, 0, 0, trail_beam[i], trail_range[i], clGreen, 2);
  diagram->refresh();
}
