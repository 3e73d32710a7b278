// No contractor of the estimator may lose the true pose: for random poses in a room,
// readings simulated from the truth, and boxes drawn round it, every contraction keeps
// the truth (up to a rounding tolerance, since bounds are not rounded outwards).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "interval/functions.h"
#include "observer/map_contractors.h"
#include "observer/observer.h"
#include "support/observers.h"
#include "support/random_seed.h"

namespace {
constexpr double tolerance = 1e-9;
constexpr int trials = 400;

struct pose {
  double x, y, heading;
};

// A room of 8 by 6, walls counter-clockwise, with two round pillars.
observer_map room() {
  observer_map m = pillar_room_map();
  m.add_circle(2, 1.5, 0.4);
  return m;
}

// The distance along the ray to the nearest wall or pillar, solved directly in the
// ray's parameter so that no slope enters.
double cast_ray(const observer_map& o, double px, double py, double direction) {
  const double ux = std::cos(direction), uy = std::sin(direction);
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < o.segment_x1.size(); ++i) {
    const double ex = o.segment_x2[i] - o.segment_x1[i], ey = o.segment_y2[i] - o.segment_y1[i];
    const double denominator = ux * ey - uy * ex;
    if (denominator == 0) continue;
    const double wx = o.segment_x1[i] - px, wy = o.segment_y1[i] - py;
    const double t = (wx * ey - wy * ex) / denominator;
    const double s = (wx * uy - wy * ux) / denominator;
    if (t >= 0 && s >= 0 && s <= 1) best = std::min(best, t);
  }
  for (std::size_t i = 0; i < o.circle_x.size(); ++i) {
    const double qx = px - o.circle_x[i], qy = py - o.circle_y[i];
    const double b = ux * qx + uy * qy;
    const double c = qx * qx + qy * qy - o.circle_radius[i] * o.circle_radius[i];
    const double disc = b * b - c;
    if (disc < 0) continue;
    for (double t : {-b - std::sqrt(disc), -b + std::sqrt(disc)})
      if (t >= 0) best = std::min(best, t);
  }
  return best;
}

bool inside_room(const observer_map& o, double x, double y) {
  if (x < 0.3 || x > 7.7 || y < 0.3 || y > 5.7) return false;
  for (std::size_t i = 0; i < o.circle_x.size(); ++i) {
    if (std::hypot(x - o.circle_x[i], y - o.circle_y[i]) < o.circle_radius[i] + 0.2) return false;
  }
  return true;
}

bool holds(const interval& I, double v) {
  return !I.isempty && I.inf - tolerance <= v && v <= I.sup + tolerance;
}

class Soundness : public ::testing::Test {
 protected:
  observer_map map_ = room();
  std::mt19937_64 rng_ = test_rng();

  double uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng_);
  }
  // An interval round v reaching up to `spread` out on each side, on each side its own.
  interval around(double v, double spread) {
    return interval(v - uniform(0, spread), v + uniform(0, spread));
  }
  pose random_pose() {
    for (;;) {
      const pose p{uniform(0, 8), uniform(0, 6), uniform(-3.2, 3.2)};
      if (inside_room(map_, p.x, p.y)) return p;
    }
  }
};

TEST_F(Soundness, TheRangeContractorKeepsThePoseThatTookTheReading) {
  for (int t = 0; t < trials; ++t) {
    const pose p = random_pose();
    const double phi_true = p.heading + uniform(-PI, PI);
    const double r = cast_ray(map_, p.x, p.y, phi_true);
    ASSERT_TRUE(std::isfinite(r));
    interval d = around(r, 0.2), x = around(p.x, 0.5), y = around(p.y, 0.5),
             phi = around(phi_true, 0.3);
    SCOPED_TRACE(testing::Message() << "trial " << t << ": pose " << p.x << " " << p.y
                                    << " beam direction " << phi_true << " range " << r);
    contract_range(d, x, y, phi, map_);
    EXPECT_TRUE(holds(x, p.x)) << x;
    EXPECT_TRUE(holds(y, p.y)) << y;
    EXPECT_TRUE(holds(phi, phi_true)) << phi;
    EXPECT_TRUE(holds(d, r)) << d;
  }
}

TEST_F(Soundness, TheMapContractorKeepsPointsOfTheMap) {
  for (int t = 0; t < trials; ++t) {
    const pose p = random_pose();
    const double r = cast_ray(map_, p.x, p.y, p.heading);
    const double ex = p.x + r * std::cos(p.heading), ey = p.y + r * std::sin(p.heading);
    interval x = around(ex, 0.3), y = around(ey, 0.3);
    SCOPED_TRACE(testing::Message() << "trial " << t << ": point " << ex << " " << ey);
    contract_to_map(x, y, map_);
    EXPECT_TRUE(holds(x, ex)) << x;
    EXPECT_TRUE(holds(y, ey)) << y;
  }
}

