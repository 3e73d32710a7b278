#include "tools/simulation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>

#include "observer/map_contractors.h"
#include "tools/number_text.h"

namespace {
constexpr double two_pi = 2 * std::numbers::pi;

// The driver hands out all samples but the last ten.
constexpr int unused_tail = 10;

// Uniform on [a, b) from the top 53 bits of one draw, the same on every platform.
double uniform(std::mt19937_64& rng, double a, double b) {
  const double unit = static_cast<double>(rng() >> 11) * 0x1.0p-53;
  return a + (b - a) * unit;
}

double wrapped(double angle) { return std::remainder(angle, two_pi); }

// The closed loop of the scenario, walked by arc length.
class loop {
 public:
  explicit loop(const std::vector<waypoint>& points) : points_(points) {
    for (std::size_t i = 0; i < points_.size(); ++i) {
      const waypoint& a = points_[i];
      const waypoint& b = points_[(i + 1) % points_.size()];
      length_.push_back(std::hypot(b.x - a.x, b.y - a.y));
      total_ += length_.back();
    }
  }
  waypoint at(double s) const {
    s = std::fmod(s, total_);
    for (std::size_t i = 0; i < points_.size(); ++i) {
      if (s <= length_[i] || i + 1 == points_.size()) {
        const waypoint& a = points_[i];
        const waypoint& b = points_[(i + 1) % points_.size()];
        const double f = length_[i] > 0 ? std::min(s / length_[i], 1.0) : 0;
        return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
      }
      s -= length_[i];
    }
    return points_.front();
  }

 private:
  std::vector<waypoint> points_;
  std::vector<double> length_;
  double total_ = 0;
};

// The autopilot chases a target that runs along the loop, always about lookahead ahead.
class autopilot {
 public:
  explicit autopilot(const scenario& s) : s_(s), loop_(s.path) {}
  double turn_rate(const true_pose& p) {
    waypoint target = loop_.at(along_);
    for (int guard = 0; std::hypot(target.x - p.x, target.y - p.y) < s_.lookahead && guard < 10000;
         ++guard) {
      along_ += 0.02;
      target = loop_.at(along_);
    }
    const double error = wrapped(std::atan2(target.y - p.y, target.x - p.x) - p.heading);
    return std::clamp(s_.steering_gain * error, -s_.max_turn_rate, s_.max_turn_rate);
  }

 private:
  const scenario& s_;
  loop loop_;
  double along_ = 0;
};

double distance_to_segment(double px, double py, double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  const double length2 = dx * dx + dy * dy;
  const double f =
      length2 > 0 ? std::clamp(((px - x1) * dx + (py - y1) * dy) / length2, 0.0, 1.0) : 0;
  return std::hypot(px - (x1 + f * dx), py - (y1 + f * dy));
}

[[noreturn]] void refuse(const scenario& s, std::uint64_t seed, std::size_t k,
                         const std::string& what) {
  throw std::runtime_error("scenario " + s.name + ", seed " + std::to_string(seed) +
                           ": at sample " + std::to_string(k) + " the vehicle " + what);
}

// The trajectory must keep the vehicle where the estimator allows it to be, and clear of
// walls and pillars so that the autopilot never has to fight the map.
void check_trajectory(const scenario& s, std::uint64_t seed, const simulated_mission& m) {
  const observer_settings& o = s.settings;
  const double h0 = m.truth.front().heading;
  if (h0 < std::min(o.heading_min, o.heading_max) || h0 > std::max(o.heading_min, o.heading_max))
    refuse(s, seed, 0, "starts outside the initial heading range");
  for (std::size_t k = 0; k < m.truth.size(); ++k) {
    const true_pose& p = m.truth[k];
    if (p.x < o.x_min || p.x > o.x_max || p.y < o.y_min || p.y > o.y_max)
      refuse(s, seed, k, "leaves the initial box");
    if (std::hypot(p.x - o.area_x, p.y - o.area_y) > o.area_radius)
      refuse(s, seed, k, "leaves the area disk");
    const observer_map& m = s.map;
    for (int j = 0; j < m.segment_count(); ++j)
      if (distance_to_segment(p.x, p.y, m.segment_x1[j], m.segment_y1[j], m.segment_x2[j],
                              m.segment_y2[j]) < s.clearance)
        refuse(s, seed, k, "comes near a wall");
    for (int i = 0; i < m.circle_count(); ++i)
      if (std::hypot(p.x - m.circle_x[i], p.y - m.circle_y[i]) - m.circle_radius[i] < s.clearance)
        refuse(s, seed, k, "comes near a pillar");
  }
}

std::vector<double> sample_times(const scenario& s, std::mt19937_64& rng, int sample_count) {
  std::vector<double> t{0};
  auto next = [&] {
    const double dt = s.mean_dt + uniform(rng, -s.dt_jitter, s.dt_jitter);
    t.push_back(rounded(t.back() + dt, column_decimals::time));
  };
  if (sample_count > 0) {
    while (static_cast<int>(t.size()) < sample_count) next();
    return t;
  }
  // The log ends at the time of sample count - 10, which should not pass the duration.
  while (t.back() <= s.duration) next();
  const std::size_t count = t.size() - 2 + unused_tail;
  while (t.size() < count) next();
  return t;
}

// A range that the sonar got wrong: a short echo off something that is not on the map,
// or a long one that missed the nearest wall.
double wrong_range(std::mt19937_64& rng, double true_range) {
  if (true_range > 1.0 && uniform(rng, 0, 1) < 0.5) return uniform(rng, 0.3, true_range - 0.5);
  return true_range + uniform(rng, 0.8, 3.0);
}

// Whether the next sample may carry a wrong range: every window_size consecutive samples
// must keep fewer than outlier_count of them, so that the estimator can always set them
// aside.
bool may_be_wrong(const std::vector<bool>& wrong, int window_size, int outlier_count) {
  const std::size_t k = wrong.size();
  const std::size_t first = k + 1 > static_cast<std::size_t>(window_size) ? k + 1 - window_size : 0;
  const int recent = static_cast<int>(std::count(wrong.begin() + first, wrong.end(), true));
  return recent + 1 < outlier_count;
}

// The observer's motion model over one sample, with its grouping of the products.
true_pose moved(const true_pose& p, double dt, double speed, double turn_rate) {
  const double step = dt * speed;
  true_pose q = p;
  q.x = p.x + step * std::cos(p.heading);
  q.y = p.y + step * std::sin(p.heading);
  q.heading = p.heading + dt * turn_rate;
  return q;
}

true_pose start_pose(const scenario& s, std::mt19937_64& rng) {
  const waypoint& a = s.path[0];
  const waypoint& b = s.path[1];
  true_pose p;
  p.x = a.x + uniform(rng, -s.start_scatter, s.start_scatter);
  p.y = a.y + uniform(rng, -s.start_scatter, s.start_scatter);
  p.heading = std::atan2(b.y - a.y, b.x - a.x) + uniform(rng, -s.start_scatter, s.start_scatter);
  return p;
}
}  // namespace

