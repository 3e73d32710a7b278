// Random reals, intervals and angles for the soundness checks, drawn from one generator seeded
// like every randomised test (support/random_seed.h). Reals come exactly 0, small, or of a
// magnitude 10^-e to 10^e for an e the test chooses; intervals are narrow or wide, straddle 0
// or have a bound exactly 0; angles reach 1e4 and span up to several periods. Every draw is a
// statement of its own, so a seed replays the same values whatever the compiler.
#pragma once

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "interval/interval.h"
#include "support/random_seed.h"

class random_intervals {
 public:
  random_intervals() : rng_(test_rng()) {}

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }

  // 10^u for u uniform in [-e, e].
  double magnitude(double e) { return std::pow(10.0, uniform(-e, e)); }
  double signed_magnitude(double e) { return pick(2) ? magnitude(e) : -magnitude(e); }

  // Exactly 0, a value in [-10, 10], or a magnitude of up to 10^e of either sign.
  double number(double e) {
    switch (pick(4)) {
      case 0:
        return 0;
      case 1:
        return uniform(-10, 10);
      default:
        return signed_magnitude(e);
    }
  }

  // Bounds of magnitude up to 10^e: one bound exactly 0, straddling 0, narrow (a relative
  // width of at most 1e-3), or two independent numbers.
  interval operand(double e) {
    switch (pick(4)) {
      case 0:
        return interval(0, magnitude(e));
      case 1: {
        const double w = std::fabs(number(e));
        const double below = w * uniform(0, 1);
        return interval(-below, w * uniform(0, 1));
      }
      case 2: {
        const double c = number(e);
        return interval(c, c + std::fabs(c) * uniform(0, 1e-3));
      }
      default: {
        const double a = number(e);
        return interval(a, number(e));
      }
    }
  }

  // A point of x, its bounds included.
  double point_in(const interval& x) {
    switch (pick(6)) {
      case 0:
        return x.inf;
      case 1:
        return x.sup;
      default:
        return std::fmin(std::fmax(x.inf + uniform(0, 1) * (x.sup - x.inf), x.inf), x.sup);
    }
  }

  // An angle near 0 or as far as 1e4 away.
  double angle() { return pick(2) ? uniform(-20, 20) : uniform(-1e4, 1e4); }

  // An interval of angles: a point, a hair, up to a radian, up to a period, or several.
  interval angles() {
    const double centre = angle();
    double width = 0;
    switch (pick(5)) {
      case 0:
        break;
      case 1:
        width = uniform(0, 1e-6);
        break;
      case 2:
        width = uniform(0, 1);
        break;
      case 3:
        width = uniform(0, 2 * std::numbers::pi);
        break;
      default:
        width = uniform(2 * std::numbers::pi, 30);
    }
    return interval(centre - width / 2, centre + width / 2);
  }

  // An interval holding v with at least pad on each side, and on each side its own extra
  // reach: none, up to a thousandth of v's size (at least 1), up to twice that size, up to 10
  // or in one draw of eight unbounded, or up to v's size.
  interval around(double v, double pad) { return spread_around(v, pad, 2 * size_of(v)); }
  // The same for an angle, reaching up to 30 instead of twice its size: several periods.
  interval angles_around(double v, double pad) { return spread_around(v, pad, 30); }

 private:
  static double size_of(double v) { return std::fmax(std::fabs(v), 1); }

  interval spread_around(double v, double pad, double wide) {
    const double below = reach(v, wide);
    const double above = reach(v, wide);
    return interval(v - below - pad, v + above + pad);
  }

  double reach(double v, double wide) {
    switch (pick(6)) {
      case 0:
        return 0;
      case 1:
        return uniform(0, 1e-3) * size_of(v);
      case 2:
        return uniform(0, wide);
      case 3:
        return pick(8) == 0 ? std::numeric_limits<double>::infinity() : uniform(0, 10);
      default:
        return uniform(0, 1) * size_of(v);
    }
  }

  std::mt19937_64 rng_;
};
