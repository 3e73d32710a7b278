// The estimate is the same for every number of threads that share the pavings, in both
// roundings: a mission replayed on one thread and on several gives the same boxes, bit for
// bit, after every step.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "observer/map_contractors.h"
#include "observer/observer.h"
#include "support/boxes.h"
#include "support/observers.h"
#include "support/random_seed.h"

namespace {
struct sample {
  double turn_rate, speed, range, beam, heading, dt;
  bool still;
};

// A vehicle held still for the static phase, then driving a curve through the 8 by 6 room
// with its pillar, its readings within the error bounds of the truth but for one in seven,
// a metre and a half too long, which the outlier count lets through and which leaves pavings
// of several pieces.
std::vector<sample> room_mission(const observer& o, int count) {
  std::mt19937_64 rng = test_rng();
  std::uniform_real_distribution<double> unit(-1, 1);
  const observer_settings& s = o.settings;
  const double beams[] = {-2.0, -0.2, 1.9, 3.0, 0.8, -1.1};
  double x = 2, y = 1.5, heading = 0.3;
  std::vector<sample> samples;
  for (int k = 0; k < count; ++k) {
    const bool still = k < s.window_size;
    const double turn_rate = still ? 0 : 0.15, speed = still ? 0 : 0.5;
    const double dt = 0.12 + 0.01 * (k % 4), beam = beams[k % 6];
    double range = expected_range(x, y, heading + beam, o.map) + 0.8 * s.range_error * unit(rng);
    if (k % 7 == 6) range += 1.5;
    const double reading = heading + s.heading_offset + 0.8 * s.heading_error * unit(rng);
    samples.push_back({turn_rate, speed, range, beam, reading, dt, still});
    x += dt * speed * std::cos(heading);
    y += dt * speed * std::sin(heading);
    heading += dt * turn_rate;
  }
  return samples;
}

// The state after every step of the mission, on that many threads.
std::vector<box> states(observer o, const std::vector<sample>& samples, int threads) {
  o.threads = threads;
  std::vector<box> after;
  for (const sample& m : samples) {
    if (m.still)
      o.static_step(m.range, m.beam, m.heading, m.dt);
    else
      o.dynamic_step(m.turn_rate, m.speed, m.range, m.beam, m.heading, m.dt);
    after.push_back(o.state);
  }
  return after;
}

class ThreadCount : public ::testing::TestWithParam<bool> {};

TEST_P(ThreadCount, EveryStepGivesTheSameBoxOnOneThreadAndOnSeveral) {
  observer_settings s = room_settings(6, 1);
  // Budgets large enough that the pavings have levels of many pieces to share out.
  s.static_bisections = 60;
  s.dynamic_bisections = 30;
  observer o = ready_observer(s, pillar_room_map());
  o.guaranteed = GetParam();
  const std::vector<sample> samples = room_mission(o, 40);
  const std::vector<box> alone = states(o, samples, 1);
  for (int threads : {2, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const std::vector<box> shared = states(o, samples, threads);
    ASSERT_EQ(shared.size(), alone.size());
    for (std::size_t k = 0; k < alone.size(); ++k) {
      ASSERT_TRUE(same_bits(shared[k], alone[k])) << "sample " << k << ": " << describe(shared[k])
                                                  << ", on one thread " << describe(alone[k]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Roundings, ThreadCount, ::testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "Guaranteed" : "RoundedToNearest");
                         });
}  // namespace
