#include <vector>

#include "interval/contractors.h"
#include "interval/functions.h"
#include "observer/estimator.h"
#include "observer/map_contractors.h"
#include "observer/observer.h"
#include "sets/relaxed_intersection.h"

TAVORIN_ROUNDING_BEGIN
namespace {
// With outward rounding the products of dt with the speed and the turn rate are enclosures.
TAVORIN_INLINE interval product(double a, double b) {
  if constexpr (outward) return interval(mul_down(a, b), mul_up(a, b));
  return interval(a * b);
}

// dt times the speed: rounded to nearest the double, outward an enclosure.
TAVORIN_INLINE auto distance_run(double dt, double speed) {
  if constexpr (outward) {
    return product(dt, speed);
  } else {
    return dt * speed;
  }
}

// What a sample's motion adds over its dt: the distance run and the angle turned, dt times
// the turn rate. With outward rounding both are enclosures, which the contraction takes once
// per call rather than in every step that crosses the sample.
struct motion {
  decltype(distance_run(0, 0)) distance;
  interval turn;
};

TAVORIN_INLINE motion motion_over(double turn_rate, double speed, double dt) {
  return {distance_run(dt, speed), product(dt, turn_rate)};
}

// The motion model's steps, inlined into the contraction's loops.
TAVORIN_INLINE void forward_step(const interval& x, const interval& y, const interval& theta,
                                 const motion& m, interval& x2, interval& y2, interval& theta2) {
  interval sine, cosine;
  SinCos(theta, sine, cosine);
  x2 = x + m.distance * cosine;
  y2 = y + m.distance * sine;
  theta2 = theta + m.turn;
}

TAVORIN_INLINE void backward_step(const interval& x2, const interval& y2, const interval& theta2,
                                  const motion& m, interval& x, interval& y, interval& theta) {
  theta = theta2 - m.turn;
  interval sine, cosine;
  SinCos(theta, sine, cosine);
  x = x2 - m.distance * cosine;
  y = y2 - m.distance * sine;
}
}  // namespace
TAVORIN_ROUNDING_END

template <>
void estimator<rounding_mode>::predict_forward(const interval& x, const interval& y,
                                               const interval& theta, double turn_rate,
                                               double speed, double dt, interval& x2, interval& y2,
                                               interval& theta2) {
  forward_step(x, y, theta, motion_over(turn_rate, speed, dt), x2, y2, theta2);
}

template <>
void estimator<rounding_mode>::predict_backward(const interval& x2, const interval& y2,
                                                const interval& theta2, double turn_rate,
                                                double speed, double dt, interval& x, interval& y,
                                                interval& theta) {
  backward_step(x2, y2, theta2, motion_over(turn_rate, speed, dt), x, y, theta);
}

TAVORIN_ROUNDING_BEGIN
namespace {
struct pose {
  interval x, y, theta;
};

bool same_bits(const pose& a, const pose& b) {
  return same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.theta, b.theta);
}

// What one call works in, kept per thread so that the calls after the first allocate
// nothing.
struct contract_storage {
  std::vector<box> carried_back;
  std::vector<box> narrowed;
  // The pose each forward step of the latest sweep that took it started from, and that
  // sweep; -1 before any sweep has taken it.
  std::vector<pose> step_start;
  std::vector<int> step_sweep;
  // The motion of each sample, with outward rounding.
  std::vector<motion> motions;
};
thread_local contract_storage storage;
}  // namespace
TAVORIN_ROUNDING_END

template <>
void estimator<rounding_mode>::contract(const observer& obs, box& X) {
  if (X.is_empty()) return;
  const observer_settings& settings = obs.settings;
  const std::vector<double>& window_turn_rate = obs.window_turn_rate;
  const std::vector<double>& window_speed = obs.window_speed;
  const std::vector<double>& window_dt = obs.window_dt;
  const std::vector<interval>& window_range = obs.window_range;
  const std::vector<double>& window_beam = obs.window_beam;
  const int N = settings.window_size;
  const observer_map& m = obs.map;
  contract_storage& w = storage;

  const double* turn_rate = window_turn_rate.data();
  const double* speed = window_speed.data();
  const double* dt = window_dt.data();
  // With outward rounding the motion's four stepped products are taken here, once for all the
  // steps below; rounded to nearest its two plain ones stay in the steps.
  if constexpr (outward) {
    w.motions.resize(static_cast<std::size_t>(N - 1));
    for (int k = 0; k < N - 1; ++k) w.motions[k] = motion_over(turn_rate[k], speed[k], dt[k]);
  }
  const auto motion_at = [&](int k) {
    if constexpr (outward) {
      return w.motions[k];
    } else {
      return motion_over(turn_rate[k], speed[k], dt[k]);
    }
  };

  // The candidate carried back to the time of every window sample.
  std::vector<box>& B = w.carried_back;
  // Every entry is written below, so only the count needs setting.
  B.resize(static_cast<std::size_t>(N), box(3));
  B[N - 1] = X;
  for (int k = N - 2; k >= 0; --k) {
    backward_step(B[k + 1][1], B[k + 1][2], B[k + 1][3], motion_at(k), B[k][1], B[k][2], B[k][3]);
  }

  // Each reading narrows its own carried-back box, which is then carried forward again;
  // the readings do not feed each other within one call. A sweep that reaches a step from
  // the very pose an earlier sweep started that step from goes on as that one did, so it
  // takes the earlier sweep's end.
  std::vector<box>& R = w.narrowed;
  R.resize(static_cast<std::size_t>(N), X);
  w.step_start.resize(static_cast<std::size_t>(N));
  w.step_sweep.assign(static_cast<std::size_t>(N), -1);
  for (int i = 0; i < N; ++i) {
    pose p{B[i][1], B[i][2], B[i][3]};
    interval d = window_range[i];
    const double beam = window_beam[i];
    interval phi = interval(beam) + p.theta;
    contract_range(d, p.x, p.y, phi, m);
    Cadd(phi, beam, p.theta, -1);
    int same_as = -1;
    for (int n = i; n <= N - 2; ++n) {
      const int earlier = w.step_sweep[n];
      if (earlier >= 0 && same_bits(w.step_start[n], p)) {
        same_as = earlier;
        break;
      }
      w.step_start[n] = p;
      w.step_sweep[n] = i;
      interval x2, y2, theta2;
      forward_step(p.x, p.y, p.theta, motion_at(n), x2, y2, theta2);
      p.x = Inter(x2, B[n + 1][1]);
      p.y = Inter(y2, B[n + 1][2]);
      p.theta = Inter(theta2, B[n + 1][3]);
    }
    if (same_as >= 0) {
      R[i] = R[same_as];
    } else {
      R[i][1] = p.x;
      R[i][2] = p.y;
      R[i][3] = p.theta;
    }
  }
  RelaxedIntersection(X, N - settings.outlier_count, R);
}