TEST_F(Soundness, TheDiskContractorKeepsPointsOfTheDisk) {
  for (int t = 0; t < trials; ++t) {
    const pose p = random_pose();
    const double cx = uniform(-2, 10), cy = uniform(-2, 8);
    const double radius = std::hypot(p.x - cx, p.y - cy) + uniform(0, 0.5);
    interval x = around(p.x, 2), y = around(p.y, 2);
    SCOPED_TRACE(testing::Message() << "trial " << t);
    contract_in_disk(x, y, cx, cy, radius);
    EXPECT_TRUE(holds(x, p.x)) << x;
    EXPECT_TRUE(holds(y, p.y)) << y;
  }
}

TEST_F(Soundness, TheHeadingAndAreaConstraintsKeepTheTrueHeading) {
  for (int t = 0; t < trials; ++t) {
    const pose p = random_pose();
    observer_settings s;
    // A window longer than the test keeps the step to its two constraints.
    s.window_size = 1000;
    s.heading_offset = uniform(-1, 1);
    s.heading_error = uniform(0.01, 0.2);
    s.range_error = 0.1;
    s.area_x = 4, s.area_y = 3, s.area_radius = 5.2;
    observer o(s, map_);
    o.state[1] = around(p.x, 3);
    o.state[2] = around(p.y, 3);
    // Wide boxes span several turns; the constraint must keep the truth in any of them.
    o.state[3] = t % 2 ? around(p.heading, 8) : interval(-3.3, 3.3);
    const double reading = p.heading + s.heading_offset + uniform(-1, 1) * s.heading_error;
    SCOPED_TRACE(testing::Message() << "trial " << t << ": heading " << p.heading << " reading "
                                    << reading << " offset " << s.heading_offset);
    o.static_step(1, 0, reading, 0.1);
    EXPECT_TRUE(holds(o.state[3], p.heading)) << o.state[3];
    EXPECT_TRUE(holds(o.state[1], p.x)) << o.state[1];
    EXPECT_TRUE(holds(o.state[2], p.y)) << o.state[2];
  }
}

TEST_F(Soundness, TheStateContractorKeepsTheNewestPoseOfAnExactWindow) {
  int narrowed = 0;
  for (int t = 0; t < trials; ++t) {
    const int n = 1 + t % 8;
    observer_settings s;
    s.window_size = n;
    s.outlier_count = static_cast<int>(uniform(0, n));
    observer o(s, map_);
    const double range_error = uniform(0.02, 0.2);
    // A trajectory that stays clear of the walls and pillars.
    std::vector<pose> path;
    std::vector<double> dt, turn_rate, speed;
    while (static_cast<int>(path.size()) < n) {
      path = {random_pose()};
      dt.clear(), turn_rate.clear(), speed.clear();
      for (int k = 0; k + 1 < n; ++k) {
        dt.push_back(uniform(0.05, 0.3));
        turn_rate.push_back(uniform(-0.5, 0.5));
        speed.push_back(uniform(-0.2, 1.2));
        const pose& q = path.back();
        const pose next{q.x + dt.back() * speed.back() * std::cos(q.heading),
                        q.y + dt.back() * speed.back() * std::sin(q.heading),
                        q.heading + dt.back() * turn_rate.back()};
        if (!inside_room(map_, next.x, next.y)) break;
        path.push_back(next);
      }
    }
    for (int k = 0; k < n; ++k) {
      const double beam = uniform(-PI, PI);
      const double r = cast_ray(map_, path[k].x, path[k].y, path[k].heading + beam);
      o.window_dt.push_back(k + 1 < n ? dt[k] : 0.1);
      o.window_turn_rate.push_back(k + 1 < n ? turn_rate[k] : 0);
      o.window_speed.push_back(k + 1 < n ? speed[k] : 0);
      o.window_beam.push_back(beam);
      o.window_range.push_back(interval(r - range_error, r + range_error));
    }
    const pose& now = path.back();
    box X(3);
    X[1] = around(now.x, 1);
    X[2] = around(now.y, 1);
    X[3] = around(now.heading, 0.3);
    const box before = X;
    SCOPED_TRACE(testing::Message()
                 << "trial " << t << ": window " << n << ", outliers " << s.outlier_count
                 << ", pose " << now.x << " " << now.y << " " << now.heading);
    o.contract(X);
    EXPECT_TRUE(holds(X[1], now.x)) << X[1];
    EXPECT_TRUE(holds(X[2], now.y)) << X[2];
    EXPECT_TRUE(holds(X[3], now.heading)) << X[3];
    if (!(X == before)) ++narrowed;
  }
  // The readings carry information: most boxes shrink.
  EXPECT_GT(narrowed, trials / 2);
}
}  // namespace

