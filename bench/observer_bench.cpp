// Cost of the estimator's inner loop: one state contraction, which the paving repeats on
// every piece, and one whole paving without drawing. The window comes from a simulated
// mission in a room of six walls and two pillars, so the boxes and readings are those a
// real localisation sees: the state is the prediction after a step with a full window.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "observer/map_contractors.h"
#include "observer/observer.h"
#include "sets/paving.h"

namespace {
struct pose {
  double x, y, heading;
};

// A room of 9 by 5 with a notch in one corner, walls counter-clockwise, two pillars.
observer notched_room(int window_size) {
  observer_settings s;
  s.window_size = window_size;
  s.outlier_count = 1;
  s.static_bisections = 10;
  s.dynamic_bisections = 10;
  s.x_min = 0, s.x_max = 9, s.y_min = 0, s.y_max = 5;
  s.heading_min = -3.3, s.heading_max = 3.3;
  s.heading_offset = 0.3;
  s.range_error = 0.1;
  s.heading_error = 0.05;
  s.x_noise = 0.03, s.y_noise = 0.03, s.heading_noise = 0.02;
  s.area_x = 4.5, s.area_y = 2.5, s.area_radius = 5.2;
  observer_map m;
  m.add_walls({{0, 0}, {9, 0}, {9, 5}, {3, 5}, {3, 4}, {0, 4}, {0, 0}});
  m.add_circle(6.5, 3.5, 0.4);
  m.add_circle(2, 1.5, 0.3);
  observer o(s, m);
  o.reset();
  return o;
}

// Runs a mission of window_size still samples and then enough driving ones to fill the
// window with them, readings within the error bounds, and leaves the observer as the
// paving of the next step would find it.
observer observer_in_mission(int window_size) {
  observer o = notched_room(window_size);
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> unit(-1, 1);
  const double beams[] = {-2.0, -0.2, 1.9, 3.0, 0.8, -1.1, 2.4};
  pose truth{4, 1.2, 0.3};
  for (int k = 0; k < 2 * window_size + 5; ++k) {
    const bool still = k < window_size;
    const double turn_rate = still ? 0 : 0.1, speed = still ? 0 : 0.25, dt = 0.14;
    const double beam = beams[k % 7];
    const double range = expected_range(truth.x, truth.y, truth.heading + beam, o.map) +
                         0.8 * o.settings.range_error * unit(rng);
    const double heading =
        truth.heading + o.settings.heading_offset + 0.8 * o.settings.heading_error * unit(rng);
    if (still)
      o.static_step(range, beam, heading, dt);
    else
      o.dynamic_step(turn_rate, speed, range, beam, heading, dt);
    truth = {truth.x + dt * speed * std::cos(truth.heading),
             truth.y + dt * speed * std::sin(truth.heading), truth.heading + dt * turn_rate};
  }
  return o;
}

void BM_contract(benchmark::State& state) {
  const observer o = observer_in_mission(static_cast<int>(state.range(0)));
  const box start = o.state;
  for (auto _ : state) {
    box X = start;
    o.contract(X);
    benchmark::DoNotOptimize(X);
  }
}
BENCHMARK(BM_contract)->Arg(20)->Arg(30)->Arg(40)->Unit(benchmark::kMicrosecond);

// The observer's contraction, counted.
struct counted_contractor {
  const observer& o;
  int* calls;
  void contract(box& X) const {
    ++*calls;
    o.contract(X);
  }
};

void BM_Sivia(benchmark::State& state) {
  const int budget = static_cast<int>(state.range(1));
  const observer o = observer_in_mission(static_cast<int>(state.range(0)));
  const box start = o.state;
  for (auto _ : state) {
    box result = Sivia(o, start, budget);
    benchmark::DoNotOptimize(result);
  }
  int calls = 0;
  state.counters["width"] = Sivia(counted_contractor{o, &calls}, start, budget).max_width();
  state.counters["contracts"] = calls;
}
BENCHMARK(BM_Sivia)
    ->ArgsProduct({{20, 30, 40}, {50, 100, 200}})
    ->ArgNames({"window", "budget"})
    ->Unit(benchmark::kMillisecond);
}  // namespace
