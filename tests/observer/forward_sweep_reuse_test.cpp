// The state contraction reuses a forward sweep: one that reaches a step from the very pose an
// earlier sweep started that step from takes that sweep's end. For random windows and boxes
// the contraction is, bit for bit, the one computed with every sweep carried to its end.
// Compiled once more with outward rounding (observer_outward_tests), for the other rounding's
// contraction.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "interval/contractors.h"
#include "interval/functions.h"
#include "observer/estimator.h"
#include "observer/map_contractors.h"
#include "observer/motion_model.h"
#include "observer/observer.h"
#include "sets/relaxed_intersection.h"
#include "support/boxes.h"
#include "support/observers.h"
#include "support/random_seed.h"

namespace {
using steps = estimator<rounding_mode>;

// The drift of sample k in the sound window, none in the plain one.
drift drift_at(const observer& o, int k) {
  const observer_settings& s = o.settings;
  if (!o.sound_window) return {interval(0), interval(0), interval(0)};
  return drift_over(o.window_dt[k], s.x_noise, s.y_noise, s.heading_noise);
}

// Each reading narrows its own carried-back box, which is carried forward again, meeting the
// carried-back box of every later sample; the poses that enough of them allow are kept. In
// the sound window every step back takes the drift off first, every step forward adds it.
box contracted_without_reuse(const observer& o, box X) {
  if (X.is_empty()) return X;
  const int N = o.settings.window_size;
  std::vector<box> back(N, box(3));
  back[N - 1] = X;
  for (int k = N - 2; k >= 0; --k) {
    box later = back[k + 1];
    if (o.sound_window) {
      const drift w = drift_at(o, k);
      later = pose_box(later[1] - w.x, later[2] - w.y, later[3] - w.theta);
    }
    steps::predict_backward(later[1], later[2], later[3], o.window_turn_rate[k], o.window_speed[k],
                            o.window_dt[k], back[k][1], back[k][2], back[k][3]);
  }
  std::vector<box> narrowed;
  for (int i = 0; i < N; ++i) {
    box p = back[i];
    interval d = o.window_range[i];
    interval phi = interval(o.window_beam[i]) + p[3];
    contract_range(d, p[1], p[2], phi, o.map);
    Cadd(phi, o.window_beam[i], p[3], -1);
    for (int n = i; n < N - 1; ++n) {
      box ahead(3);
      steps::predict_forward(p[1], p[2], p[3], o.window_turn_rate[n], o.window_speed[n],
                             o.window_dt[n], ahead[1], ahead[2], ahead[3]);
      if (o.sound_window) {
        const drift w = drift_at(o, n);
        ahead = pose_box(ahead[1] + w.x, ahead[2] + w.y, ahead[3] + w.theta);
      }
      for (int c = 1; c <= 3; ++c) p[c] = Inter(ahead[c], back[n + 1][c]);
    }
    narrowed.push_back(p);
  }
  RelaxedIntersection(X, N - o.settings.outlier_count, narrowed);
  return X;
}

// Random windows in the room with its pillar, and pose boxes at the newest sample.
class random_windows {
 public:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }

  // The window of a vehicle whose newest pose is `newest`. Turn rates and speeds are often 0
  // and beams often along an axis, where the steps are exact. Most readings are the true
  // range within an error, narrow or wide; some can hardly narrow anything, some cannot be met
  // at all: so sweeps often start or reach a step from the same pose, and often do not.
  observer window(double x, double y, double heading) {
    observer_settings s;
    s.window_size = 1 + pick(10);
    s.outlier_count = pick(s.window_size / 2 + 1);
    s.x_noise = pick(2) ? 0 : uniform(0, 0.1);
    s.y_noise = uniform(0, 0.1);
    s.heading_noise = uniform(0, 0.05);
    observer o(s, pillar_room_map());
    o.sound_window = pick(2);
    const int N = s.window_size;
    o.window_dt.resize(N);
    o.window_turn_rate.resize(N);
    o.window_speed.resize(N);
    o.window_beam.resize(N);
    o.window_range.resize(N);
    for (int k = N - 1; k >= 0; --k) {
      const double axes[] = {0, HALF_PI, PI, -HALF_PI};
      const double beam = pick(2) ? axes[pick(4)] : uniform(-PI, PI);
      const double r = expected_range(x, y, heading + beam, o.map);
      const double e = pick(2) ? 0.1 : uniform(0, 2);
      const interval ranges[] = {interval(r - e, r + e), interval(0, 1e3), interval(50, 51)};
      o.window_beam[k] = beam;
      o.window_range[k] = ranges[pick(5) ? 0 : 1 + pick(2)];
      o.window_dt[k] = pick(2) ? 0.1 : uniform(0.05, 0.5);
      o.window_turn_rate[k] = pick(2) ? 0 : uniform(-0.5, 0.5);
      o.window_speed[k] = pick(3) ? 0 : uniform(-1, 1);
      // The pose one sample earlier, from which this sample's motion led here.
      if (k > 0) {
        heading -= o.window_dt[k - 1] * o.window_turn_rate[k - 1];
        x -= o.window_dt[k - 1] * o.window_speed[k - 1] * std::cos(heading);
        y -= o.window_dt[k - 1] * o.window_speed[k - 1] * std::sin(heading);
      }
    }
    return o;
  }

  // A box round a pose: each coordinate a point, narrow, or a few units wide. Every draw is a
  // statement of its own, so that a seed replays the same boxes whatever the compiler.
  box around(double x, double y, double heading) {
    const interval bx = around(x, 2);
    const interval by = around(y, 2);
    const interval bh = around(heading, 1);
    return pose_box(bx, by, bh);
  }

 private:
  interval around(double v, double wide) {
    const double below = reach(wide);
    const double above = reach(wide);
    return interval(v - below, v + above);
  }
  double reach(double wide) {
    switch (pick(3)) {
      case 0:
        return 0;
      case 1:
        return uniform(0, 0.1);
      default:
        return uniform(0, wide);
    }
  }

  std::mt19937_64 rng_ = test_rng();
};

TEST(ForwardSweepReuse, GivesTheContractionOfEverySweepCarriedToItsEnd) {
  random_windows gen;
  const std::string rounding = outward ? "outward" : "rounded to nearest";
  int kept = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    const double x = gen.uniform(1, 7), y = gen.uniform(1, 5), heading = gen.uniform(-PI, PI);
    observer o = gen.window(x, y, heading);
    // What a contraction remembers of its window serves the next on the same window (here a
    // piece of the first box, as a paving's next level asks), and not one on the window with
    // a speed changed by an ulp.
    const box first = gen.around(x, y, heading);
    box piece, other;
    first.bisect(piece, other);
    const box boxes[] = {first, piece, first};
    for (int call = 0; call < 3; ++call) {
      const box& X = boxes[call];
      if (call == 2) {
        const int k = gen.pick(o.settings.window_size);
        o.window_speed[k] = next_up(o.window_speed[k]);
      }
      box ours = X;
      steps::contract(o, ours);
      const box expected = contracted_without_reuse(o, X);
      ASSERT_TRUE(same_bits(ours, expected))
          << rounding << (o.sound_window ? ", sound" : ", plain") << " window, trial " << trial
          << ", window of " << o.settings.window_size << " with " << o.settings.outlier_count
          << " outliers, from " << describe(X) << ": " << describe(ours)
          << ", every sweep carried to its end " << describe(expected);
      kept += !expected.is_empty();
    }
  }
  // About three draws in five keep some poses: the boxes compared are not all empty.
  EXPECT_GT(kept, 1500);
}
}  // namespace
