// The world ranges of the panes: the fixed ones, and those fitted to a mission.
#include "plot/frames.h"

#include <gtest/gtest.h>

namespace {
observer_map room_with_pillar() {
  observer_map m;
  m.add_walls({{0, 0}, {10, 0}, {10, 7}, {0, 7}, {0, 0}});
  m.add_circle(12, 3, 1);  // outside the walls, so that it widens the map
  return m;
}

TEST(FittedRanges, HoldTheMapAtOneScaleAndTheWholeMission) {
  const observer_map map = room_with_pillar();
  mission_extent m;
  m.map = &map;
  m.duration = 98;
  m.longest_range = 11;
  m.heading_lo = 3.3, m.heading_hi = -3.3;
  const frame_ranges r = fitted_ranges(m);
  for (const pane_index i : {pane_sivia, pane_chenille, pane_xy}) {
    SCOPED_TRACE(pane_layouts[i].file);
    const world_ranges& w = r[i];
    // The walls and the pillar's disk, x from 0 to 13 and y from 0 to 7, all in view...
    EXPECT_LE(w.x_lo, 0);
    EXPECT_GE(w.x_hi, 13);
    EXPECT_LE(w.y_lo, 0);
    EXPECT_GE(w.y_hi, 7);
    // ... at the same length a pixel across and up, the wider side filling the pane.
    const double across = (w.x_hi - w.x_lo) / pane_layouts[i].width;
    const double up = (w.y_hi - w.y_lo) / pane_layouts[i].height;
    EXPECT_NEAR(across, up, 1e-12);
  }
  // The paving pane's side that fills it is the map's, the others have a margin.
  EXPECT_EQ(r[pane_sivia].x_lo, 0);
  EXPECT_EQ(r[pane_sivia].x_hi, 13);
  EXPECT_EQ(r[pane_chenille].y_lo, -13.0 / 45);
  EXPECT_EQ(r[pane_chenille].y_hi, 7 + 13.0 / 45);
  for (const pane_index i : {pane_d, pane_x, pane_y, pane_theta, pane_v}) {
    EXPECT_EQ(r[i].x_lo, 0);
    EXPECT_EQ(r[i].x_hi, 98);
  }
  EXPECT_NEAR(r[pane_x].y_lo, -13.0 / 45, 1e-12);
  EXPECT_NEAR(r[pane_y].y_hi, 7 + 13.0 / 45, 1e-12);
  EXPECT_EQ(r[pane_d].y_hi, r[pane_diagramme].x_hi);
  EXPECT_GT(r[pane_d].y_hi, 11);
  EXPECT_NEAR(r[pane_theta].y_lo, -3.3 - 0.33, 1e-12);
  EXPECT_NEAR(r[pane_theta].y_hi, 3.3 + 0.33, 1e-12);
  EXPECT_EQ(r[pane_v].y_lo, -1);  // the speed pane keeps its values' range
}

TEST(FittedRanges, KeepTheFixedRangesForWhatTheMissionDoesNotGive) {
  const frame_ranges fixed = default_ranges();
  EXPECT_EQ(fixed[pane_sivia], (world_ranges{0, 9, 0, 5}));
  EXPECT_EQ(fixed[pane_x], (world_ranges{0, 60, 0, 10}));
  const observer_map empty;
  mission_extent nothing;
  nothing.map = &empty;
  EXPECT_EQ(fitted_ranges(nothing), fixed);
  mission_extent odd;
  odd.duration = -1;
  odd.longest_range = INFINITY;
  odd.heading_lo = odd.heading_hi = 1;
  EXPECT_EQ(fitted_ranges(odd), fixed);
}
}  // namespace
