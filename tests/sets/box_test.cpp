/*
 * Checks the box type and the free functions on boxes: emptiness, copying, the widest coordinate,
 * bisection, distance, hull and sum. Most tests run a table of rows that pair input boxes with the
 * exact result expected, and name the row in any failure. The cases depend on one another's rules:
 * bisection splits the coordinate that the widest-coordinate search picks, and hull depends on
 * when a whole box counts as empty. Coordinates are numbered from 1.
 */
#include "sets/box.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "support/boxes.h"
#include "support/interval_checks.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
// A default interval is the empty one; it serves both as an input and as the expected value below.
const interval empty;

// A box is empty when it has no coordinates or when at least one of them is empty. A negative
// dimension gives dimension 0. The Inflate row shows that an empty interval stays empty even after
// an operation on it.
TEST(Box, IsEmptyWithoutCoordinatesOrWithAnEmptyOne) {
  struct row {
    const char* name;
    box b;
    int dim;
    bool empty;
  };
  const row rows[] = {
      {"box()", box(), 0, true},
      {"box(3) holds default intervals", box(3), 3, true},
      {"box(-2)", box(-2), 0, true},
      {"all written", make_box({interval(0, 1), interval(2, 3)}), 2, false},
      {"one empty coordinate", make_box({interval(0, 1), empty, interval(2, 3)}), 3, true},
      {"empty with other bounds", make_box({interval(0, 1), Inflate(empty, 1)}), 2, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.b.dim(), r.dim);
    EXPECT_EQ(r.b.is_empty(), r.empty);
  }
  for (int i = 1; i <= 3; ++i) EXPECT_SAME_INTERVAL(box(3)[i], empty);
}

TEST(Box, CopiesAreIndependent) {
  const box original = make_box({interval(0, 1), interval(2, 3)});
  box copy = original;
  copy[1] = interval(5, 6);
  EXPECT_SAME_INTERVAL(original[1], interval(0, 1));
  // Starts with dimension 7 so that the assignment has to replace the dimension as well as the
  // coordinates.
  box assigned(7);
  assigned = original;
  assigned[2] = empty;
  EXPECT_EQ(assigned.dim(), 2);
  EXPECT_SAME_INTERVAL(original[2], interval(2, 3));
  // The alias makes the next line a self-assignment, which must keep both coordinates, including
  // the one just emptied.
  const box& alias = assigned;
  assigned = alias;
  EXPECT_SAME_BOX(assigned, make_box({interval(0, 1), empty}));
}

// Small boxes and larger ones store their coordinates differently; copies between the two
// kinds take the dimension and coordinates of the source.
TEST(Box, CopiesBetweenSmallAndLargeBoxes) {
  const box small = make_box({interval(0, 1), interval(2, 3)});
  const box large =
      make_box({interval(0, 1), interval(2, 3), interval(4, 5), interval(6, 7), interval(8, 9)});
  box b = large;
  // Writing the last coordinate of the copy shows that five-coordinate boxes do not share their
  // storage: large still ends in [8, 9].
  b[5] = interval(10, 11);
  EXPECT_SAME_INTERVAL(large[5], interval(8, 9));
  // Goes from five coordinates down to two, then back up to five below; the [10, 11] written
  // earlier must not reappear.
  b = small;
  EXPECT_SAME_BOX(b, small);
  b = large;
  EXPECT_SAME_BOX(b, large);
  EXPECT_TRUE(box(5).is_empty());
  EXPECT_SAME_INTERVAL(box(5)[5], empty);
  EXPECT_TRUE(large == large);
  // At this point b equals large, so the sum doubles every bound: the first coordinate becomes [0,
  // 2] against [0, 1], and the boxes differ.
  EXPECT_FALSE(large == b + large);
  box first, second;
  large.bisect(first, second);
  EXPECT_EQ(first.dim(), 5);
  // All five widths are 1, so the tie goes to coordinate 1, which is cut at 1.01 / 2.01, about
  // 0.5025. The other coordinates are carried over unchanged.
  EXPECT_SAME_INTERVAL(second[1], interval((0 + 1.01 * 1) / 2.01, 1));
  EXPECT_SAME_INTERVAL(second[5], interval(8, 9));
}

