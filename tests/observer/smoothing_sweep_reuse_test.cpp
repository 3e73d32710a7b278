// The smoothing's windows reuse their sweeps as the filter's window does: a sweep towards the
// anchor that reaches a step from the very pose an earlier sweep started that step from takes
// that sweep's end. For random replays the smoothed boxes are, bit for bit, those of the three
// passes with every sweep carried to its end. Compiled once more with outward rounding
// (observer_outward_tests).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "interval/contractors.h"
#include "interval/functions.h"
#include "observer/map_contractors.h"
#include "observer/motion_model.h"
#include "observer/smoothing.h"
#include "sets/paving.h"
#include "sets/relaxed_intersection.h"
#include "support/boxes.h"
#include "support/observers.h"
#include "support/random_seed.h"

namespace {
box meet(const box& a, const box& b) {
  return pose_box(Inter(a[1], b[1]), Inter(a[2], b[2]), Inter(a[3], b[3]));
}

// The steps of the model with the drift bounds, box to box.
struct carry {
  const std::vector<localised_step>& steps;
  const observer_settings& s;
  drift drift_of(std::size_t k) const {
    return drift_over(steps[k].dt, s.x_noise, s.y_noise, s.heading_noise);
  }
  motion motion_of(std::size_t k) const {
    return motion_over(steps[k].turn_rate, steps[k].speed, steps[k].dt);
  }
  box on(std::size_t k, const box& b) const {
    box r(3);
    forward_step(b[1], b[2], b[3], motion_of(k), drift_of(k), r[1], r[2], r[3]);
    return r;
  }
  box back(std::size_t k, const box& b) const {
    box r(3);
    backward_step(b[1], b[2], b[3], motion_of(k), drift_of(k), r[1], r[2], r[3]);
    return r;
  }
};

// One window of readings first to last contracting the box at anchor, every reading's sweep
// carried from its sample all the way to the anchor.
struct window_without_reuse {
  const std::vector<localised_step>& steps;
  const std::vector<box>& known;
  const carry& c;
  const observer_map& map;
  std::size_t first, anchor, last;
  int outliers;
  void contract(box& X) const {
    if (X.is_empty()) return;
    std::vector<box> B(last - first + 1, box(3));
    B[anchor - first] = X;
    for (std::size_t j = anchor; j > first; --j)
      B[j - 1 - first] = known[j - 1].is_empty() ? c.back(j - 1, B[j - first])
                                                 : meet(c.back(j - 1, B[j - first]), known[j - 1]);
    for (std::size_t j = anchor; j < last; ++j)
      B[j + 1 - first] = known[j + 1].is_empty() ? c.on(j, B[j - first])
                                                 : meet(c.on(j, B[j - first]), known[j + 1]);
    std::vector<box> R;
    for (std::size_t i = first; i <= last; ++i) {
      box p = B[i - first];
      interval d = steps[i].range;
      interval phi = interval(steps[i].beam) + p[3];
      contract_range(d, p[1], p[2], phi, map);
      Cadd(phi, steps[i].beam, p[3], -1);
      for (std::size_t j = i; j < anchor; ++j) p = meet(c.on(j, p), B[j + 1 - first]);
      for (std::size_t j = i; j > anchor; --j) p = meet(c.back(j - 1, p), B[j - 1 - first]);
      R.push_back(p);
    }
    RelaxedIntersection(X, static_cast<int>(R.size()) - outliers, R);
  }
};

// The three passes of observer/smoothing.h as they read.
std::vector<box> smoothed_without_reuse(const std::vector<localised_step>& steps,
                                        const observer_settings& s, const observer_map& map) {
  const std::size_t n = steps.size();
  std::vector<std::size_t> start(n);
  for (std::size_t k = 0; k < n; ++k) start[k] = k == 0 || steps[k].reset ? k : start[k - 1];
  std::vector<box> boxes;
  for (const localised_step& k : steps) boxes.push_back(k.localised);
  const carry c{steps, s};
  const auto pass = [&](bool backwards) {
    for (std::size_t step = 1; step < n; ++step) {
      const std::size_t k = backwards ? n - 1 - step : step;
      const std::size_t from = backwards ? k + 1 : k - 1;
      if (start[k] != start[from] || boxes[from].is_empty() || boxes[k].is_empty()) continue;
      const box narrowed =
          meet(boxes[k], backwards ? c.back(k, boxes[from]) : c.on(from, boxes[from]));
      if (!narrowed.is_empty()) boxes[k] = narrowed;
    }
  };
  pass(true);
  const std::size_t size = static_cast<std::size_t>(s.window_size);
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t end = k;
    while (end + 1 < n && start[end + 1] == start[k]) ++end;
    if (boxes[k].is_empty() || end - start[k] + 1 < size) continue;
    box X = boxes[k];
    std::size_t taken = n;
    for (const std::size_t before : {size - 1, size / 2, std::size_t{0}}) {
      const std::size_t first = std::clamp(k - std::min(k, before), start[k], end + 1 - size);
      if (first == taken) continue;
      taken = first;
      contract_to_fixpoint(
          window_without_reuse{steps, boxes, c, map, first, k, first + size - 1, s.outlier_count},
          X);
      if (X.is_empty()) break;
    }
    if (!X.is_empty()) boxes[k] = X;
  }
  pass(false);
  pass(true);
  return boxes;
}

