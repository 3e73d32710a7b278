// The first steps of the tiny reference mission drawn onto recording canvases, one for each
// of the nine panes, and the listing of every call the panes received: what
// tests/data/golden/pane-drawing.txt keeps. The plot tests compare a run with it, and
// scripts/update-golden.sh rewrites it with the program pane-drawing-listing.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>

#include "observer/observer.h"
#include "plot/pane_drawing.h"
#include "support/files.h"
#include "support/recorded_panes.h"

namespace pane_listing_detail {
// The first rows of tiny-1's data.txt: time, beam, range, heading reading, turn rate,
// propulsion.
struct sample_row {
  double time, beam, range, heading, turn_rate, propulsion;
};
inline constexpr std::array<sample_row, 6> tiny_rows = {{
    {0.000, -2.0201632803965195, 1.9407, 0.69925, 0.0, 0.0},
    {0.135, -0.13520768824264362, 6.1622, 0.68488, 0.0, 0.0},
    {0.279, 1.8754116100548242, 3.9808, 0.67832, 0.0, 0.0},
    {0.423, -2.397154398827295, 2.1648, 0.70734, 0.0764, 3.6},
    {0.610, 0.213858162156221, 5.0774, 0.74312, 0.0594, 3.6},
    {0.782, 2.615431212900422, 3.1027, 0.74767, 0.0474, 3.6},
}};
}  // namespace pane_listing_detail

inline observer tiny_observer() { return observer(reference_mission("tiny-1") / "observer.txt"); }

// Three still samples fill the window and localise; the next two move, at the speed the
// driver derives from the propulsion, and localise again, so that the trail holds three
// poses.
inline void step_tiny_mission(observer& obs, localisation_view& view) {
  using pane_listing_detail::tiny_rows;
  obs.reset();
  double speed = 0;
  for (std::size_t k = 0; k + 1 < tiny_rows.size(); ++k) {
    const pane_listing_detail::sample_row& r = tiny_rows[k];
    const double dt = tiny_rows[k + 1].time - r.time;
    if (static_cast<int>(k) < obs.settings.window_size) {
      obs.static_step(r.range, r.beam, r.heading, dt, view);
    } else {
      speed = speed + dt * 0.5 * ((0.5 / 6.0) * r.propulsion - speed);
      obs.dynamic_step(r.turn_rate, speed, r.range, r.beam, r.heading, dt, view);
    }
  }
}

// The listing of those steps, and the poses the trail held at the end: three, when every
// full window localised.
struct tiny_mission_drawing {
  std::string listing;
  std::size_t trail_poses;
};

inline tiny_mission_drawing draw_tiny_mission() {
  observer obs = tiny_observer();
  recorded_panes panes;
  pane_drawing drawing(panes.frames);
  step_tiny_mission(obs, drawing);
  return {panes.listing(), obs.trail_x.size()};
}

// The kept listing's place in the source tree.
inline std::filesystem::path kept_pane_listing() {
  return std::filesystem::path(TAVORIN_TEST_DATA) / "golden" / "pane-drawing.txt";
}
