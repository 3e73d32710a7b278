/*
 * Turns the reports of a run into drawings on the bound panes, testing the binding again at each
 * report. The trail pane is built over two reports: estimate() clears it and draws the rays, then
 * trail() adds the map and the poses without clearing, so trail() has to come second for its
 * drawing to survive. The trace and time panes are not cleared here, so their marks build up from
 * step to step.
 */
#include "plot/pane_drawing.h"

#include "plot/mission_drawings.h"

// Keeps a reference to the caller's frames, which must outlive this object.
pane_drawing::pane_drawing(frame_set& frames) : frames_(frames), paving_(frames[pane_sivia]) {}

Repere* pane_drawing::frame(pane_index i) const { return frames_[i].image ? &frames_[i] : nullptr; }

void pane_drawing::sample(double elapsed_time, double range) {
  if (Repere* ranges = frame(pane_d)) draw_time_dot(*ranges, elapsed_time, range, clBlack, 3);
}

paving_view& pane_drawing::paving() {
  if (frame(pane_sivia)) return paving_;
  return no_paving_view();
}

void pane_drawing::estimate(const observer& obs, double heading_reading) {
  Repere* trail = frame(pane_chenille);
  if (!trail) return;
  const double xm = Center(obs.state[1]);
  const double ym = Center(obs.state[2]);
  const double hm = Center(obs.state[3]);
  trail->clear();
  draw_ray(*trail, xm, ym, hm, 1, clPurple, 1);
  // This ray turns towards direction 0 as the reading nears the estimated heading: 0.5 less 0.4
  // gives a ray at 0.1.
  draw_ray(*trail, xm, ym, hm - heading_reading, 1, clFuchsia, 2);
  draw_ray(*trail, 1, 1, hm - heading_reading, 1, clFuchsia, 2);
  draw_ray(*trail, 1, 1, heading_reading, 1, clGreen, 1);
}

void pane_drawing::trail(const observer& obs) {
  Repere* trail = frame(pane_chenille);
  if (trail) draw_map(*trail, obs.map);
  // Drawn even when the trail pane is unbound, hence the null test only after it; back() needs at
  // least one trail entry.
  if (Repere* ranges = frame(pane_d))
    draw_time_box(*ranges, obs.elapsed_time, obs.trail_range.back(), clGray);
  if (!trail) return;
  for (std::size_t i = 0; i < obs.trail_x.size(); ++i) {
    // The newest pose is the last entry, so its red beam is drawn over the green ones.
    const colour beam_colour = i + 1 == obs.trail_x.size() ? clRed : clGreen;
    draw_vehicle(*trail, obs.trail_x[i], obs.trail_y[i], obs.trail_heading[i], obs.trail_beam[i],
                 obs.trail_range[i], beam_colour, 1);
  }
  trail->refresh();
}

void pane_drawing::window(const observer& obs) {
  Repere* diagram = frame(pane_diagramme);
  if (!diagram) return;
  diagram->clear();
  for (std::size_t i = 0; i < obs.window_range.size(); ++i) {
    const interval& R = obs.window_range[i];
    draw_vehicle(*diagram, 0, 0, 0, obs.window_beam[i], R.inf, clRed, 2);
    draw_vehicle(*diagram, 0, 0, 0, obs.window_beam[i], R.sup, clRed, 1);
  }
  for (std::size_t i = 0; i < obs.trail_x.size(); ++i)
    draw_vehicle(*diagram, 0, 0, 0, obs.trail_beam[i], obs.trail_range[i], clGreen, 2);
  diagram->refresh();
}

void pane_drawing::step_end(const observer& obs) {
  const double xm = Center(obs.state[1]);
  const double ym = Center(obs.state[2]);
  if (Repere* xy = frame(pane_xy)) {
    draw_map(*xy, obs.map);
    xy->draw_box_around(xm, ym, clGray, 0.05, 0.05);
  }
  if (Repere* sivia = frame(pane_sivia)) {
    sivia->clear();
    draw_map(*sivia, obs.map);
  }
  // The state's components count from 1, so entry k here shows state[k + 1].
  const pane_index series[] = {pane_x, pane_y, pane_theta};
  for (int k = 0; k < 3; ++k) {
    if (Repere* pane = frame(series[k]))
      draw_time_interval(*pane, obs.elapsed_time, obs.state[k + 1], clGray);
  }
}
