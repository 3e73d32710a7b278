// The nine plot frames of a mission, in pane order, with the fixed world ranges the
// panes are set up with at the start of every run.
#pragma once

#include <array>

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

// The frame of pane i drawn onto image, with the pane's world ranges, as every run starts.
inline Repere pane_frame(int i, canvas& image) {
  const pane_layout& p = pane_layouts[i];
  return Repere(image, p.x_lo, p.x_hi, p.y_lo, p.y_hi);
}
