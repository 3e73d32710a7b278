#include "sets/relaxed_intersection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/boxes.h"
#include "support/interval_checks.h"
#include "support/random_seed.h"

namespace {

const interval empty;

struct relaxed_case {
  const char* name;
  interval target;
  int q;
  std::vector<interval> inputs;
  interval expected;
};

TEST(RelaxedIntersection, KeepsTheHullOfWhatAtLeastQInputsCover) {
  const interval t(0, 10);
  const std::vector<interval> three = {interval(0, 4), interval(2, 6), interval(3, 9)};
  const relaxed_case cases[] = {
      {"no inputs, q = 1", t, 1, {}, empty},
      {"no inputs, q = 0", t, 0, {}, empty},
      {"empty target, q = 0", empty, 0, {interval(2, 5)}, empty},
      {"empty target keeps its stored bounds",
       raw_interval(1, 2, true),
       1,
       {interval(2, 5)},
       raw_interval(1, 2, true)},
      {"one input, q = 1", t, 1, {interval(2, 5)}, interval(2, 5)},
      // q <= 0 gives the hull of the input bounds inside the target, not the target.
      {"one input, q = 0", t, 0, {interval(2, 5)}, interval(2, 5)},
      {"three inputs, q = 1", t, 1, three, interval(0, 9)},
      {"three inputs, q = 2", t, 2, three, interval(2, 6)},
      {"three inputs, q = 3", t, 3, three, interval(3, 4)},
      {"three inputs, q = 4", t, 4, three, empty},
      {"the gap between stretches stays", t, 1, {interval(1, 2), interval(5, 6)}, interval(1, 6)},
      {"hull of two stretches",
       t,
       2,
       {interval(1, 4), interval(2, 3), interval(6, 8), interval(7, 9)},
       interval(2, 8)},
      // Equal values keep their input order: the first interval closes before the second
      // opens, or the second opens before the first closes.
      {"touching, closing first", t, 2, {interval(0, 1), interval(1, 2)}, empty},
      {"touching, opening first", t, 2, {interval(1, 2), interval(0, 1)}, interval(1, 1)},
      {"degenerate input", t, 1, {interval(3.0)}, interval(3.0)},
      {"an upper bound beyond the target is no end", t, 1, {interval(2, 20)}, empty},
      {"an empty input counts with its bounds -999",
       t,
       2,
       {interval(2, 8), empty, interval(3, 9)},
       interval(3, 8)},
      {"inputs on the target's bounds", t, 2, {interval(0, 10), interval(0, 10)}, interval(0, 10)},
  };
  for (const relaxed_case& c : cases) {
    SCOPED_TRACE(c.name);
    interval target = c.target;
    RelaxedIntersection(target, c.q, c.inputs);
    EXPECT_SAME_INTERVAL(target, c.expected);
  }
}

// A stretch that opens below the target has no start inside it; the caller only relies on the
// result's upper bound being the last end.
TEST(RelaxedIntersection, AStretchOpeningBelowTheTargetEndsAtTheLastEnd) {
  interval target(0, 10);
  RelaxedIntersection(target, 1, {interval(-5, 4)});
  EXPECT_FALSE(target.isempty);
  EXPECT_EQ(target.sup, 4);
}

TEST(RelaxedIntersection, BoxFormWorksCoordinateByCoordinate) {
  const std::vector<box> inputs = {make_box({interval(1, 4), interval(0, 2)}),
                                   make_box({interval(3, 6), interval(5, 9)})};
  struct row {
    int q;
    box target;
    interval first, second;
  };
  const row rows[] = {
      {2, make_box({interval(0, 10), interval(0, 10)}), interval(3, 4), empty},
      {1, make_box({interval(0, 10), interval(0, 10)}), interval(1, 6), interval(0, 9)},
      // An empty coordinate of the target stays as it is; the others are still computed.
      {1, make_box({empty, interval(0, 10)}), empty, interval(0, 9)},
  };
  for (const row& r : rows) {
    SCOPED_TRACE("q = " + std::to_string(r.q));
    box target = r.target;
    RelaxedIntersection(target, r.q, inputs);
    EXPECT_SAME_BOX(target, make_box({r.first, r.second}));
  }
  box target = make_box({interval(0, 10), interval(0, 10)});
  RelaxedIntersection(target, 2, inputs);
  EXPECT_TRUE(target.is_empty());
}

// Against a direct count: with all bounds distinct, the points covered by at least q inputs
// form closed stretches whose ends are input bounds, so their hull runs from the first to the
// last input bound that is itself covered q times.
TEST(RelaxedIntersection, MatchesADirectCountOfCoverage) {
  auto rng = test_rng();
  std::uniform_int_distribution<int> count(0, 8), chance(0, 5);
  for (int round = 0; round < 5000; ++round) {
    std::vector<double> values(40);
    for (int i = 0; i < 40; ++i) values[i] = 2.5 * i + 1;
    std::shuffle(values.begin(), values.end(), rng);
    std::vector<interval> inputs;
    std::vector<interval> present;
    const int n = count(rng);
    for (int i = 0; i < n; ++i) {
      if (chance(rng) == 0) {
        inputs.push_back(empty);
      } else {
        inputs.emplace_back(values[2 * i], values[2 * i + 1]);
        present.push_back(inputs.back());
      }
    }
    const int q = std::uniform_int_distribution<int>(1, n + 1)(rng);
    bool any = false;
    double lo = 0, hi = 0;
    for (const interval& x : present) {
      for (double v : {x.inf, x.sup}) {
        const auto covered = std::count_if(present.begin(), present.end(), [v](const interval& y) {
          return y.inf <= v && v <= y.sup;
        });
        if (covered < q) continue;
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
      }
    }
    interval target(0, 100);
    RelaxedIntersection(target, q, inputs);
    std::string shown;
    for (const interval& x : inputs) shown += describe(x) + " ";
    ASSERT_PRED_FORMAT2(same_interval, target, any ? interval(lo, hi) : empty)
        << "q = " << q << ", inputs " << shown;
  }
}

// The walk of the definition, as it reads: every end of every input sorted by value (a stable
// sort, so equal values keep the order given and an input opens before it closes), the count
// of open inputs carried along, the stretch from the first end inside the target that opens
// an input and leaves q open to the last one inside that closes one and leaves q - 1 open.
interval walk_over_every_end(interval target, int q, const std::vector<interval>& inputs) {
  if (target.isempty) return target;
  std::vector<borne> ends;
  for (const interval& x : inputs) {
    ends.push_back({x.inf, +1});
    ends.push_back({x.sup, -1});
  }
  std::stable_sort(ends.begin(), ends.end(),
                   [](const borne& a, const borne& b) { return a.value < b.value; });
  const borne* start = nullptr;
  const borne* end = nullptr;
  int count = 0;
  for (const borne& b : ends) {
    count += b.side;
    if (!(target.inf <= b.value && b.value <= target.sup)) continue;
    if (b.side == +1 && count >= q && start == nullptr) start = &b;
    if (b.side == -1 && count >= q - 1) end = &b;
  }
  if (end == nullptr) return interval();
  return interval(start != nullptr ? start->value : target.inf, end->value);
}

// Ends drawn from a few values, so that many are equal (0 and -0 among them, which only their
// order tells apart), inputs that share a point and inputs that do not, empty inputs, targets
// that cut through them, every q from below 1 to above the count: the result is the walk's, bit
// for bit, in both forms.
TEST(RelaxedIntersection, GivesTheWalkOverEverySortedEndBitForBit) {
  auto rng = test_rng();
  const double grid[] = {-2, -1, -0.0, 0.0, 0.5, 1, 1.5, 2, 3, 4};
  std::uniform_int_distribution<int> value(0, 9), count(0, 12), chance(0, 7);
  for (int round = 0; round < 20000; ++round) {
    // Now and then many inputs: more than are picked out of the walk without a sort, and more
    // than are kept on the stack.
    const int n = round % 50 == 0 ? 70 : round % 10 == 0 ? 25 : count(rng);
    // Half the rounds draw inputs around a shared point, so that the walk opens all first.
    const bool shared = chance(rng) < 4;
    std::vector<interval> inputs;
    for (int i = 0; i < n; ++i) {
      if (chance(rng) == 0) {
        inputs.push_back(empty);
      } else if (shared) {
        inputs.push_back(raw_interval(grid[value(rng) % 5], grid[5 + value(rng) % 5]));
      } else {
        inputs.emplace_back(grid[value(rng)], grid[value(rng)]);
      }
    }
    const interval target = chance(rng) == 0 ? empty : interval(grid[value(rng)], grid[value(rng)]);
    const int q = std::uniform_int_distribution<int>(-1, n + 1)(rng);
    const interval expected = walk_over_every_end(target, q, inputs);
    interval got = target;
    RelaxedIntersection(got, q, inputs);
    std::string shown;
    for (const interval& x : inputs) shown += describe(x) + " ";
    ASSERT_TRUE(same_bits(got, expected))
        << describe(got) << ", the walk gives " << describe(expected) << "; target "
        << describe(target) << ", q = " << q << ", inputs " << shown;
    std::vector<box> boxes;
    for (const interval& x : inputs) boxes.push_back(make_box({interval(0, 1), x}));
    box both = make_box({interval(0, 1), target});
    RelaxedIntersection(both, q, boxes);
    ASSERT_TRUE(same_bits(both[2], expected)) << "box form: " << describe(both[2]);
  }
}

// A NaN end sorts in no order of values: the result is still the walk's.
TEST(RelaxedIntersection, ANaNEndGivesTheWalkAsItIs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<interval> inputs = {interval(1, 5), raw_interval(nan, 4), interval(2, 6),
                                        raw_interval(3, nan)};
  for (int q = 0; q <= 4; ++q) {
    interval got(0, 10);
    RelaxedIntersection(got, q, inputs);
    EXPECT_TRUE(same_bits(got, walk_over_every_end(interval(0, 10), q, inputs)))
        << "q = " << q << ": " << describe(got);
  }
}

}  // namespace