// An empty coordinate has width -1, so it loses even to a single point of width 0. On equal widths
// the lowest index wins, as with widths 1, 1, 1, which give coordinate 1.
TEST(Box, WidestCoordinateTakesTheFirstOfTheWidest) {
  struct row {
    const char* name;
    box b;
    int widest;
    double max_width;
  };
  const row rows[] = {
      {"widths 2, 5, 5", make_box({interval(0, 2), interval(1, 6), interval(-5, 0)}), 2, 5},
      {"equal widths", make_box({interval(0, 1), interval(1, 2), interval(2, 3)}), 1, 1},
      {"width 0 beats an empty coordinate", make_box({interval(1.0), empty}), 1, 0},
      {"an empty coordinate loses", make_box({empty, interval(0, 2)}), 2, 2},
      // Every coordinate is the default empty interval: width -1 each, and the stored
      // bounds -999 give 0.
      {"box(3)", box(3), 1, 0},
      {"unbounded", make_box({interval(0, 1), interval(-inf, inf)}), 2, inf},
      {"one coordinate", make_box({interval(-1, 3)}), 1, 4},
      {"four coordinates", make_box({interval(0, 1), empty, interval(0, 2), interval(5, 8)}), 4, 3},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.b.widest_coordinate(), r.widest);
    EXPECT_EQ(r.b.max_width(), r.max_width);
  }
}

// The split point (lo + 1.01 hi) / 2.01 sits slightly above the midpoint; the expected values
// are the doubles that expression rounds to.
TEST(Box, BisectSplitsTheWidestCoordinateSlightlyAboveItsMidpoint) {
  struct row {
    const char* name;
    box b;
    box first, second;
  };
  const row rows[] = {
      {"([0, 10], [0, 4])", make_box({interval(0, 10), interval(0, 4)}),
       make_box({interval(0, 5.024875621890548), interval(0, 4)}),
       make_box({interval(5.024875621890548, 10), interval(0, 4)})},
      {"([-1, 1])", make_box({interval(-1, 1)}), make_box({interval(-1, 0.004975124378109458)}),
       make_box({interval(0.004975124378109458, 1)})},
      {"ties split the first", make_box({interval(0, 4), interval(10, 14)}),
       make_box({interval(0, 2.009950248756219), interval(10, 14)}),
       make_box({interval(2.009950248756219, 4), interval(10, 14)})},
      {"the widest is the second", make_box({interval(0, 1), interval(0, 10), interval(0, 2)}),
       make_box({interval(0, 1), interval(0, 5.024875621890548), interval(0, 2)}),
       make_box({interval(0, 1), interval(5.024875621890548, 10), interval(0, 2)})},
      // A degenerate coordinate is split above itself: no clamping to [lo, hi].
      {"([3, 3])", make_box({interval(3.0)}), make_box({raw_interval(3, 3.0000000000000004)}),
       make_box({raw_interval(3.0000000000000004, 3)})},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The outputs start with dimensions 5 and 0, neither matching the input, so bisect must
    // overwrite them completely.
    box first(5), second;
    r.b.bisect(first, second);
    EXPECT_SAME_BOX(first, r.first);
    EXPECT_SAME_BOX(second, r.second);
  }
}

TEST(Box, BisectAtSplitsTheGivenCoordinate) {
  const box b = make_box({interval(0, 10), interval(0, 4)});
  box first, second;
  // Coordinate 2 has width 4 against 10 for coordinate 1, so bisect would have cut the other one;
  // here the caller's index decides.
  b.bisect_at(2, first, second);
  const double c = (0 + 1.01 * 4) / 2.01;
  EXPECT_SAME_BOX(first, make_box({interval(0, 10), interval(0, c)}));
  EXPECT_SAME_BOX(second, make_box({interval(0, 10), interval(c, 4)}));
}