namespace {
// The paving's promise, whatever the points it splits its boxes at: the box of a step holds
// every pose that the readings and the model allow. A vehicle held still in the room reads
// a window of ranges (one of them wrong) and headings; poses drawn round the truth that
// agree with the heading readings, the area and all but outlier_count of the ranges (each
// with a margin of 1e-9, far beyond any rounding) must all lie in the box the static
// localisation gives, rounded outward or to nearest.
TEST_F(Soundness, ThePavedBoxHoldsEveryPoseTheReadingsAllowInBothRoundings) {
  constexpr double margin = 1e-9;
  int allowed_poses = 0, narrow = 0;
  for (int t = 0; t < 24; ++t) {
    observer_settings s = room_settings(6, 1);
    s.static_bisections = 40;
    s.x_noise = s.y_noise = s.heading_noise = 0;
    const pose truth = random_pose();
    std::vector<double> ranges, beams, headings;
    for (int k = 0; k < s.window_size; ++k) {
      beams.push_back(uniform(-PI, PI));
      const double r = cast_ray(map_, truth.x, truth.y, truth.heading + beams.back());
      ranges.push_back(k == 2 ? uniform(0, 9) : r + uniform(-0.8, 0.8) * s.range_error);
      headings.push_back(truth.heading + s.heading_offset + uniform(-0.8, 0.8) * s.heading_error);
    }
    // Whether the readings and the model (a vehicle held still) allow pose p.
    const auto allowed = [&](const pose& p) {
      if (p.x < s.x_min + margin || p.x > s.x_max - margin || p.y < s.y_min + margin ||
          p.y > s.y_max - margin ||
          std::hypot(p.x - s.area_x, p.y - s.area_y) > s.area_radius - margin)
        return false;
      int agreeing = 0;
      for (int k = 0; k < s.window_size; ++k) {
        const double off = std::remainder(headings[k] - s.heading_offset - p.heading, 2 * PI);
        if (std::fabs(off) > s.heading_error - margin) return false;
        const double r = cast_ray(map_, p.x, p.y, p.heading + beams[k]);
        agreeing += std::fabs(ranges[k] - r) <= s.range_error - margin;
      }
      return agreeing >= s.window_size - s.outlier_count;
    };
    std::vector<pose> poses;
    for (int i = 0; i < 20000; ++i) {
      const pose p{truth.x + uniform(-0.15, 0.15), truth.y + uniform(-0.15, 0.15),
                   truth.heading + uniform(-0.06, 0.06)};
      if (allowed(p)) poses.push_back(p);
    }
    ASSERT_TRUE(allowed(truth));
    allowed_poses += static_cast<int>(poses.size());
    for (const bool outward : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << "trial " << t << (outward ? ", outward" : ", nearest") << ", truth "
                   << truth.x << " " << truth.y << " " << truth.heading);
      observer o = ready_observer(s, map_);
      o.guaranteed = outward;
      for (int k = 0; k < s.window_size; ++k) o.static_step(ranges[k], beams[k], headings[k], 0.1);
      const box& X = o.last_step.localised;
      ASSERT_FALSE(X.is_empty());
      // The readings narrow the box to well within the initial one.
      narrow += X[1].sup - X[1].inf < 1 && X[2].sup - X[2].inf < 1;
      for (const pose& p : poses) {
        // The heading up to whole turns: the box may hold it a turn away.
        const double turn = std::round((Center(X[3]) - p.heading) / (2 * PI)) * 2 * PI;
        ASSERT_TRUE(X[1].inf <= p.x && p.x <= X[1].sup && X[2].inf <= p.y && p.y <= X[2].sup &&
                    X[3].inf <= p.heading + turn && p.heading + turn <= X[3].sup)
            << "pose " << p.x << " " << p.y << " " << p.heading << " outside " << X[1] << " "
            << X[2] << " " << X[3];
      }
    }
  }
  // Enough poses, and boxes narrow enough, for the test to mean something: a quarter of the
  // 48 boxes at least (over 400 seeds, 18 to 46 of them were narrow, 34 in the middle).
  EXPECT_GT(allowed_poses, 5000);
  EXPECT_GE(narrow, 12);
}
}  // namespace
