#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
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

// What a step took from the heading it was taken from, for a sweep that takes the same step
// from the same heading again.
struct remembered_heading {
  bool known = false;
  interval from;
  heading_step step;

  bool holds(const interval& theta) const { return known && same_bits(from, theta); }

  template <class Step>
  const heading_step& for_heading(const interval& theta, Step take) {
    if (!holds(theta)) {
      known = true;
      from = theta;
      step = take(theta);
    }
    return step;
  }
};

// Rounded outward, where a step costs more, many: the sweeps of a call and the pieces of a
// paving come back to a heading after others in between. Each heading has one slot, found by
// the bits of its bounds, and replaces what held it; forget() drops them all at once, for a
// new window, without clearing the slots.
struct remembered_headings {
  static constexpr int slots_log2 = 6;
  struct slot {
    std::uint64_t generation = 0;
    interval from;
    heading_step step;
  };
  std::uint64_t generation = 1;
  slot kept[1 << slots_log2];

  void forget() { ++generation; }

  template <class Step>
  const heading_step& for_heading(const interval& theta, Step take) {
    const std::uint64_t mixed = (std::bit_cast<std::uint64_t>(theta.inf) * 0x9E3779B97F4A7C15ull) ^
                                (std::bit_cast<std::uint64_t>(theta.sup) * 0xC2B2AE3D27D4EB4Full);
    slot& e = kept[mixed >> (64 - slots_log2)];
    if (e.generation != generation || !same_bits(e.from, theta)) {
      e.generation = generation;
      e.from = theta;
      e.step = take(theta);
    }
    return e.step;
  }
};
using heading_memory = std::conditional_t<outward, remembered_headings, remembered_heading>;

// What one call works in, kept per thread so that the calls after the first allocate
// nothing.
struct contract_storage {
  std::vector<box> carried_back;
  std::vector<box> narrowed;
  // The pose each forward step of the latest sweep that took it started from, and that
  // sweep; -1 before any sweep has taken it.
  std::vector<pose> step_start;
  std::vector<int> step_sweep;

  // The samples' motions (dt, turn rates and speeds) and drift bounds that what follows was
  // made from: the same window contracts every piece of a paving, every round. While they
  // stay, so do the motion of each sample with outward rounding, its drift in the sound
  // window, and what each step back and forth took from the latest heading it was taken
  // from: the pieces of a paving mostly share their headings, the sweeps of one call too.
  std::vector<double> window_dt, window_turn_rate, window_speed;
  double noises[3] = {0, 0, 0};
  bool drifting = false;
  std::vector<motion> motions;
  std::vector<drift> drifts;
  std::vector<heading_memory> steps_on, steps_back;
};
thread_local contract_storage storage;

