/*
 * Works out the world rectangle that each pane shows. Fitting starts from the fixed ranges and
 * overwrites them one group at a time, so a group whose input is unusable keeps its fixed values.
 * The map's bounding box drives the map panes and the vertical axes of the x and y panes, while
 * the duration, longest range and headings are applied independently of it.
 */
#include "plot/frames.h"

#include <algorithm>
#include <cmath>

namespace {
// Starts inverted, so the first point taken sets all four bounds and an extent that took none
// stays infinite and unusable. One flat side is allowed, since same_scale widens it; a single
// point is not.
struct extent {
  double x_lo = INFINITY, x_hi = -INFINITY, y_lo = INFINITY, y_hi = -INFINITY;
  void take(double x, double y) {
    x_lo = std::min(x_lo, x), x_hi = std::max(x_hi, x);
    y_lo = std::min(y_lo, y), y_hi = std::max(y_hi, y);
  }
  bool usable() const {
    return std::isfinite(x_lo) && std::isfinite(x_hi) && std::isfinite(y_lo) &&
           std::isfinite(y_hi) && (x_hi > x_lo || y_hi > y_lo);
  }
};

extent map_extent(const observer_map& map) {
  extent e;
  for (int k = 0; k < map.segment_count(); ++k) {
    e.take(map.segment_x1[k], map.segment_y1[k]);
    e.take(map.segment_x2[k], map.segment_y2[k]);
  }
  for (int k = 0; k < map.circle_count(); ++k) {
    const double r = std::fabs(map.circle_radius[k]);
    e.take(map.circle_x[k] - r, map.circle_y[k] - r);
    e.take(map.circle_x[k] + r, map.circle_y[k] + r);
  }
  return e;
}

// The extent widened by margin on every side, then across or up about its centre so that
// it has the pane's shape: the same world length a pixel both ways.
world_ranges same_scale(const extent& e, double margin, const pane_layout& pane) {
  double x_lo = e.x_lo - margin, x_hi = e.x_hi + margin;
  double y_lo = e.y_lo - margin, y_hi = e.y_hi + margin;
  const double across = (x_hi - x_lo) / pane.width, up = (y_hi - y_lo) / pane.height;
  // The axis needing more world length per pixel sets the scale, and the other is widened equally
  // at both ends. A 9 by 5 map from the origin with margin 0.2 on a 360 by 200 pane has 9.4 / 360
  // = 0.0261 across and 5.4 / 200 = 0.027 up, so x gains (9.72 - 9.4) / 2 = 0.16 a side and runs
  // from -0.36 to 9.36.
  if (across >= up) {
    const double more = (across * pane.height - (y_hi - y_lo)) / 2;
    return {x_lo, x_hi, y_lo - more, y_hi + more};
  }
  const double more = (up * pane.width - (x_hi - x_lo)) / 2;
  return {x_lo - more, x_hi + more, y_lo, y_hi};
}

bool usable_length(double v) { return std::isfinite(v) && v > 0; }
}  // namespace

frame_ranges default_ranges() {
  frame_ranges r;
  for (int i = 0; i < pane_count; ++i) {
    const pane_layout& p = pane_layouts[i];
    r[i] = {p.x_lo, p.x_hi, p.y_lo, p.y_hi};
  }
  return r;
}

frame_ranges fitted_ranges(const mission_extent& m) {
  frame_ranges r = default_ranges();
  if (m.map) {
    const extent e = map_extent(*m.map);
    if (e.usable()) {
      // The fixed trail and trace panes leave 0.2 round the 9 by 5 pool.
      const double margin = std::max(e.x_hi - e.x_lo, e.y_hi - e.y_lo) / 45;
      r[pane_sivia] = same_scale(e, 0, pane_layouts[pane_sivia]);
      r[pane_chenille] = same_scale(e, margin, pane_layouts[pane_chenille]);
      r[pane_xy] = same_scale(e, margin, pane_layouts[pane_xy]);
      r[pane_x].y_lo = e.x_lo - margin, r[pane_x].y_hi = e.x_hi + margin;
      r[pane_y].y_lo = e.y_lo - margin, r[pane_y].y_hi = e.y_hi + margin;
    }
  }
  if (usable_length(m.duration))
    for (const pane_index i : {pane_d, pane_x, pane_y, pane_theta, pane_v})
      r[i].x_lo = 0, r[i].x_hi = m.duration;
  if (usable_length(m.longest_range)) {
    const double reach = 1.05 * m.longest_range;
    r[pane_d].y_lo = 0, r[pane_d].y_hi = reach;
    r[pane_diagramme] = {-reach, reach, -reach, reach};
  }
  // Equal bounds, such as the default 0 and 0, would leave the pane no height, so they keep the
  // fixed range; reversed bounds are put in order.
  if (std::isfinite(m.heading_lo) && std::isfinite(m.heading_hi) && m.heading_lo != m.heading_hi) {
    const double lo = std::min(m.heading_lo, m.heading_hi);
    const double hi = std::max(m.heading_lo, m.heading_hi);
    r[pane_theta].y_lo = lo - (hi - lo) / 20;
    r[pane_theta].y_hi = hi + (hi - lo) / 20;
  }
  return r;
}
