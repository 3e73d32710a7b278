#include "observer/smoothing.h"

#include <algorithm>

#include "interval/contractors.h"
#include "observer/map_contractors.h"
#include "observer/motion_model.h"
#include "sets/paving.h"
#include "sets/relaxed_intersection.h"

TAVORIN_ROUNDING_BEGIN
namespace {
// The first step of the segment of every step: the step itself after a restart, else that
// of the step before.
std::vector<std::size_t> segment_starts(const std::vector<localised_step>& steps) {
  std::vector<std::size_t> start(steps.size());
  for (std::size_t k = 0; k < steps.size(); ++k)
    start[k] = k == 0 || steps[k].reset ? k : start[k - 1];
  return start;
}

box intersection(const box& a, const box& b) {
  box r(3);
  for (int c = 1; c <= 3; ++c) r[c] = Inter(a[c], b[c]);
  return r;
}

struct pose {
  interval x, y, theta;
};

bool same_bits(const pose& a, const pose& b) {
  return same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.theta, b.theta);
}

pose meet(const pose& a, const pose& b) {
  return {Inter(a.x, b.x), Inter(a.y, b.y), Inter(a.theta, b.theta)};
}

// The steps of the model over one sample with the drift bounds, each sample's motion and
// drift taken once.
class carrier {
 public:
  carrier(const std::vector<localised_step>& steps, const observer_settings& s) {
    for (const localised_step& k : steps) {
      motions_.push_back(motion_over(k.turn_rate, k.speed, k.dt));
      drifts_.push_back(drift_over(k.dt, s.x_noise, s.y_noise, s.heading_noise));
    }
  }

  // A pose at sample k carried on to sample k + 1, and one at k + 1 carried back to k.
  pose on(std::size_t k, const pose& p) const {
    pose r;
    forward_step(p.x, p.y, p.theta, motions_[k], drifts_[k], r.x, r.y, r.theta);
    return r;
  }
  pose back(std::size_t k, const pose& p) const {
    pose r;
    backward_step(p.x, p.y, p.theta, motions_[k], drifts_[k], r.x, r.y, r.theta);
    return r;
  }
  box on(std::size_t k, const box& b) const { return box_of(on(k, pose_of(b))); }
  box back(std::size_t k, const box& b) const { return box_of(back(k, pose_of(b))); }

  static pose pose_of(const box& b) { return {b[1], b[2], b[3]}; }
  static box box_of(const pose& p) {
    box b(3);
    b[1] = p.x;
    b[2] = p.y;
    b[3] = p.theta;
    return b;
  }

 private:
  std::vector<motion> motions_;
  std::vector<drift> drifts_;
};

// One pass over the boxes, backwards or forwards: each box intersected with its neighbour's
// carried over, within the segments. Out of line, so that the benchmarks can count the passes
// apart from the re-contraction (bench/replay_bench.sh).
[[gnu::noinline]] void smoothing_pass(std::vector<box>& boxes,
                                      const std::vector<std::size_t>& start, const carrier& c,
                                      bool backwards) {
  const std::size_t n = boxes.size();
  for (std::size_t step = 1; step < n; ++step) {
    const std::size_t k = backwards ? n - 1 - step : step;
    const std::size_t from = backwards ? k + 1 : k - 1;
    if (start[k] != start[from] || boxes[from].is_empty() || boxes[k].is_empty()) continue;
    const box carried = backwards ? c.back(k, boxes[from]) : c.on(from, boxes[from]);
    const box narrowed = intersection(boxes[k], carried);
    if (!narrowed.is_empty()) boxes[k] = narrowed;
  }
}

// What one contraction by a window works in, kept per thread so that the calls after the
// first allocate nothing.
struct window_storage {
  std::vector<pose> carried;
  std::vector<box> narrowed;
  // The pose each step of the latest sweep that took it started from, and that sweep.
  std::vector<pose> step_start;
  std::vector<std::size_t> step_sweep;
};
thread_local window_storage storage;
constexpr std::size_t no_sweep = static_cast<std::size_t>(-1);

// The readings of a window of samples first to last (inclusive) contracting a box at the
// sample anchor among them, as the filter's window does at its newest sample: the box is
// carried step by step to every sample of the window, met on the way with the box smoothing
// already holds for that sample (known, which holds the truth as the carried box does); each
// reading narrows the box carried to its own sample, which is carried back to the anchor
// through the boxes on the way, and the relaxed intersection keeps what all but
// outlier_count of them allow. A sweep towards the anchor that reaches a step from the very
// pose an earlier sweep started that step from goes on as that one did, so it takes the
// earlier sweep's end.
struct anchored_window {
  const std::vector<localised_step>& steps;
  const std::vector<box>& known;
  const carrier& carry;
  const observer_map& map;
  std::size_t first, anchor, last;
  int outliers;

