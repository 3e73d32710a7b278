#include "sets/relaxed_intersection.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace {
// One end of an input, with its place in the order of the ends as given: input k's lower
// bound comes at 2k, its upper bound at 2k + 1.
struct end_at {
  double value;
  int place;
};

// Up to this many inputs the ends are kept on the stack; more, in storage kept per thread so
// that the calls after the first allocate nothing.
constexpr std::size_t relaxed_on_stack = 64;
thread_local std::vector<borne> bounds;
thread_local std::vector<end_at> many_ends;
// The most ends counted from either side of the walk that are picked out without a sort.
constexpr std::size_t relaxed_kept_at_most = 8;

// Stable insertion sorts on the values: the inputs are few, and the bounds of boxes carried
// from one state often come nearly in order.
template <class T>
void sort_by_value(T* v, std::size_t n) {
  for (std::size_t i = 1; i < n; ++i) {
    const T moving = v[i];
    std::size_t j = i;
    for (; j > 0 && moving.value < v[j - 1].value; --j) v[j] = v[j - 1];
    v[j] = moving;
  }
}

// The definition: every end sorted by value, equal values in the order given (so that an
// input opens before it closes), then a walk that counts the inputs covering each end. The
// stretch starts at the first end inside the target that opens an input and leaves q of them
// open, and ends at the last end inside it that closes one and leaves q - 1 open.
template <class Inputs>
void relaxed_by_every_end(interval& target, int q, const Inputs& inputs) {
  const double lo = target.inf, hi = target.sup;
  bounds.clear();
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    bounds.push_back({inputs.inf(k), +1});
    bounds.push_back({inputs.sup(k), -1});
  }
  sort_by_value(bounds.data(), bounds.size());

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

// Whether end a comes before end b in the walk: by value, equal values in the order given.
TAVORIN_INLINE bool before(const end_at& a, const end_at& b) {
  return a.value < b.value || (a.value == b.value && a.place < b.place);
}

// The value of the end kept places into the walk over v (from_first), or kept places from its
// end, for the ends of v given in their order (their places ascending): only the kept first,
// or last, are held on the way. As each end comes after those held, it is ahead of one held
// in the walk when its value is lower, and behind when it is not higher.
template <bool from_first>
double nth_in_walk(const end_at* v, std::size_t n, std::size_t kept) {
  const auto ahead = [](double a, double b) {
    if constexpr (from_first) return a < b;
    return a >= b;
  };
  double best[relaxed_kept_at_most];
  std::size_t held = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const double e = v[k].value;
    if (held == kept && !ahead(e, best[held - 1])) continue;
    std::size_t j = held < kept ? held++ : held - 1;
    for (; j > 0 && ahead(e, best[j - 1]); --j) best[j] = best[j - 1];
    best[j] = e;
  }
  return best[kept - 1];
}

// The end at index t of the walk over v, t < n, the ends of v in their order. Only the t + 1
// first or the n - t last are kept on the way, whichever are fewer; the walk mostly asks for
// one close to either side.
double value_in_walk(end_at* v, std::size_t n, std::size_t t) {
  if (t + 1 <= n - t && t + 1 <= relaxed_kept_at_most) return nth_in_walk<true>(v, n, t + 1);
  if (n - t <= relaxed_kept_at_most) return nth_in_walk<false>(v, n, n - t);
  sort_by_value(v, n);
  return v[t].value;
}

// The same walk over the ends inside the target alone, which is all the stretch can start
// or end at: those below it only set the count the walk starts from, those above come after
// it. False, with the target as it was, when an end is NaN, which sorts in no order of values.
//
// Most often every lower end inside lies below every upper end inside (the inputs share a
// point): the walk then opens all, the count rising by one at each, before it closes any,
// the count falling by one at each, so the stretch starts at the lower end that brings the
// count to q and ends at the last upper end that leaves q - 1 open, found without sorting.
// Otherwise the lower and the upper ends are sorted apart and merged, equal values in the
// order given, which visits them in the order of the definition.
template <class Inputs>
bool relaxed_by_inside_ends(interval& target, int q, const Inputs& inputs) {
  const double lo = target.inf, hi = target.sup;
  const std::size_t n = inputs.size();
  end_at on_stack[2 * relaxed_on_stack];
  end_at* opening = on_stack;
  end_at* closing = on_stack + relaxed_on_stack;
  if (n > relaxed_on_stack) {
    many_ends.resize(2 * n);
    opening = many_ends.data();
    closing = opening + n;
  }
  std::size_t opened = 0, closed = 0;
  int count = 0;
  double highest_opening = -std::numeric_limits<double>::infinity();
  double lowest_closing = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < n; ++k) {
    const double a = inputs.inf(k), b = inputs.sup(k);
    const int place = 2 * static_cast<int>(k);
    if (a < lo) {
      ++count;
    } else if (a <= hi) {
      opening[opened++] = {a, place};
      highest_opening = std::max(highest_opening, a);
    } else if (!(a > hi)) {
      return false;
    }
    if (b < lo) {
      --count;
    } else if (b <= hi) {
      closing[closed++] = {b, place + 1};
      lowest_closing = std::min(lowest_closing, b);
    } else if (!(b > hi)) {
      return false;
    }
  }

  if (highest_opening < lowest_closing) {
    // The count after the m-th opening is count + m, after the m-th closing count + opened - m.
    const int start = std::max(1, q - count);
    const int end = std::min(count + static_cast<int>(opened) - q + 1, static_cast<int>(closed));
    if (end < 1) {
      target = interval();
    } else {
      const double from = start <= static_cast<int>(opened)
                              ? value_in_walk(opening, opened, static_cast<std::size_t>(start - 1))
                              : lo;
      target = interval(from, value_in_walk(closing, closed, static_cast<std::size_t>(end - 1)));
    }
    return true;
  }

  sort_by_value(opening, opened);
  sort_by_value(closing, closed);
  const end_at* start = nullptr;
  const end_at* end = nullptr;
  std::size_t i = 0, j = 0;
  while (i < opened || j < closed) {
    if (j == closed || (i < opened && before(opening[i], closing[j]))) {
      if (++count >= q && start == nullptr) start = &opening[i];
      ++i;
    } else {
      if (--count >= q - 1) end = &closing[j];
      ++j;
    }
  }
  if (end == nullptr) {
    target = interval();
  } else {
    target = interval(start != nullptr ? start->value : lo, end->value);
  }
  return true;
}

template <class Inputs>
void relaxed(interval& target, int q, const Inputs& inputs) {
  if (target.isempty) return;
  if (!relaxed_by_inside_ends(target, q, inputs)) relaxed_by_every_end(target, q, inputs);
}

struct interval_inputs {
  const std::vector<interval>& v;
  std::size_t size() const { return v.size(); }
  double inf(std::size_t k) const { return v[k].inf; }
  double sup(std::size_t k) const { return v[k].sup; }
};

// Coordinate i of every box.
struct coordinate_inputs {
  const std::vector<box>& v;
  int i;
  std::size_t size() const { return v.size(); }
  double inf(std::size_t k) const { return v[k][i].inf; }
  double sup(std::size_t k) const { return v[k][i].sup; }
};
}  // namespace

void RelaxedIntersection(interval& target, int q, const std::vector<interval>& inputs) {
  relaxed(target, q, interval_inputs{inputs});
}

void RelaxedIntersection(box& target, int q, const std::vector<box>& inputs) {
  for (int i = 1; i <= target.dim(); ++i) relaxed(target[i], q, coordinate_inputs{inputs, i});
}
