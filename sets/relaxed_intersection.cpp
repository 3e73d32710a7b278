#include "sets/relaxed_intersection.h"

#include <algorithm>

void RelaxedIntersection(interval& target, int q, const std::vector<interval>& inputs) {
  if (target.isempty) return;
  const double lo = target.inf, hi = target.sup;
  std::vector<borne> bounds;
  bounds.reserve(2 * inputs.size());
  for (const interval& x : inputs) {
    bounds.push_back({x.inf, +1});
    bounds.push_back({x.sup, -1});
  }
  // Equal values keep their input order, so an interval opens before it closes.
  std::stable_sort(bounds.begin(), bounds.end(),
                   [](const borne& a, const borne& b) { return a.value < b.value; });

  const borne* start = nullptr;
  const borne* end = nullptr;
  int count = 0;
  for (const borne& b : bounds) {
    count += b.side;
    const bool inside = lo <= b.value && b.value <= hi;
    if (!inside) continue;
    if (b.side == +1 && count >= q && start == nullptr) start = &b;
    if (b.side == -1 && count >= q - 1) end = &b;
  }
  if (end == nullptr) {
    target = interval();
  } else {
    // A stretch that opens below the target has no start inside it; it starts at lo.
    target = interval(start != nullptr ? start->value : lo, end->value);
  }
}

void RelaxedIntersection(box& target, int q, const std::vector<box>& inputs) {
  std::vector<interval> column(inputs.size());
  for (int i = 1; i <= target.dim(); ++i) {
    for (std::size_t k = 0; k < inputs.size(); ++k) column[k] = inputs[k][i];
    RelaxedIntersection(target[i], q, column);
  }
}