bool same_values(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The memories of a new window's steps, none holding a heading.
template <class Memory>
void renew(std::vector<Memory>& memories, std::size_t steps) {
  if constexpr (outward) {
    memories.resize(steps);
    for (Memory& h : memories) h.forget();
  } else {
    memories.assign(steps, Memory{});
  }
}

// Keeps what the storage remembers of the window if its motions and drift bounds are still
// those of obs, else makes it afresh.
void take_window(const observer& obs, bool drifting, contract_storage& w) {
  const observer_settings& s = obs.settings;
  const double noises[3] = {s.x_noise, s.y_noise, s.heading_noise};
  if (w.drifting == drifting && std::memcmp(w.noises, noises, sizeof noises) == 0 &&
      same_values(w.window_dt, obs.window_dt) &&
      same_values(w.window_turn_rate, obs.window_turn_rate) &&
      same_values(w.window_speed, obs.window_speed))
    return;
  w.drifting = drifting;
  std::memcpy(w.noises, noises, sizeof noises);
  w.window_dt = obs.window_dt;
  w.window_turn_rate = obs.window_turn_rate;
  w.window_speed = obs.window_speed;
  const std::size_t steps = obs.window_dt.empty() ? 0 : obs.window_dt.size() - 1;
  w.motions.resize(steps);
  w.drifts.resize(steps);
  for (std::size_t k = 0; k < steps; ++k) {
    if constexpr (outward)
      w.motions[k] = motion_over(obs.window_turn_rate[k], obs.window_speed[k], obs.window_dt[k]);
    if (drifting) w.drifts[k] = drift_over(obs.window_dt[k], s.x_noise, s.y_noise, s.heading_noise);
  }
  renew(w.steps_on, steps);
  renew(w.steps_back, steps);
}

// Each window reading's narrowing of a pose box X at the time of the newest sample, into
// storage.narrowed: X carried back to the reading's sample, narrowed by the reading, and
// carried forward again. With drifting, every step of the window, back and forth, adds the
// drift bounds, so that the truth stays in every box whenever the readings and the drift
// respect their bounds; without, the steps follow the motion model alone. X is not empty.
// Inlined into the contraction, as it was when it made one function with it, whatever the
// optimiser makes of its second caller.
template <bool drifting>
TAVORIN_INLINE void narrow_by_each_reading(const observer& obs, const box& X) {
  const observer_settings& settings = obs.settings;
  const std::vector<interval>& window_range = obs.window_range;
  const std::vector<double>& window_beam = obs.window_beam;
  const int N = settings.window_size;
  const observer_map& m = obs.map;
  contract_storage& w = storage;
  take_window(obs, drifting, w);

  const double* turn_rate = obs.window_turn_rate.data();
  const double* speed = obs.window_speed.data();
  const double* dt = obs.window_dt.data();
  // With outward rounding the motion's four stepped products are taken once for the window;
  // rounded to nearest its two plain ones stay in the steps.
  const auto motion_at = [&](int k) {
    if constexpr (outward) {
      return w.motions[k];
    } else {
      return motion_over(turn_rate[k], speed[k], dt[k]);
    }
  };
  const auto step_back = [&](int k, const box& later, box& earlier) {
    const heading_step& h = w.steps_back[k].for_heading(later[3], [&](const interval& theta2) {
      if constexpr (drifting) {
        return heading_backward(theta2, motion_at(k), w.drifts[k]);
      } else {
        return heading_backward(theta2, motion_at(k));
      }
    });
    if constexpr (drifting) {
      backward_step(later[1], later[2], h, w.drifts[k], earlier[1], earlier[2], earlier[3]);
    } else {
      backward_step(later[1], later[2], h, earlier[1], earlier[2], earlier[3]);
    }
  };
  // Rounded to nearest the plain window's sweeps mostly reach a step forward with headings an
  // ulp apart, and its step is cheap: there, remembering costs more than it saves.
  constexpr bool remember_headings = outward || drifting;
  const auto step_on = [&](int k, const pose& p, interval& x2, interval& y2, interval& theta2) {
    if constexpr (!remember_headings) {
      forward_step(p.x, p.y, p.theta, motion_at(k), x2, y2, theta2);
      return;
    }
    const heading_step& h = w.steps_on[k].for_heading(p.theta, [&](const interval& theta) {
      if constexpr (drifting) {
        return heading_forward(theta, motion_at(k), w.drifts[k]);
      } else {
        return heading_forward(theta, motion_at(k));
      }
    });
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
}

// The contraction of a pose box over the window: what enough of the readings' narrowings
// allow.
template <bool drifting>
void contract_over_window(const observer& obs, box& X) {
  if (X.is_empty()) return;
  narrow_by_each_reading<drifting>(obs, X);
  RelaxedIntersection(X, obs.settings.window_size - obs.settings.outlier_count, storage.narrowed);
}

template <bool drifting>
void outliers_over_window(const observer& obs, const box& X, std::vector<int>& outliers) {
  outliers.clear();
  if (X.is_empty()) return;
  narrow_by_each_reading<drifting>(obs, X);
  const std::vector<box>& R = storage.narrowed;
  box result = X;
  RelaxedIntersection(result, obs.settings.window_size - obs.settings.outlier_count, R);
  if (result.is_empty()) return;
  for (int i = 0; i < static_cast<int>(R.size()); ++i) {
    for (int c = 1; c <= 3; ++c) {
      if (Inter(R[i][c], result[c]).isempty) {
        outliers.push_back(i);
        break;
      }
    }
  }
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

template <>
void estimator<rounding_mode>::window_outliers(const observer& obs, const box& X,
                                               std::vector<int>& outliers) {
  if (obs.sound_window) {
    outliers_over_window<true>(obs, X, outliers);
  } else {
    outliers_over_window<false>(obs, X, outliers);
  }
}
