// tavorin-draw-demo OUTDIR: draws every kind of picture the panes show — the map of a
// 9 by 5 room with one pillar, a paving, the trail of a vehicle with its beams, the beam
// diagram and the time-series marks — into off-screen panes of the window's sizes and
// world ranges, and saves each pane as a bitmap and as a PNG in OUTDIR.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <numbers>
#include <vector>

#include "app/qimage_canvas.h"
#include "files/staged_output.h"
#include "plot/frames.h"
#include "plot/mission_drawings.h"
#include "plot/paving_drawing.h"

namespace {
// Walls counter-clockwise from the origin, then a round pillar in the upper right.
observer_map demo_map() {
  observer_map m;
  m.add_walls({{0, 0}, {9, 0}, {9, 5}, {0, 5}, {0, 0}});
  m.add_circle(6.5, 3.5, 0.5);
  return m;
}

// A pose of the demo vehicle at time t: it crosses the room from left to right along a
// gentle wave in the lower half.
struct pose {
  double x, y, heading;
};
pose pose_at(double t) {
  const double x = 1 + 6 * t / 60, y = 1.5 + 0.8 * std::sin(t / 8);
  const double heading = std::atan2(0.1 * std::cos(t / 8), 0.1);
  return {x, y, heading};
}

// Keeps the positions between 0.45 and 0.9 from the vehicle's start: boxes wholly inside
// the inner circle or wholly outside the outer one are emptied, the others cut to the
// outer circle's square, so the paving draws a coarse ring.
struct ring_contractor {
  double cx, cy, inner, outer;
  void contract(box& b) const {
    const double nx = std::clamp(cx, b[1].inf, b[1].sup) - cx;
    const double ny = std::clamp(cy, b[2].inf, b[2].sup) - cy;
    const double fx = std::max(std::fabs(b[1].inf - cx), std::fabs(b[1].sup - cx));
    const double fy = std::max(std::fabs(b[2].inf - cy), std::fabs(b[2].sup - cy));
    if (std::hypot(nx, ny) > outer || std::hypot(fx, fy) < inner) {
      b[1] = interval();
      return;
    }
    b[1] = Inter(b[1], interval(cx - outer, cx + outer));
    b[2] = Inter(b[2], interval(cy - outer, cy + outer));
  }
};

struct panes {
  std::array<std::unique_ptr<qimage_canvas>, pane_count> canvases;
  frame_set frames;
  panes() {
    for (int i = 0; i < pane_count; ++i) {
      const pane_layout& p = pane_layouts[i];
      canvases[i] = std::make_unique<qimage_canvas>(p.width, p.height);
      frames[i] = pane_frame(i, *canvases[i]);
    }
  }
};

void draw_paving(Repere& frame, const observer_map& map) {
  draw_map(frame, map);
  const pose start = pose_at(0);
  box state(3);
  state[1] = interval(0.2, 2.2);
  state[2] = interval(0.2, 2.6);
  state[3] = interval(-0.1, 0.1);
  paving_drawing drawing(frame);
  Sivia(ring_contractor{start.x, start.y, 0.45, 0.9}, state, 60, drawing);
}

void draw_trail(Repere& trail, Repere& xy, const observer_map& map) {
  draw_map(trail, map);
  draw_map(xy, map);
  for (int k = 0; k <= 12; ++k) {
    const double t = 5.0 * k;
    const pose p = pose_at(t);
    const double beam = -std::numbers::pi / 2 + 0.3 * k;
    draw_vehicle(trail, p.x, p.y, p.heading, beam, 1.2, k == 12 ? clRed : clGreen, 1);
    xy.draw_box_around(p.x, p.y, clGray, 0.05, 0.05);
  }
  const pose last = pose_at(60);
  draw_ray(trail, last.x, last.y, last.heading, 1, clPurple, 1);
  draw_ray(trail, last.x, last.y, last.heading + 0.4, 1, clFuchsia, 2);
  draw_ray(trail, 1, 1, 0.4, 1, clGreen, 1);
}

void draw_diagram(Repere& diagram) {
  for (int k = 0; k < 8; ++k) {
    const double beam = -std::numbers::pi / 2 + k * std::numbers::pi / 7;
    const double range = 3 + 2 * std::cos(2.0 * k);
    draw_vehicle(diagram, 0, 0, 0, beam, range - 0.3, clRed, 2);
    draw_vehicle(diagram, 0, 0, 0, beam, range + 0.3, clRed, 1);
    draw_vehicle(diagram, 0, 0, 0, beam + 0.05, range + 0.1, clGreen, 2);
  }
}

void draw_time_series(frame_set& f) {
  for (int k = 1; k <= 100; ++k) {
    const double t = 0.5 * k;
    const pose p = pose_at(t);
    const double range = 8 + 5 * std::sin(t / 6);
    draw_time_dot(f[pane_d], t, range, clBlack, 3);
    if (k % 4 == 0) draw_time_box(f[pane_d], t, range - 2.5 + 0.5 * std::cos(t), clGray);
    const double spread = 0.1 + 0.4 * std::exp(-t / 10);
    draw_time_interval(f[pane_x], t, interval(p.x - spread, p.x + spread), clGray);
    draw_time_interval(f[pane_y], t, interval(p.y - spread, p.y + spread), clGray);
    draw_time_interval(f[pane_theta], t, interval(p.heading - spread, p.heading + spread), clGray);
  }
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tavorin-draw-demo OUTDIR\n";
    return 2;
  }
  const std::filesystem::path out = argv[1];
  try {
    // Put in place as a run's pictures are (files/staged_output.h).
    staged_output staged(out);
    panes p;
    const observer_map map = demo_map();
    draw_paving(p.frames[pane_sivia], map);
    draw_trail(p.frames[pane_chenille], p.frames[pane_xy], map);
    draw_diagram(p.frames[pane_diagramme]);
    draw_time_series(p.frames);
    for (int i = 0; i < pane_count; ++i) {
      const std::filesystem::path bmp = pane_layouts[i].file;
      const staged_file& b = staged.create(bmp);
      p.canvases[i]->save_bmp(picture_file{b.fd(), b.target()});
      const staged_file& png = staged.create(std::filesystem::path(bmp).replace_extension(".png"));
      p.canvases[i]->save_png(picture_file{png.fd(), png.target()});
    }
    staged.commit();
  } catch (const std::exception& e) {
    std::cerr << "tavorin-draw-demo: " << e.what() << "\n";
    return 1;
  }
  std::cout << "wrote " << pane_count << " panes to " << out.string() << "\n";
}