simulated_mission simulate(const scenario& s, std::uint64_t seed, int sample_count) {
  const observer_settings& o = s.settings;
  const long long needed = static_cast<long long>(o.window_size) + 1;
  if (sample_count != 0 && sample_count < needed)
    throw std::invalid_argument(
        "a mission needs at least window_size + 1 = " + std::to_string(needed) + " samples");
  std::mt19937_64 rng(seed);
  autopilot pilot(s);
  const std::vector<double> t = sample_times(s, rng, sample_count);
  true_pose pose = start_pose(s, rng);
  const double first_beam = uniform(rng, -std::numbers::pi, std::numbers::pi);
  const double sway_phase = uniform(rng, 0, two_pi);
  const double range_noise = s.noise_share * o.range_error;
  const double heading_noise = s.noise_share * o.heading_error;

  simulated_mission m;
  double speed = 0;
  for (std::size_t k = 0; k < t.size(); ++k) {
    const double dt = k + 1 < t.size() ? t[k + 1] - t[k] : 0;
    pose.time = t[k];
    m.truth.push_back(pose);

    data_sample d;
    d.time = t[k];
    d.depth = rounded(1.0 + 0.2 * std::sin(0.05 * t[k]), column_decimals::depth);
    d.beam = wrapped(first_beam + static_cast<double>(k) * s.beam_step);
    const double true_range = expected_range(pose.x, pose.y, pose.heading + d.beam, s.map);
    if (!std::isfinite(true_range)) refuse(s, seed, k, "sees no wall along its beam");
    d.range = true_range + uniform(rng, -range_noise, range_noise);
    const bool wrong = may_be_wrong(m.wrong_range, o.window_size, o.outlier_count) &&
                       uniform(rng, 0, 1) < s.outlier_chance;
    if (wrong) d.range = wrong_range(rng, true_range);
    d.range = rounded(d.range, column_decimals::range);
    m.wrong_range.push_back(wrong);
    d.heading = rounded(
        wrapped(pose.heading + o.heading_offset + uniform(rng, -heading_noise, heading_noise)),
        column_decimals::heading);

    // The driver holds the vehicle still for the first window_size samples and only then
    // starts its speed filter, from 0.
    const bool moving = k >= static_cast<std::size_t>(o.window_size);
    if (moving) {
      d.turn_rate = rounded(pilot.turn_rate(pose), column_decimals::turn_rate);
      d.propulsion =
          rounded(s.propulsion + s.propulsion_swing * std::sin(two_pi * t[k] / 20 + sway_phase),
                  column_decimals::propulsion);
      speed = next_speed(speed, dt, d.propulsion);
    }
    m.samples.push_back(d);
    pose = moved(pose, dt, moving ? speed : 0, d.turn_rate);
  }
  check_trajectory(s, seed, m);
  return m;
}
