// The map as a constraint (contractors on segments, circles and the area disk) and as a
// simulated sensor (distances along a ray).
#include "observer/map_contractors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "interval/contractors.h"
#include "interval/functions.h"
#include "support/observers.h"
#include "support/random_seed.h"

namespace {
constexpr double inf = std::numeric_limits<double>::infinity();

// The square [0, 4] x [0, 4], walls listed counter-clockwise (seen from inside) or
// clockwise (each wall reversed, seen from outside).
observer_map square_room(bool counter_clockwise) {
  if (counter_clockwise) return room_map(4, 4);
  observer_map m;
  m.add_walls({{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}});
  return m;
}

const interval empty;

// Both coordinates as expected; an expected empty interval only needs the flag.
void expect_pair(const interval& x, const interval& y, const interval& ex, const interval& ey) {
  if (ex.isempty) {
    EXPECT_TRUE(x.isempty) << "x = " << x;
  } else {
    EXPECT_EQ(x, ex) << "x = " << x;
  }
  if (ey.isempty) {
    EXPECT_TRUE(y.isempty) << "y = " << y;
  } else {
    EXPECT_EQ(y, ey) << "y = " << y;
  }
}

struct pair_case {
  const char* name;
  interval x, y;
  double a, b, c, d;  // segment ends (x1, y1, x2, y2) or circle (cx, cy, r, unused)
  interval ex, ey;
};

TEST(ContractOnSegment, KeepsThePartOfTheBoxOnTheSegment) {
  const pair_case cases[] = {
      {"vertical segment", {0, 10}, {0, 10}, 2, 1, 2, 4, {2, 2}, {1, 4}},
      {"horizontal segment", {0, 10}, {-1, 1}, 1, 0, 3, 0, {1, 3}, {0, 0}},
      {"diagonal through the box", {0, 10}, {0, 1}, 0, 0, 4, 4, {0, 1}, {0, 1}},
      {"ends listed backwards", {0, 10}, {0, 1}, 4, 4, 0, 0, {0, 1}, {0, 1}},
      {"box touching an end", {4, 5}, {4, 5}, 0, 0, 4, 4, {4, 4}, {4, 4}},
      {"box beside the segment", {5, 6}, {-1, 1}, 0, 0, 1, 0, empty, empty},
      // Within the bounding box of the segment but off its line.
      {"box off the line", {3, 4}, {0, 1}, 0, 0, 4, 4, empty, empty},
      {"empty x", empty, {0, 1}, 0, 0, 4, 4, empty, empty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    interval x = c.x, y = c.y;
    contract_on_segment(x, y, c.a, c.b, c.c, c.d);
    expect_pair(x, y, c.ex, c.ey);
  }
}

TEST(ContractOnCircle, KeepsThePartOfTheBoxOnTheCurve) {
  const pair_case cases[] = {
      {"line through the centre", {-5, 5}, {0, 0}, 0, 0, 1, 0, {-1, 1}, {0, 0}},
      {"half line", {1, 5}, {0, 0}, 0, 0, 2, 0, {2, 2}, {0, 0}},
      {"shifted centre", {0, 10}, {3, 3}, 4, 3, 2, 0, {2, 6}, {3, 3}},
      {"box beyond the circle", {1, 5}, {0, 0}, 0, 0, 0.5, 0, empty, empty},
      // A box wholly inside the disk does not touch the curve.
      {"box inside the disk", {-0.125, 0.125}, {-0.125, 0.125}, 0, 0, 1, 0, empty, empty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    interval x = c.x, y = c.y;
    contract_on_circle(x, y, c.a, c.b, c.c);
    expect_pair(x, y, c.ex, c.ey);
  }
}

TEST(ContractInDisk, KeepsThePartOfTheBoxInTheClosedDisk) {
  const pair_case cases[] = {
      {"half line", {1, 5}, {0, 0}, 0, 0, 2, 0, {1, 2}, {0, 0}},
      {"box inside the disk",
       {-0.125, 0.125},
       {-0.125, 0.125},
       0,
       0,
       1,
       0,
       {-0.125, 0.125},
       {-0.125, 0.125}},
      {"box over the disk", {0, 8}, {0, 6}, 4, 3, 3, 0, {1, 7}, {0, 6}},
      {"box touching the rim", {2, 3}, {0, 0}, 0, 0, 2, 0, {2, 2}, {0, 0}},
      {"box beyond the disk", {1, 5}, {0, 0}, 0, 0, 0.5, 0, empty, empty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    interval x = c.x, y = c.y;
    contract_in_disk(x, y, c.a, c.b, c.c);
    expect_pair(x, y, c.ex, c.ey);
  }
}

// The circle's contraction as written before it stopped at an empty square of x: every step
// taken whatever came before.
void contract_on_circle_in_full(interval& x, interval& y, double cx, double cy, double r) {
  interval z(r * r, r * r);
  interval qx = x - interval(cx);
  interval qy = y - interval(cy);
  interval sx = Sqr(qx);
  interval sy = Sqr(qy);
  Cadd(z, sx, sy, -1);
  Csqr(sx, qx, -1);
  Csqr(sy, qy, -1);
  x = Inter(x, qx + interval(cx));
  y = Inter(y, qy + interval(cy));
  if (x.isempty || y.isempty) x.isempty = y.isempty = true;
}

// Boxes around, across, inside and far from a circle, and points: the bits of both bounds
// and flags are those of every step taken.
TEST(ContractOnCircle, StopsAtAnEmptySquareAsEveryStepWouldEnd) {
  std::mt19937_64 rng = test_rng();
  std::uniform_real_distribution<double> across(-3, 9), width(0, 4);
  for (int i = 0; i < 20000; ++i) {
    const double x0 = across(rng), y0 = across(rng);
    const interval px(x0, x0 + (i % 4 == 0 ? 0 : width(rng)));
    const interval py(y0, y0 + (i % 5 == 0 ? 0 : width(rng)));
    interval x = px, y = py, ex = px, ey = py;
    contract_on_circle(x, y, 3, 2.5, 1.25);
    contract_on_circle_in_full(ex, ey, 3, 2.5, 1.25);
    ASSERT_TRUE(same_bits(x, ex) && same_bits(y, ey)) << "x " << px << ", y " << py;
  }
}

TEST(ContractToMap, IsTheHullOfTheElementsThePointCanLieOn) {
  observer_map segment_and_circle;
  segment_and_circle.add_segment(2, 1, 2, 4);
  segment_and_circle.add_circle(7, 7, 1);
  observer_map two_segments;
  two_segments.add_segment(2, 1, 2, 4);
  two_segments.add_segment(5, 0, 5, 2);
  observer_map circle_and_segment;
  circle_and_segment.add_segment(2, 1, 2, 4);
  circle_and_segment.add_circle(6, 3, 1);
  const observer_map no_map;
  struct map_case {
    const char* name;
    const observer_map& map;
    interval x, y, ex, ey;
  };
  const map_case cases[] = {
      {"segment only reachable", segment_and_circle, {0, 4}, {0, 10}, {2, 2}, {1, 4}},
      {"hull of two segments", two_segments, {0, 10}, {0, 10}, {2, 5}, {0, 4}},
      {"hull of a segment and a circle", circle_and_segment, {0, 10}, {3, 3}, {2, 7}, {3, 3}},
      {"circle only reachable", circle_and_segment, {4, 10}, {3, 3}, {5, 7}, {3, 3}},
      {"nothing reachable", two_segments, {8, 9}, {8, 9}, empty, empty},
      {"empty map", no_map, {0, 10}, {0, 10}, empty, empty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    interval x = c.x, y = c.y;
    contract_to_map(x, y, c.map);
    expect_pair(x, y, c.ex, c.ey);
  }
}

// The segments joined as every segment's own contraction, empty ones with their stored
// bounds, would join them: the skip of the segments whose bounding box the point misses
// changes no bit, of the bounds or of the flags.
TEST(ContractToSegments, JoinsAsTheContractionOfEverySegment) {
  observer_map room = room_map(9, 5);
  room.add_segment(3, 1, 6, 4);
  room.add_segment(7, 4, 7, 2);
  std::mt19937_64 rng = test_rng();
  std::uniform_real_distribution<double> across(-1, 10), width(0, 3);
  for (int i = 0; i < 20000; ++i) {
    const double x0 = across(rng), y0 = across(rng);
    const interval px(x0, x0 + (i % 4 == 0 ? 0 : width(rng)));
    const interval py(y0, y0 + (i % 5 == 0 ? 0 : width(rng)));
    interval hx, hy;
    for (int k = 0; k < room.segment_count(); ++k) {
      interval x = px, y = py;
      contract_on_segment(x, y, room.segment_x1[k], room.segment_y1[k], room.segment_x2[k],
                          room.segment_y2[k]);
      hx = Hull(hx, x);
      hy = Hull(hy, y);
    }
    interval x = px, y = py;
    contract_to_segments(x, y, room);
    ASSERT_TRUE(same_bits(x, hx) && same_bits(y, hy)) << "x " << px << ", y " << py;
  }
}

TEST(ContractRange, NarrowsThePoseToBeamsEndingOnTheMap) {
  const observer_map room = square_room(true);
  {
    SCOPED_TRACE("a beam along the x axis ends on the wall x = 4");
    interval d(3, 3), x(0.5, 1.5), y(1, 1), phi(0, 0);
    contract_range(d, x, y, phi, room);
    EXPECT_EQ(x, interval(1, 1));
    EXPECT_EQ(y, interval(1, 1));
    EXPECT_EQ(d, interval(3, 3));
    EXPECT_EQ(phi, interval(0, 0));
  }
  {
    SCOPED_TRACE("the range narrows to the distances the box allows");
    interval d(0, 10), x(1, 1), y(1, 1), phi(0, 0);
    contract_range(d, x, y, phi, room);
    EXPECT_EQ(d, interval(3, 3));
  }
  {
    SCOPED_TRACE("a beam longer than the room");
    interval d(10, 11), x(0.5, 1.5), y(1, 2), phi(0, 0);
    contract_range(d, x, y, phi, room);
    EXPECT_TRUE(x.isempty);
    EXPECT_TRUE(y.isempty);
  }
  {
    SCOPED_TRACE("a wide heading keeps the beams that reach a wall");
    interval d(2.9, 3.1), x(1, 1), y(2, 2), phi(-0.5, 0.5);
    contract_range(d, x, y, phi, room);
    // From (1, 2) the wall x = 4 lies 3 away straight ahead and farther off the axis,
    // so only headings with cos(phi) >= 3 / 3.1 remain.
    EXPECT_FALSE(phi.isempty);
    // The sine values are widened by 1e-5 before the angles are solved for.
    EXPECT_NEAR(phi.sup, std::acos(3 / 3.1), 1e-4);
    EXPECT_NEAR(phi.inf, -std::acos(3 / 3.1), 1e-4);
    EXPECT_LE(phi.inf, 0);
    EXPECT_GE(phi.sup, 0);
  }
}

struct ray_case {
  const char* name;
  double px, py, theta;
  double expected;
  double tolerance;  // 0: exact
};

void expect_distance(double got, const ray_case& c) {
  if (std::isinf(c.expected)) {
    EXPECT_EQ(got, c.expected);
  } else if (c.tolerance == 0) {
    EXPECT_EQ(got, c.expected);
  } else {
    EXPECT_NEAR(got, c.expected, c.tolerance);
  }
}

TEST(RayToSegment, MeetsASegmentOnlyFromItsLeftSide) {
  struct segment_ray_case {
    ray_case ray;
    double x1, y1, x2, y2;
  };
  const segment_ray_case cases[] = {
      {{"crossing from the left", 0, 0, 0, 1, 0}, 1, -1, 1, 1},
      {{"crossing from the right", 0, 0, 0, inf, 0}, 1, 1, 1, -1},
      {{"pointing away", 0, 0, PI, inf, 0}, 1, -1, 1, 1},
      {{"origin behind the segment", 2, 0, 0, inf, 0}, 1, -1, 1, 1},
      {{"first end on the ray", 0, 0, 0, 1, 0}, 1, 0, 1, 2},
      {{"second end on the ray", 0, 0, 0, 1, 0}, 1, -2, 1, 0},
      {{"passing beside the segment", 0, 0, 0, inf, 0}, 1, 1, 1, 2},
      {{"origin on the segment", 1, 0, 0, 0, 0}, 1, -1, 1, 1},
      {{"oblique", 0, 0, PI / 4, 2 * std::sqrt(2.0), 1e-12}, 2, -5, 2, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ray.name);
    expect_distance(ray_to_segment(c.ray.px, c.ray.py, c.ray.theta, c.x1, c.y1, c.x2, c.y2), c.ray);
  }
}

TEST(RayToCircle, MeetsTheNearestPointAhead) {
  struct circle_ray_case {
    ray_case ray;
    double cx, cy, r;
  };
  const circle_ray_case cases[] = {
      {{"straight up", 0, 0, PI / 2, 2, 1e-12}, 0, 3, 1},
      {{"along theta = 0", 0, 0, 0, 2, 1e-13}, 3, 0, 1},
      // Rays parallel to the x axis off it, and along theta = pi, whose sine is 1.2e-16
      // and not 0, are as accurate as any other.
      {{"along theta = 0 off the axis", 1, 1, 0, 1.5, 1e-13}, 3, 1, 0.5},
      {{"along theta = pi towards it", 4, 1, PI, 1.5, 1e-13}, 2, 1, 0.5},
      {{"along theta = pi from far off", 0, 5, PI, 2.5, 1e-13}, -3, 5, 0.5},
      {{"from the centre of a circle off the origin", 5, 5, 0, 1, 1e-13}, 5, 5, 1},
      {{"from a point on the circle, outwards", 1, 0, 0, 0, 0}, 0, 0, 1},
      {{"along theta = pi, away from it", 0, 0, PI, inf, 0}, 3, 0, 1},
      {{"from the centre", 0, 0, 0.3, 1, 1e-12}, 0, 0, 1},
      {{"missing it", 0, 0, PI / 2, inf, 0}, 3, 0, 1},
      {{"from outside, diagonally", 0, 0, PI / 4, 5 * std::sqrt(2.0) - 1, 1e-12}, 5, 5, 1},
      {{"circle behind the origin", 0, 0, -PI / 2, inf, 0}, 0, 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ray.name);
    expect_distance(ray_to_circle(c.ray.px, c.ray.py, c.ray.theta, c.cx, c.cy, c.r), c.ray);
  }
}

TEST(ExpectedRange, SeesASquareRoomFromInsideOnlyWhenListedCounterClockwise) {
  struct room_case {
    ray_case ray;
    bool counter_clockwise;
  };
  const room_case cases[] = {
      {{"inside, east", 1, 1, 0, 3, 0}, true},
      {{"inside, north", 2, 1, PI / 2, 3, 1e-12}, true},
      {{"inside, west", 1, 1, PI, 1, 1e-12}, true},
      {{"inside, south", 3, 2, -PI / 2, 2, 1e-12}, true},
      {{"inside, clockwise walls", 1, 1, 0, inf, 0}, false},
      // From outside the near wall turns its back; the far wall is seen from inside.
      {{"outside, towards the room", -1, 1, 0, 5, 0}, true},
      {{"outside, clockwise walls", -1, 1, 0, 1, 0}, false},
      {{"outside, away from the room", -1, 1, PI, inf, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ray.name);
    const observer_map room = square_room(c.counter_clockwise);
    expect_distance(expected_range(c.ray.px, c.ray.py, c.ray.theta, room), c.ray);
  }
}

TEST(ExpectedRange, IsTheNearestOfSegmentsAndCircles) {
  observer_map m = square_room(true);
  m.add_circle(1, 3, 0.5);
  // The pillar stands in front of the north wall, out of the way of a ray to the east.
  EXPECT_NEAR(expected_range(1, 1, PI / 2, m), 1.5, 1e-12);
  EXPECT_EQ(expected_range(1, 1, 0, m), 3);

  observer_map circles_only;
  circles_only.add_circle(3, 0, 1);
  circles_only.add_circle(6, 0, 1);
  EXPECT_NEAR(expected_range(0, 0, 0, circles_only), 2, 1e-13);
  EXPECT_EQ(expected_range(0, 0, PI / 2, circles_only), inf);

  const observer_map no_map;
  EXPECT_EQ(expected_range(1, 1, 0, no_map), inf);
}
}  // namespace
