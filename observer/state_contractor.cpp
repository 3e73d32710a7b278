#include <vector>

#include "interval/contractors.h"
#include "interval/functions.h"
#include "observer/estimator.h"
#include "observer/map_contractors.h"
#include "observer/motion_model.h"
#include "observer/observer.h"
#include "sets/relaxed_intersection.h"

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
  // The motion of each sample, with outward rounding, and its drift in the sound window.
  std::vector<motion> motions;
  std::vector<drift> drifts;
  // The latest heading each forward step was taken from, and what the step took from it; the
  // sweeps of one call mostly reach a step with the same heading and other positions.
  std::vector<char> heading_known;
  std::vector<interval> step_heading;
  std::vector<heading_step> heading_steps;
};
thread_local contract_storage storage;

// The contraction of a pose box at the time of the newest sample over the window. With
// drifting, every step of the window, back and forth, adds the drift bounds, so that the
// truth stays in every box whenever the readings and the drift respect their bounds;
// without, the steps follow the motion model alone.
template <bool drifting>
void contract_over_window(const observer& obs, box& X) {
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
  if constexpr (drifting) {
    w.drifts.resize(static_cast<std::size_t>(N - 1));
    for (int k = 0; k < N - 1; ++k)
      w.drifts[k] = drift_over(dt[k], settings.x_noise, settings.y_noise, settings.heading_noise);
  }
  const auto step_back = [&](int k, const box& later, box& earlier) {
    if constexpr (drifting) {
      backward_step(later[1], later[2], later[3], motion_at(k), w.drifts[k], earlier[1], earlier[2],
                    earlier[3]);
    } else {
      backward_step(later[1], later[2], later[3], motion_at(k), earlier[1], earlier[2], earlier[3]);
    }
  };
  // Rounded to nearest the plain window's sweeps mostly reach a step with headings an ulp
  // apart, and its step is cheap: there, remembering costs more than it saves.
  constexpr bool remember_headings = outward || drifting;
  w.heading_known.assign(static_cast<std::size_t>(N - 1), 0);
  w.step_heading.resize(static_cast<std::size_t>(N - 1));
  w.heading_steps.resize(static_cast<std::size_t>(N - 1));
  const auto step_on = [&](int k, const pose& p, interval& x2, interval& y2, interval& theta2) {
    if constexpr (!remember_headings) {
      forward_step(p.x, p.y, p.theta, motion_at(k), x2, y2, theta2);
      return;
    }
    heading_step& h = w.heading_steps[k];
    if (!w.heading_known[k] || !same_bits(w.step_heading[k], p.theta)) {
      w.heading_known[k] = 1;
      w.step_heading[k] = p.theta;
      if constexpr (drifting) {
        h = heading_forward(p.theta, motion_at(k), w.drifts[k]);
      } else {
        h = heading_forward(p.theta, motion_at(k));
      }
    }
    if constexpr (drifting) {
      forward_step(p.x, p.y, h, w.drifts[k], x2, y2, theta2);
    } else {
      forward_step(p.x, p.y, h, x2, y2, theta2);
    }
  };

  // The candidate carried back to the time of every window sample.
  std::vector<box>& B = w.carried_back;
  // Every entry is written below, so only the count needs setting.
  B.resize(static_cast<std::size_t>(N), box(3));
  B[N - 1] = X;
  for (int k = N - 2; k >= 0; --k) step_back(k, B[k + 1], B[k]);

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
      step_on(n, p, x2, y2, theta2);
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
}  // namespace
TAVORIN_ROUNDING_END

template <>
void estimator<rounding_mode>::contract(const observer& obs, box& X) {
  if (obs.sound_window) {
    contract_over_window<true>(obs, X);
  } else {
    contract_over_window<false>(obs, X);
  }
}
