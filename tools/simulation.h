// A simulated mission: the samples exactly as the data file holds them and the true pose
// at each sample. Every reading is rounded to the decimals it is written with, and the
// trajectory is computed from the rounded inputs, so a replay sees exactly the inputs
// the true vehicle followed.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/scenario.h"
#include "tools/truth_file.h"

// Decimals each data column is rounded to and written with; the beam keeps every digit.
struct column_decimals {
  static constexpr int time = 3, depth = 4, range = 4, heading = 5, turn_rate = 4, propulsion = 1;
};

// One line of the data file, in its column order.
struct data_sample {
  double time = 0, depth = 0, beam = 0, range = 0, heading = 0, turn_rate = 0, propulsion = 0,
         extra = 0;
};

struct simulated_mission {
  std::vector<data_sample> samples;
  std::vector<true_pose> truth;   // one per sample
  std::vector<bool> wrong_range;  // ranges replaced on purpose
};

// sample_count 0 takes as many samples as the scenario's duration needs (the log covers
// all but the last ten). The same scenario, seed and count always give the same mission.
// Throws std::invalid_argument for fewer than window_size + 1 samples, and
// std::runtime_error when the vehicle would leave its room, its box or its disk, or come
// closer to the map than the scenario's clearance.
simulated_mission simulate(const scenario& s, std::uint64_t seed, int sample_count = 0);

// Checks the loop itself before any sample is simulated: every point of it (at steps of a
// twentieth of the clearance) must lie in the initial box and the area disk, keep the
// clearance from the map, and see a wall in every direction (a room listed
// counter-clockwise round it). Throws std::runtime_error naming the waypoint or the leg.
void check_path(const scenario& s);

// The mission driver's speed: a first-order lag, rate 0.5, towards a twelfth of the
// propulsion reading, stepped over dt.
inline double next_speed(double speed, double dt, double propulsion) {
  return speed + dt * 0.5 * ((0.5 / 6.0) * propulsion - speed);
}
