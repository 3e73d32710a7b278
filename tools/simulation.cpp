#include "tools/simulation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>

#include "mission/mission.h"
#include "observer/map_contractors.h"
#include "tools/number_text.h"

namespace {
constexpr double two_pi = 2 * std::numbers::pi;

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

std::string point_text(double x, double y) {
  return "(" + fixed_text(x, 3) + ", " + fixed_text(y, 3) + ")";
}

// What keeps a point from being a place of the vehicle: outside the initial box or the
// area disk, or within the clearance of a wall or a pillar; empty when nothing does.
std::string place_fault(const scenario& s, double x, double y) {
  const observer_settings& o = s.settings;
  if (x < o.x_min || x > o.x_max || y < o.y_min || y > o.y_max) return "is outside the initial box";
  if (std::hypot(x - o.area_x, y - o.area_y) > o.area_radius) return "is outside the area disk";
  const observer_map& m = s.map;
  for (int j = 0; j < m.segment_count(); ++j)
    if (distance_to_segment(x, y, m.segment_x1[j], m.segment_y1[j], m.segment_x2[j],
                            m.segment_y2[j]) < s.clearance)
      return "comes within " + shortest_text(s.clearance) + " of the wall " +
             point_text(m.segment_x1[j], m.segment_y1[j]) + " to " +
             point_text(m.segment_x2[j], m.segment_y2[j]);
  for (int i = 0; i < m.circle_count(); ++i)
    if (std::hypot(x - m.circle_x[i], y - m.circle_y[i]) - m.circle_radius[i] < s.clearance)
      return "comes within " + shortest_text(s.clearance) + " of the pillar at " +
             point_text(m.circle_x[i], m.circle_y[i]);
  return {};
}

[[noreturn]] void refuse(const scenario& s, std::uint64_t seed, std::size_t k,
                         const std::string& what) {
  throw std::runtime_error("scenario " + s.name + ", seed " + std::to_string(seed) +
                           ": at sample " + std::to_string(k) + " the vehicle " + what);
}

// The trajectory must keep the vehicle where the estimator allows it to be, and clear of
// walls and pillars so that the autopilot never has to fight the map.
void check_place(const scenario& s, std::uint64_t seed, std::size_t k, const true_pose& p) {
  const std::string fault = place_fault(s, p.x, p.y);
  if (!fault.empty())
    refuse(s, seed, k,
           "(t = " + shortest_text(p.time) + ", at " + point_text(p.x, p.y) + ") " + fault +
               "; the autopilot could not keep to the path there");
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
  // The log ends at the time of sample count - samples_left_at_end, which should not pass
  // the duration.
  while (t.back() <= s.duration) next();
  const std::size_t count = t.size() - 2 + samples_left_at_end;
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

// What the truth moves by beside the motion model, drawn from a generator of its own, so
// that a mission with drift reads the same sensor noise as the one without.
class drift {
 public:
  drift(const scenario& s, std::uint64_t seed)
      : share_(s.drift_share), hold_(s.drift_hold), rng_(seed ^ 0x9e3779b97f4a7c15ULL) {
    const observer_settings& o = s.settings;
    bound_ = {o.x_noise, o.y_noise, o.heading_noise};
  }

  // The pose p moved on by the drift of one sample of dt.
  true_pose apply(true_pose p, double dt) {
    if (share_ <= 0 || dt <= 0) return p;
    if (hold_ > 0 && steps_++ % hold_ == 0)
      for (double& sign : sign_) sign = uniform(rng_, 0, 1) < 0.5 ? -1 : 1;
    double* coordinate[] = {&p.x, &p.y, &p.heading};
    for (int c = 0; c < 3; ++c) {
      const double part = hold_ > 0 ? sign_[c] : uniform(rng_, -1, 1);
      *coordinate[c] += part * share_ * bound_[c] * dt;
    }
    return p;
  }

 private:
  double share_;
  int hold_;
  std::array<double, 3> bound_{};
  std::array<double, 3> sign_{};
  std::mt19937_64 rng_;
  long long steps_ = 0;
};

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
  drift drifting(s, seed);
  autopilot pilot(s);
  const std::vector<double> t = sample_times(s, rng, sample_count);
  true_pose pose = start_pose(s, rng);
  const double first_beam = uniform(rng, -std::numbers::pi, std::numbers::pi);
  const double sway_phase = uniform(rng, 0, two_pi);
  const double range_noise = s.range_noise >= 0 ? s.range_noise : s.noise_share * o.range_error;
  const double heading_noise =
      s.heading_noise >= 0 ? s.heading_noise : s.noise_share * o.heading_error;
  const std::size_t still = static_cast<std::size_t>(std::max(s.still_samples, o.window_size));
  const double h0 = pose.heading;
  if (h0 < std::min(o.heading_min, o.heading_max) || h0 > std::max(o.heading_min, o.heading_max))
    refuse(s, seed, 0, "starts outside the initial heading range");

  simulated_mission m;
  double speed = 0;
  for (std::size_t k = 0; k < t.size(); ++k) {
    const double dt = k + 1 < t.size() ? t[k + 1] - t[k] : 0;
    pose.time = t[k];
    m.truth.push_back(pose);
    check_place(s, seed, k, pose);

    data_sample d;
    d.time = t[k];
    d.depth = rounded(1.0 + 0.2 * std::sin(0.05 * t[k]), column_decimals::depth);
    d.beam = wrapped(first_beam + static_cast<double>(k) * s.beam_step);
    const double true_range = expected_range(pose.x, pose.y, pose.heading + d.beam, s.map);
    if (!std::isfinite(true_range))
      refuse(s, seed, k,
             "(t = " + shortest_text(pose.time) + ", at " + point_text(pose.x, pose.y) +
                 ") sees no wall along its beam, towards " +
                 shortest_text(wrapped(pose.heading + d.beam)) +
                 " rad; the map must enclose the path, its room walls listed counter-clockwise");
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
    // starts its speed filter, from 0, which stays there while the propulsion reads 0.
    const bool moving = k >= still;
    if (moving) {
      d.turn_rate = rounded(pilot.turn_rate(pose), column_decimals::turn_rate);
      d.propulsion =
          rounded(s.propulsion + s.propulsion_swing * std::sin(two_pi * t[k] / 20 + sway_phase),
                  column_decimals::propulsion);
      speed = next_speed(speed, dt, d.propulsion);
    }
    m.samples.push_back(d);
    pose = drifting.apply(moved(pose, dt, moving ? speed : 0, d.turn_rate), dt);
  }
  return m;
}

void check_path(const scenario& s) {
  const std::vector<waypoint>& path = s.path;
  const auto name = [](std::size_t i) { return "waypoint " + std::to_string(i + 1); };
  // Directions a beam could take, every 5 degrees.
  constexpr int directions = 72;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const waypoint& a = path[i];
    const waypoint& b = path[(i + 1) % path.size()];
    const std::string leg = i + 1 < path.size() ? "the leg from " + name(i) + " to " + name(i + 1)
                                                : "the leg from " + name(i) + " back to " + name(0);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const int steps = std::max(1, static_cast<int>(std::ceil(length / (s.clearance / 20))));
    for (int n = 0; n < steps; ++n) {
      const double f = static_cast<double>(n) / steps;
      const double x = a.x + f * (b.x - a.x), y = a.y + f * (b.y - a.y);
      const std::string where =
          n == 0 ? name(i) + " " + point_text(x, y) : leg + ", at " + point_text(x, y) + ",";
      const std::string fault = place_fault(s, x, y);
      if (!fault.empty()) throw std::runtime_error(where + " " + fault);
      for (int d = 0; d < directions; ++d) {
        const double angle = wrapped(two_pi * d / directions);
        if (!std::isfinite(expected_range(x, y, angle, s.map)))
          throw std::runtime_error(where + " sees no wall towards " + shortest_text(angle) +
                                   " rad; the map must enclose the path, its room walls listed "
                                   "counter-clockwise");
      }
    }
  }
}