  // A carried pose met with the box smoothing holds for sample j; the empty box of a step
  // that restarted (the paving found no pose there) tells nothing and takes no part.
  pose met_with_known(const pose& p, std::size_t j) const {
    return known[j].is_empty() ? p : meet(p, carrier::pose_of(known[j]));
  }

  void contract(box& X) const {
    if (X.is_empty()) return;
    const std::size_t count = last - first + 1;
    window_storage& w = storage;
    std::vector<pose>& B = w.carried;
    B.resize(count);
    B[anchor - first] = carrier::pose_of(X);
    for (std::size_t j = anchor; j > first; --j)
      B[j - 1 - first] = met_with_known(carry.back(j - 1, B[j - first]), j - 1);
    for (std::size_t j = anchor; j < last; ++j)
      B[j + 1 - first] = met_with_known(carry.on(j, B[j - first]), j + 1);
    std::vector<box>& R = w.narrowed;
    R.assign(count, X);
    w.step_start.resize(count);
    w.step_sweep.assign(count, no_sweep);
    for (std::size_t i = first; i <= last; ++i) {
      pose p = B[i - first];
      interval d = steps[i].range;
      interval phi = interval(steps[i].beam) + p.theta;
      contract_range(d, p.x, p.y, phi, map);
      Cadd(phi, steps[i].beam, p.theta, -1);
      // Step j leads from sample j towards the anchor: on before it, back after it.
      std::size_t same_as = no_sweep;
      for (std::size_t j = i; j != anchor; j = j < anchor ? j + 1 : j - 1) {
        const std::size_t earlier = w.step_sweep[j - first];
        if (earlier != no_sweep && same_bits(w.step_start[j - first], p)) {
          same_as = earlier;
          break;
        }
        w.step_start[j - first] = p;
        w.step_sweep[j - first] = i;
        p = j < anchor ? meet(carry.on(j, p), B[j + 1 - first])
                       : meet(carry.back(j - 1, p), B[j - 1 - first]);
      }
      if (same_as != no_sweep) {
        R[i - first] = R[same_as - first];
      } else {
        R[i - first] = carrier::box_of(p);
      }
    }
    RelaxedIntersection(X, static_cast<int>(count) - outliers, R);
  }
};

// Each box contracted by three windows of readings of its segment in turn: the one that ends
// at its sample, the one centred on it, and the one that starts there (as far as the
// segment allows). Any window_size consecutive readings may serve, and the box after all
// three keeps what each keeps.
void recontract(std::vector<box>& boxes, const std::vector<localised_step>& steps,
                const std::vector<std::size_t>& start, const carrier& c, const observer_settings& s,
                const observer_map& map) {
  const std::size_t n = boxes.size();
  const std::size_t size = static_cast<std::size_t>(s.window_size);
  std::size_t end = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (k == 0 || start[k] != start[k - 1]) {
      end = k;
      while (end + 1 < n && start[end + 1] == start[k]) ++end;
    }
    if (boxes[k].is_empty() || end - start[k] + 1 < size) continue;
    const std::size_t before[] = {size - 1, size / 2, 0};
    std::size_t taken = n;
    box X = boxes[k];
    for (const std::size_t samples_before : before) {
      const std::size_t first =
          std::clamp(k - std::min(k, samples_before), start[k], end + 1 - size);
      if (first == taken) continue;
      taken = first;
      const std::size_t last = first + size - 1;
      const anchored_window window{steps, boxes, c, map, first, k, last, s.outlier_count};
      contract_to_fixpoint(window, X);
      if (X.is_empty()) break;
    }
    if (!X.is_empty()) boxes[k] = X;
  }
}
}  // namespace
TAVORIN_ROUNDING_END

template <>
std::vector<box> smoothed_boxes<rounding_mode>(const std::vector<localised_step>& steps,
                                               const observer_settings& s,
                                               const observer_map& map) {
  std::vector<box> boxes;
  for (const localised_step& step : steps) boxes.push_back(step.localised);
  const std::vector<std::size_t> start = segment_starts(steps);
  const carrier c{steps, s};
  smoothing_pass(boxes, start, c, true);
  recontract(boxes, steps, start, c, s, map);
  smoothing_pass(boxes, start, c, false);
  smoothing_pass(boxes, start, c, true);
  return boxes;
}
