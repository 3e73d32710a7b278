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

// The steps of the model over one sample with the drift bounds, box to box.
struct carrier {
  const std::vector<localised_step>& steps;
  const observer_settings& s;

  drift drift_of(std::size_t k) const {
    return drift_over(steps[k].dt, s.x_noise, s.y_noise, s.heading_noise);
  }
  motion motion_of(std::size_t k) const {
    return motion_over(steps[k].turn_rate, steps[k].speed, steps[k].dt);
  }
  // A box at sample k carried on to sample k + 1, and one at k + 1 carried back to k.
  box on(std::size_t k, const box& b) const {
    box r(3);
    forward_step(b[1], b[2], b[3], motion_of(k), drift_of(k), r[1], r[2], r[3]);
    return r;
  }
  box back(std::size_t k, const box& b) const {
    box r(3);
    backward_step(b[1], b[2], b[3], motion_of(k), drift_of(k), r[1], r[2], r[3]);
    return r;
  }
};

// One pass over the boxes, backwards or forwards: each box intersected with its neighbour's
// carried over, within the segments.
void pass(std::vector<box>& boxes, const std::vector<std::size_t>& start, const carrier& c,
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

// The readings of a window of samples first to last (inclusive) contracting a box at the
// sample anchor among them, as the filter's window does at its newest sample: each reading
// narrows the box carried to its own sample, which is carried back to the anchor through
// the boxes on the way, and the relaxed intersection keeps what all but outlier_count of
// them allow.
struct anchored_window {
  const std::vector<localised_step>& steps;
  const carrier& carry;
  const observer_map& map;
  std::size_t first, anchor, last;
  int outliers;

  void contract(box& X) const {
    if (X.is_empty()) return;
    const std::size_t count = last - first + 1;
    // Kept from one call to the next, as the filter's window keeps its own.
    static thread_local std::vector<box> B, R;
    B.assign(count, box(3));
    B[anchor - first] = X;
    for (std::size_t j = anchor; j > first; --j) B[j - 1 - first] = carry.back(j - 1, B[j - first]);
    for (std::size_t j = anchor; j < last; ++j) B[j + 1 - first] = carry.on(j, B[j - first]);
    R.assign(count, X);
    for (std::size_t i = first; i <= last; ++i) {
      box p = B[i - first];
      interval d = steps[i].range;
      interval phi = interval(steps[i].beam) + p[3];
      contract_range(d, p[1], p[2], phi, map);
      Cadd(phi, steps[i].beam, p[3], -1);
      for (std::size_t j = i; j < anchor; ++j) p = intersection(carry.on(j, p), B[j + 1 - first]);
      for (std::size_t j = i; j > anchor; --j)
        p = intersection(carry.back(j - 1, p), B[j - 1 - first]);
      R[i - first] = p;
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
      const anchored_window window{steps, c, map, first, k, first + size - 1, s.outlier_count};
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
  pass(boxes, start, c, true);
  recontract(boxes, steps, start, c, s, map);
  pass(boxes, start, c, false);
  pass(boxes, start, c, true);
  return boxes;
}
