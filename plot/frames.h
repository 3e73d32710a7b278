// The nine plot frames of a mission, in pane order, with the fixed world ranges the
// panes are set up with at the start of every run, or ranges fitted to the mission.
#pragma once

#include <array>

#include "observer/observer_map.h"
#include "plot/repere.h"

enum pane_index : int {
  pane_sivia = 0,      // position paving, then the map
  pane_chenille = 1,   // map, trail of poses with beams, direction rays
  pane_diagramme = 2,  // vehicle frame: measured and expected beams
  pane_d = 3,          // measured and expected range against time
  pane_x = 4,          // x interval against time
  pane_y = 5,          // y interval against time
  pane_theta = 6,      // heading interval against time
  pane_v = 7,          // nothing is drawn here
  pane_xy = 8,         // map and the trace of estimated positions
  pane_count = 9,
};

using frame_set = std::array<Repere, pane_count>;

struct pane_layout {
  const char* file;  // bitmap file name, in save order
  int width;
  int height;
  double x_lo, x_hi, y_lo, y_hi;
};

// In pane order, which is also the order the bitmap files are saved in.
inline constexpr std::array<pane_layout, pane_count> pane_layouts = {{
    {"Rsivia.bmp", 360, 200, 0, 9, 0, 5},
    {"Rchenille.bmp", 360, 200, -0.2, 9.2, -0.2, 5.2},
    {"Rdiagramme.bmp", 289, 289, -8, 8, -8, 8},
    {"Rd.bmp", 745, 49, 0, 60, 0, 16},
    {"Rx.bmp", 745, 49, 0, 60, 0, 10},
    {"Ry.bmp", 745, 49, 0, 60, 0, 10},
    {"Rtheta.bmp", 745, 49, 0, 60, -3, 3},
    {"Rv.bmp", 745, 57, 0, 60, -1, 5},
    {"Rxy.bmp", 360, 200, -0.2, 9.2, -0.2, 5.2},
}};

// The world rectangle of a pane: x across, y up.
struct world_ranges {
  double x_lo, x_hi, y_lo, y_hi;
  friend bool operator==(const world_ranges&, const world_ranges&) = default;
};
using frame_ranges = std::array<world_ranges, pane_count>;

// The fixed ranges of pane_layouts.
frame_ranges default_ranges();

// What the ranges fit: the map, the mission time of its last step, the longest range
// reading and the headings the mission goes through.
struct mission_extent {
  const observer_map* map = nullptr;
  double duration = 0;
  double longest_range = 0;
  double heading_lo = 0, heading_hi = 0;
};

// Ranges fitted to a mission: the paving, trail and trace panes hold the whole map (with a
// margin on the trail and trace panes, as the fixed ones have) at the same scale across and
// up, the time panes run from 0 to the duration, the range pane and the beam diagram hold
// the longest range, the x and y panes the map's extent and the heading pane the headings,
// with a margin of a twentieth. What the mission does not give (no map, a duration of 0,
// ...) keeps its fixed range.
frame_ranges fitted_ranges(const mission_extent& mission);

// The frame of pane i drawn onto image with the given world ranges; by default the fixed
// ones, as every run starts.
inline Repere pane_frame(int i, canvas& image, const frame_ranges& ranges = default_ranges()) {
  const world_ranges& r = ranges[i];
  return Repere(image, r.x_lo, r.x_hi, r.y_lo, r.y_hi);
}