// The result is the largest absolute change over all lower and upper bounds: in the first row the
// moves are 0.25, 0, 0 and 0.125, giving 0.25. An empty coordinate on either side gives -1
// instead, which no real distance can equal. Two boxes of dimension 0 give 0, although such boxes
// count as empty.
TEST(Box, DistanceIsTheLargestMoveOfAnyBound) {
  struct row {
    const char* name;
    box a, b;
    double expected;
  };
  const row rows[] = {
      {"both bounds move", make_box({interval(0, 1), interval(0, 1)}),
       make_box({interval(0.25, 1), interval(0, 0.875)}), 0.25},
      {"the larger of the two moves", make_box({interval(0, 1)}), make_box({interval(0.5, 1.25)}),
       0.5},
      {"same box", make_box({interval(1, 2)}), make_box({interval(1, 2)}), 0},
      {"empty coordinate in a", make_box({interval(0, 1), empty}),
       make_box({interval(0, 1), interval(0, 1)}), -1},
      {"empty coordinate in b", make_box({interval(0, 1), interval(0, 1)}),
       make_box({empty, interval(0, 1)}), -1},
      {"dimension 0", box(), box(), 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Distance(r.a, r.b), r.expected);
  }
}

// Emptiness is judged for the whole box, so one empty coordinate discards the others too. When
// both boxes are empty the result is b, as the last row shows by its dimension: 2, not 3.
TEST(Box, HullIgnoresEmptyBoxes) {
  struct row {
    const char* name;
    box a, b, expected;
  };
  const row rows[] = {
      {"empty with ([1, 2])", box(), make_box({interval(1, 2)}), make_box({interval(1, 2)})},
      {"([1, 2]) with empty", make_box({interval(1, 2)}), box(), make_box({interval(1, 2)})},
      {"coordinate-wise", make_box({interval(0, 1), interval(0, 1)}),
       make_box({interval(2, 3), interval(-1, 0)}), make_box({interval(0, 3), interval(-1, 1)})},
      {"one empty coordinate hides the whole box", make_box({interval(0, 1), empty}),
       make_box({interval(5, 6), interval(5, 6)}), make_box({interval(5, 6), interval(5, 6)})},
      {"a copy of b whatever its dimension", box(3), box(2), box(2)},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_SAME_BOX(Hull(r.a, r.b), r.expected);
  }
}

TEST(Box, HullOfAVectorFoldsInOrder) {
  EXPECT_EQ(Hull(std::vector<box>{}).dim(), 0);
  // The running hull goes from [0, 1] to [0, 4] to [-1, 4]; the gap between 1 and 3 is filled.
  EXPECT_SAME_BOX(Hull(std::vector<box>{make_box({interval(0, 1)}), make_box({interval(3, 4)}),
                                        make_box({interval(-1, 0.5)})}),
                  make_box({interval(-1, 4)}));
  // Empty boxes drop out at either end of the list, even when their dimension differs from the
  // others.
  EXPECT_SAME_BOX(Hull(std::vector<box>{box(), make_box({interval(1, 2)}), box(1)}),
                  make_box({interval(1, 2)}));
}

TEST(Box, SumIsCoordinateWise) {
  EXPECT_SAME_BOX(
      make_box({interval(0, 1), interval(2, 3)}) + make_box({interval(1.0), interval(-1, 0)}),
      make_box({interval(1, 2), interval(1, 3)}));
  // An empty coordinate in either operand empties only that coordinate of the sum; the others are
  // still added, unlike in Hull, where it hides the whole box.
  EXPECT_SAME_BOX(make_box({interval(0, 1), empty}) + make_box({interval(1.0), interval(-1, 0)}),
                  make_box({interval(1, 2), empty}));
  EXPECT_SAME_BOX(make_box({interval(0, 1), interval(0, 1)}) + make_box({empty, interval(-1, 0)}),
                  make_box({empty, interval(-1, 1)}));
  // The sum has a's dimension; b may have more coordinates.
  EXPECT_SAME_BOX(make_box({interval(0, 1)}) + make_box({interval(1, 2), interval(5, 6)}),
                  make_box({interval(1, 3)}));
}

}  // namespace
