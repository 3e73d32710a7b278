// Cost of drawing the paving into the position pane: every piece is outlined as it
// leaves the queue and the kept ones are filled, thousands of times per run. The boxes
// are three-dimensional like the observer's state and range from a few pixels to
// wider than the pane, partly outside it, as a paving's pieces are.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "app/qimage_canvas.h"
#include "plot/frames.h"
#include "plot/mission_drawings.h"
#include "plot/repere.h"
#include "sets/box.h"

namespace {
std::vector<box> paving_like_boxes(int count) {
  std::mt19937_64 rng(20240611);
  std::uniform_real_distribution<double> centre_x(-0.5, 9.5), centre_y(-0.5, 5.5);
  std::uniform_real_distribution<double> log_width(std::log(0.01), std::log(4.0));
  std::vector<box> boxes;
  boxes.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    const double cx = centre_x(rng), cy = centre_y(rng);
    const double wx = std::exp(log_width(rng)), wy = std::exp(log_width(rng));
    box b(3);
    b[1] = interval(cx - wx / 2, cx + wx / 2);
    b[2] = interval(cy - wy / 2, cy + wy / 2);
    b[3] = interval(-0.1, 0.1);
    boxes.push_back(b);
  }
  return boxes;
}

struct sivia_pane {
  qimage_canvas pane{pane_layouts[pane_sivia].width, pane_layouts[pane_sivia].height};
  Repere frame{pane, pane_layouts[pane_sivia].x_lo, pane_layouts[pane_sivia].x_hi,
               pane_layouts[pane_sivia].y_lo, pane_layouts[pane_sivia].y_hi};
};

const std::vector<box>& boxes() {
  static const std::vector<box> b = paving_like_boxes(4096);
  return b;
}

// What the paving does per kept piece: a blue outline, then a red fill.
void BM_outline_and_fill(benchmark::State& state) {
  sivia_pane p;
  std::size_t k = 0;
  for (auto _ : state) {
    const box& b = boxes()[k++ % boxes().size()];
    p.frame.draw_projection_outline(b, clBlue, psSolid, 1, 2, 1);
    p.frame.draw_projection(b, clRed, clRed, bsSolid, 1, 2);
  }
  benchmark::DoNotOptimize(p.pane.image().constBits());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_outline_and_fill);

void BM_fill_only(benchmark::State& state) {
  sivia_pane p;
  std::size_t k = 0;
  for (auto _ : state) {
    p.frame.draw_projection(boxes()[k++ % boxes().size()], clRed, clRed, bsSolid, 1, 2);
  }
  benchmark::DoNotOptimize(p.pane.image().constBits());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_fill_only);

void BM_outline_only(benchmark::State& state) {
  sivia_pane p;
  std::size_t k = 0;
  for (auto _ : state) {
    p.frame.draw_projection_outline(boxes()[k++ % boxes().size()], clBlue, psSolid, 1, 2, 1);
  }
  benchmark::DoNotOptimize(p.pane.image().constBits());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_outline_only);

// The end of every localisation step: the pane is cleared and the map redrawn.
void BM_clear(benchmark::State& state) {
  sivia_pane p;
  for (auto _ : state) p.frame.clear();
  benchmark::DoNotOptimize(p.pane.image().constBits());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_clear);

// The map is redrawn twice per localisation step with pens of width 2, which go through
// a painter of their own: four walls and a pillar.
void BM_map(benchmark::State& state) {
  sivia_pane p;
  observer_map room;
  room.add_walls({{0, 0}, {9, 0}, {9, 5}, {0, 5}, {0, 0}});
  room.add_circle(6, 2.5, 0.4);
  for (auto _ : state) draw_map(p.frame, room);
  benchmark::DoNotOptimize(p.pane.image().constBits());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_map);
}  // namespace