// A vehicle driving through the room with its pillar; each step's box round the true pose,
// narrow or wide, its reading the true range within an error or now and then far off, now and
// then a restart (with the empty box the replay gives it). Turn rates and speeds are often 0 and
// beams often along an axis.
class random_replays {
 public:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }

  observer_settings settings() {
    observer_settings s;
    s.window_size = 2 + pick(8);
    s.outlier_count = pick(s.window_size / 2 + 1);
    s.x_noise = pick(2) ? 0 : uniform(0, 0.1);
    s.y_noise = uniform(0, 0.1);
    s.heading_noise = uniform(0, 0.05);
    return s;
  }

  std::vector<localised_step> replay(const observer_map& map, int count) {
    double x = uniform(2, 6), y = uniform(1.5, 4.5), heading = uniform(-PI, PI);
    std::vector<localised_step> steps;
    for (int k = 0; k < count; ++k) {
      localised_step step;
      const double wx = reach(), wy = reach(), wh = reach() / 4;
      step.localised = pose_box(interval(x - wx, x + reach()), interval(y - wy, y + reach()),
                                interval(heading - wh, heading + reach() / 4));
      const double axes[] = {0, HALF_PI, PI, -HALF_PI};
      step.beam = pick(2) ? axes[pick(4)] : uniform(-PI, PI);
      const double r = expected_range(x, y, heading + step.beam, map);
      const double e = pick(2) ? 0.1 : uniform(0, 1);
      step.range = pick(8) ? interval(r - e, r + e) : interval(40, 41);
      step.dt = pick(2) ? 0.1 : uniform(0.05, 0.5);
      step.turn_rate = pick(2) ? 0 : uniform(-0.5, 0.5);
      step.speed = pick(3) ? 0 : uniform(0, 1);
      step.reset = k > 0 && pick(25) == 0;
      // A restart's paving found no pose: the replay gives its step the empty box.
      if (step.reset) step.localised = box();
      steps.push_back(step);
      x = std::clamp(x + step.dt * step.speed * std::cos(heading), 0.5, 7.5);
      y = std::clamp(y + step.dt * step.speed * std::sin(heading), 0.5, 5.5);
      heading += step.dt * step.turn_rate;
    }
    return steps;
  }

 private:
  double reach() { return pick(3) == 0 ? uniform(0, 0.05) : uniform(0, 1); }
  std::mt19937_64 rng_ = test_rng();
};

TEST(SmoothingSweepReuse, GivesTheBoxesOfEverySweepCarriedToItsEnd) {
  random_replays gen;
  const observer_map map = pillar_room_map();
  const std::string rounding = outward ? "outward" : "rounded to nearest";
  int narrowed = 0;
  for (int trial = 0; trial < 150; ++trial) {
    const observer_settings s = gen.settings();
    const std::vector<localised_step> steps = gen.replay(map, 5 + gen.pick(40));
    const std::vector<box> ours = smoothed_boxes<rounding_mode>(steps, s, map);
    const std::vector<box> expected = smoothed_without_reuse(steps, s, map);
    ASSERT_EQ(ours.size(), expected.size());
    for (std::size_t k = 0; k < ours.size(); ++k) {
      ASSERT_TRUE(same_bits(ours[k], expected[k]))
          << rounding << ", trial " << trial << ", window of " << s.window_size << " with "
          << s.outlier_count << " outliers, step " << k << ": " << describe(ours[k])
          << ", every sweep carried to its end " << describe(expected[k]);
      narrowed += !same_bits(expected[k], steps[k].localised);
    }
  }
  // The smoothing narrows many boxes: the boxes compared are not all the ones given.
  EXPECT_GT(narrowed, 500);
}
}  // namespace
