#include "sets/relaxed_intersection.h"

#include <algorithm>

namespace {
// The bounds of every input, kept per thread so that the calls after the first allocate
// nothing.
thread_local std::vector<borne> bounds;
thread_local std::vector<interval> column;

// A stable insertion sort on the values: the inputs are few, and the bounds of boxes
// carried from one state often come nearly in order.
void sort_bounds(std::vector<borne>& v) {
  for (std::size_t i = 1; i < v.size(); ++i) {
    const borne moving = v[i];
    std::size_t j = i;
    for (; j > 0 && moving.value < v[j - 1].value; --j) v[j] = v[j - 1];
    v[j] = moving;
  }
}
}  // namespace

void RelaxedIntersection(interval& target, int q, const std::vector<interval>& inputs) {
  if (target.isempty) return;
  const double lo = target.inf, hi = target.sup;
  bounds.clear();
  for (const interval& x : inputs) {
    bounds.push_back({x.inf, +1});
    bounds.push_back({x.sup, -1});
  }
  // Equal values keep their input order, so an interval opens before it closes.
  sort_bounds(bounds);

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
  column.resize(inputs.size());
  for (int i = 1; i <= target.dim(); ++i) {
    for (std::size_t k = 0; k < inputs.size(); ++k) column[k] = inputs[k][i];
    RelaxedIntersection(target[i], q, column);
  }
}
