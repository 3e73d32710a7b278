#include "interval/contractors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "interval/functions.h"
#include "mpfi_reference.h"
#include "support/interval_checks.h"
#include "support/random_intervals.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double eps = std::numeric_limits<double>::epsilon();
const interval whole(-inf, inf);
const interval empty;

// The three interval arguments of a contractor: the constraint's result z, then x and y. A
// contractor of two intervals (y = f(x)) takes its result from z and its operand from x.
struct arguments {
  interval z, x, y;
};

struct contractor_case {
  const char* name;
  void (*apply)(interval& z, interval& x, interval& y);
  arguments before, after;
  // 0 for an exact result; the sine contractors' crossings are known to within their 1e-5
  // widening only.
  double tolerance = 0;
};

::testing::AssertionResult close_interval(const char* actual_text, const char*, const char*,
                                          const interval& actual, const interval& expected,
                                          double tolerance) {
  if (tolerance == 0) return same_interval(actual_text, "expected", actual, expected);
  auto near = [tolerance](double a, double b) { return a == b || std::fabs(a - b) <= tolerance; };
  if (actual.isempty == expected.isempty &&
      (actual.isempty || (near(actual.inf, expected.inf) && near(actual.sup, expected.sup))))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual_text << " is " << describe(actual) << ", expected "
                                       << describe(expected) << " within " << tolerance;
}

void check_cases(const contractor_case* begin, const contractor_case* end) {
  for (const contractor_case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    arguments a = c->before;
    c->apply(a.z, a.x, a.y);
    EXPECT_PRED_FORMAT3(close_interval, a.z, c->after.z, c->tolerance);
    EXPECT_PRED_FORMAT3(close_interval, a.x, c->after.x, c->tolerance);
    EXPECT_PRED_FORMAT3(close_interval, a.y, c->after.y, c->tolerance);
  }
}

template <std::size_t n>
void check_cases(const contractor_case (&cases)[n]) {
  check_cases(cases, cases + n);
}

TEST(LinearContractors, NarrowByTheirUpdateInOrder) {
  const contractor_case cases[] = {
      {"Cadd(z, x, y) backward",
       [](interval& z, interval& x, interval& y) { Cadd(z, x, y, -1); },
       {interval(0, 1), interval(0, 5), interval(0, 5)},
       {interval(0, 1), interval(0, 1), interval(0, 1)}},
      {"Cadd(z, x, y) forward",
       [](interval& z, interval& x, interval& y) { Cadd(z, x, y, 1); },
       {interval(0, 10), interval(1, 2), interval(3, 4)},
       {interval(4, 6), interval(1, 2), interval(3, 4)}},
      {"Cadd(z, x, y) impossible empties both operands",
       [](interval& z, interval& x, interval& y) { Cadd(z, x, y, -1); },
       {interval(0, 1), interval(5, 6), interval(0, 1)},
       {interval(0, 1), empty, empty}},
      {"Cadd(z, 2, y) backward",
       [](interval& z, interval&, interval& y) { Cadd(z, 2.0, y, -1); },
       {interval(3, 4), empty, interval(0, 10)},
       {interval(3, 4), empty, interval(1, 2)}},
      {"Cadd(z, 2, y) forward",
       [](interval& z, interval&, interval& y) { Cadd(z, 2.0, y, 1); },
       {interval(0, 10), empty, interval(1, 3)},
       {interval(3, 5), empty, interval(1, 3)}},
      {"Csub(z, x, y) backward",
       [](interval& z, interval& x, interval& y) { Csub(z, x, y, -1); },
       {interval(1, 2), interval(0, 4), interval(0, 10)},
       {interval(1, 2), interval(1, 4), interval(0, 3)}},
      {"Csub(z, x, y) forward",
       [](interval& z, interval& x, interval& y) { Csub(z, x, y, 1); },
       {interval(-10, 10), interval(1, 2), interval(3, 5)},
       {interval(-4, -1), interval(1, 2), interval(3, 5)}},
      {"Csub(z, 5, y) backward",
       [](interval& z, interval&, interval& y) { Csub(z, 5.0, y, -1); },
       {interval(1, 2), empty, interval(0, 10)},
       {interval(1, 2), empty, interval(3, 4)}},
      {"Csub(z, 5, y) forward",
       [](interval& z, interval&, interval& y) { Csub(z, 5.0, y, 1); },
       {interval(0, 10), empty, interval(1, 2)},
       {interval(3, 4), empty, interval(1, 2)}},
      // With c = 0 the quotient is the whole line.
      {"Cmul(z, 0, y) backward",
       [](interval& z, interval&, interval& y) { Cmul(z, 0.0, y, -1); },
       {interval(2, 4), empty, interval(1, 9)},
       {interval(2, 4), empty, interval(1, 9)}},
      {"Cmul(z, 2, y) backward",
       [](interval& z, interval&, interval& y) { Cmul(z, 2.0, y, -1); },
       {interval(2, 4), empty, interval(1, 9)},
       {interval(2, 4), empty, interval(1, 2)}},
      {"Cmul(z, -2, y) backward",
       [](interval& z, interval&, interval& y) { Cmul(z, -2.0, y, -1); },
       {interval(2, 4), empty, interval(-10, 10)},
       {interval(2, 4), empty, interval(-2, -1)}},
      {"Cmul(z, -2, y) forward into a gap",
       [](interval& z, interval&, interval& y) { Cmul(z, -2.0, y, 1); },
       {interval(0, 10), empty, interval(1, 3)},
       {empty, empty, interval(1, 3)}},
  };
  check_cases(cases);
}

TEST(Cdet, NarrowsBothOperandsThroughTheScaledDifference) {
  const contractor_case cases[] = {
      // z = 2 y + x with z in [0, 1]: x in [0, 3] and y in [-1, 0.5].
      {"c1 = 2, c2 = -1",
       [](interval& z, interval& x, interval& y) { Cdet(z, 2, -1, x, y, -1); },
       {interval(0, 1), interval(0, 10), interval(-1, 3)},
       {interval(0, 1), interval(0, 3), interval(-1, 0.5)}},
      // z = -x pins x to 0; y is free, and dividing by c1 = 0 gives the whole line.
      {"c1 = 0",
       [](interval& z, interval& x, interval& y) { Cdet(z, 0, 1, x, y, -1); },
       {interval(0, 1), interval(0, 10), interval(-5, 5)},
       {interval(0, 1), interval(0, 0), interval(-5, 5)}},
      {"forward changes nothing",
       [](interval& z, interval& x, interval& y) { Cdet(z, 2, -1, x, y, 1); },
       {interval(0, 1), interval(0, 10), interval(-1, 3)},
       {interval(0, 1), interval(0, 10), interval(-1, 3)}},
      {"empty z",
       [](interval& z, interval& x, interval& y) { Cdet(z, 1, 1, x, y, -1); },
       {empty, interval(0, 10), interval(-1, 3)},
       {empty, empty, empty}},
      // z = y - x = -4 narrows x to y + 4, whose bound 5 + 3 eps rounds up to 5 + 4 eps. A
      // second round would take y back from that, to 1 + 4 eps: past the exact bound 1 + 3 eps.
      {"y keeps its exact bound",
       [](interval& z, interval& x, interval& y) { Cdet(z, 1, 1, x, y, -1); },
       {interval(-4), interval(-100, 100), interval(1 + 3 * eps, 10)},
       {interval(-4), interval(5 + 4 * eps, 14), interval(1 + 3 * eps, 10)}},
  };
  check_cases(cases);
  // The exact narrowing of y by that case, y meeting z + x, from MPFI.
  mpfi_value sum(interval(-100, 100)), exact_y(interval(1 + 3 * eps, 10));
  mpfi_add_d(sum.get(), sum.get(), -4);
  mpfi_intersect(exact_y.get(), exact_y.get(), sum.get());
  EXPECT_SAME_INTERVAL(exact_y.bounds(), interval(1 + 3 * eps, 10));
}

void cmul_backward(interval& z, interval& x, interval& y) { Cmul(z, x, y, -1); }

TEST(CmulOfTwoIntervals, NarrowsBySignThenByQuotients) {
  const contractor_case cases[] = {
      {"z = [1, 2], y = [1, 4]",
       cmul_backward,
       {interval(1, 2), interval(-10, 10), interval(1, 4)},
       {interval(1, 2), interval(0.25, 2), interval(1, 4)}},
      {"z holds 0: quotients only",
       cmul_backward,
       {interval(-1, 1), interval(-10, 10), interval(-1, 1)},
       {interval(-1, 1), interval(-10, 10), interval(-1, 1)}},
      {"empty z empties both",
       cmul_backward,
       {empty, interval(-10, 10), interval(1, 4)},
       {empty, empty, empty}},
      {"forward",
       [](interval& z, interval& x, interval& y) { Cmul(z, x, y, 1); },
       {interval(0, 100), interval(2, 3), interval(4, 5)},
       {interval(8, 15), interval(2, 3), interval(4, 5)}},
      // The negative pair (-0.01) (-10) = 0.1 cannot reach z = 1, so x and y lose their
      // negative parts, which the quotients alone could not do while y holds 0.
      {"sign split removes a pair",
       cmul_backward,
       {interval(1, 2), interval(-10, 10), interval(-0.01, 4)},
       {interval(1, 2), interval(0.25, 10), interval(0.1, 4)}},
      // A z within 1e-6 of 0 counts as holding 0 and the sign split is skipped.
      {"z near 0 within the tolerance of In",
       cmul_backward,
       {interval(1e-7, 2), interval(-10, 10), interval(-0.01, 4)},
       {interval(1e-7, 2), interval(-10, 10), interval(-0.01, 4)}},
  };
  check_cases(cases);
}

// An empty sign part takes part in the pair tests with its stored bounds -999. With a bounded
// z whatever such a test keeps is removed again by the quotients; an unbounded product shows
// it: x has no negative part, yet (-inf) (-999) reaches z = inf, so that pair survives and y
// keeps its negative half, which treating the empty part as absent would have removed.
TEST(CmulOfTwoIntervals, ReadsTheStoredBoundsOfEmptyParts) {
  const contractor_case cases[] = {
      {"z = [inf, inf], x = [2, inf], y = whole line",
       cmul_backward,
       {interval(inf), interval(2, inf), whole},
       {interval(inf), interval(2, inf), whole}},
  };
  check_cases(cases);
}

// The backward product as written before Cmul told apart the operands of known sign: every
// operand split at 0 into parts whose empty ones keep the stored bounds -999.
void cmul_backward_by_parts(interval& z, interval& x, interval& y) {
  const interval positive_half(0, inf), negative_half(-inf, 0);
  if (!In(0, z)) {
    interval xp = Inter(x, positive_half), xn = Inter(x, negative_half);
    interval yp = Inter(y, positive_half), yn = Inter(y, negative_half);
    if (z.inf > 0) {
      if (!(yp.sup * xp.sup >= z.inf)) {
        yp = xp = interval();
      } else if (yp.sup != 0 && xp.sup != 0) {
        yp = Inter(yp, interval(z.inf / xp.sup, inf));
        xp = Inter(xp, interval(z.inf / yp.sup, inf));
      }
      if (!(yn.inf * xn.inf >= z.inf)) {
        yn = xn = interval();
      } else if (yn.inf != 0 && xn.inf != 0) {
        yn = Inter(yn, interval(-inf, z.inf / xn.inf));
        xn = Inter(xn, interval(-inf, z.inf / yn.inf));
      }
      y = Inter(y, Hull(yp, yn));
      x = Inter(x, Hull(xp, xn));
    }
    if (z.sup < 0) {
      if (yn.inf * xp.sup > z.sup) {
        yn = xp = interval();
      } else if (yn.inf != 0 && xp.sup != 0) {
        yn = Inter(yn, interval(-inf, z.sup / xp.sup));
        xp = Inter(xp, interval(z.sup / yn.inf, inf));
      }
      if (yp.sup * xn.inf > z.sup) {
        yp = xn = interval();
      } else if (yp.sup != 0 && xn.inf != 0) {
        yp = Inter(yp, interval(z.sup / xn.inf, inf));
        xn = Inter(xn, interval(-inf, z.sup / yp.sup));
      }
      y = Inter(y, Hull(yp, yn));
      x = Inter(x, Hull(xp, xn));
    }
  }
  x = Inter(x, z / y);
  y = Inter(y, z / x);
}

// Operands of every sign, z among them, the positive y of a range reading most often, and
// unbounded ones.
TEST(CmulOfTwoIntervals, NarrowsOperandsOfKnownSignAsTheirPartsDo) {
  random_intervals gen;
  for (int i = 0; i < 200000; ++i) {
    const double e = gen.pick(2) ? 1 : 3;
    interval z = gen.operand(e), x = gen.operand(e), y = gen.operand(e);
    if (gen.pick(2)) y = interval(gen.uniform(0.01, 5), gen.uniform(0.01, 5));
    if (gen.pick(4) == 0) x = -x;
    if (gen.pick(4) == 0) z = -z;
    // Unbounded operands, where the stored bounds of an empty part can outlast the quotients.
    for (interval* v : {&z, &x, &y}) {
      const int k = gen.pick(12);
      if (k == 0) *v = interval(v->inf, inf);
      if (k == 1) *v = interval(-inf, v->sup);
      if (k == 2) *v = interval(v->inf > 0 ? inf : -inf);
    }
    const std::string drawn = "z " + describe(z) + ", x " + describe(x) + ", y " + describe(y);
    interval z1 = z, x1 = x, y1 = y;
    Cmul(z1, x1, y1, -1);
    cmul_backward_by_parts(z, x, y);
    ASSERT_TRUE(same_bits(z1, z) && same_bits(x1, x) && same_bits(y1, y)) << drawn;
  }
}

TEST(Csqr, KeepsTheRootsOfBothSigns) {
  auto back = [](interval& y, interval& x, interval&) { Csqr(y, x, -1); };
  auto forward = [](interval& y, interval& x, interval&) { Csqr(y, x, 1); };
  const contractor_case cases[] = {
      {"x across 0",
       back,
       {interval(4, 9), interval(-10, 10), empty},
       {interval(4, 9), interval(-3, 3), empty}},
      {"x positive",
       back,
       {interval(4, 9), interval(1, 10), empty},
       {interval(4, 9), interval(2, 3), empty}},
      {"x negative",
       back,
       {interval(4, 9), interval(-10, -1), empty},
       {interval(4, 9), interval(-3, -2), empty}},
      {"x mostly positive",
       back,
       {interval(4, 9), interval(-1, 10), empty},
       {interval(4, 9), interval(2, 3), empty}},
      {"negative y",
       back,
       {interval(-2, -1), interval(-10, 10), empty},
       {interval(-2, -1), empty, empty}},
      {"forward",
       forward,
       {interval(0, 100), interval(-2, 3), empty},
       {interval(0, 9), interval(-2, 3), empty}},
      {"forward impossible",
       forward,
       {interval(5, 100), interval(-2, 1), empty},
       {empty, interval(-2, 1), empty}},
  };
  check_cases(cases);
}

TEST(Csin, NarrowsTheAngleAtItsEndsToTheFirstAndLastCrossings) {
  auto back = [](interval& y, interval& x, interval&) { Csin(y, x, -1); };
  constexpr double sixth = PI / 6;
  const contractor_case cases[] = {
      {"y outside [-1, 1]", back, {interval(2, 3), interval(0, 1), empty}, {empty, empty, empty}},
      {"empty y", back, {empty, interval(0, 1), empty}, {empty, empty, empty}},
      {"y = [-1, 1] leaves x",
       back,
       {interval(-1, 1), interval(0, 10), empty},
       {interval(-1, 1), interval(0, 10), empty}},
      {"forward",
       [](interval& y, interval& x, interval&) { Csin(y, x, 1); },
       {interval(-2, 2), interval(0, PI), empty},
       {interval(0, 1), interval(0, PI), empty}},
      {"no crossing inside x",
       back,
       {interval(0.5, 1), interval(3.5, 5.5), empty},
       {interval(0.5, 1), empty, empty}},
  };
  check_cases(cases);
  // The crossings of sin = 0.5 - 1e-5 lie within 2e-5 of pi/6 and 5 pi/6 (the slope there is
  // above 0.8); the gap [pi, 2 pi] inside x stays.
  const contractor_case crossings[] = {
      {"y = [0.5, 1], x = [0, 10]",
       back,
       {interval(0.5, 1), interval(0, 10), empty},
       {interval(0.5, 1), interval(sixth, 5 * sixth + TWO_PI), empty},
       2e-5},
      {"y clipped to [0.5, 1], x = [-10, 10]",
       back,
       {interval(0.5, 3), interval(-10, 10), empty},
       {interval(0.5, 1), interval(-10, 5 * sixth + TWO_PI), empty},
       2e-5},
      {"x = [0, inf]",
       back,
       {interval(0.5, 1), interval(0, inf), empty},
       {interval(0.5, 1), interval(sixth, inf), empty},
       2e-5},
      {"Ccos, y = [0.5, 1], x = [0, 3]",
       [](interval& y, interval& x, interval&) { Ccos(y, x, -1); },
       {interval(0.5, 1), interval(0, 3), empty},
       {interval(0.5, 1), interval(0, 2 * sixth), empty},
       2e-5},
  };
  check_cases(crossings);
}

TEST(Ccos, ShiftsToTheSine) {
  const contractor_case cases[] = {
      {"y outside [-1, 1]",
       [](interval& y, interval& x, interval&) { Ccos(y, x, -1); },
       {interval(2, 3), interval(0, 1), empty},
       {empty, empty, empty}},
      {"forward",
       [](interval& y, interval& x, interval&) { Ccos(y, x, 1); },
       {interval(-5, 5), interval(0.0), empty},
       {interval(1, 1), interval(0.0), empty}},
  };
  check_cases(cases);
}

// Within the int range the numbers of periods are exact: near the largest int the crossings
// are still k 2pi + asin(0.49999) and (pi - asin(0.49999)) + k 2pi.
TEST(Csin, FindsCrossingsExactlyNearTheEndsOfTheIntRange) {
  const double alpha = std::asin(0.5 - 0.00001);
  for (const double k : {2147483000.0, -2147483000.0, 1000.0}) {
    SCOPED_TRACE(k);
    interval y(0.5, 1);
    interval x(k * TWO_PI + 0.1, k * TWO_PI + 3);
    Csin(y, x, -1);
    EXPECT_SAME_INTERVAL(x, interval(k * TWO_PI + alpha, (PI - alpha) + k * TWO_PI));
  }
}

// Far beyond the int range the numbers of periods saturate instead of being undefined. The
// crossings found there are meaningless, but the contractor still only narrows.
TEST(Csin, StaysDefinedAtHugeAngles) {
  const interval angles[] = {
      interval(1e300, 2e300),   interval(1e300, 1e300 + 1e290), interval(-1e20, -1e20 + 1e5),
      interval(1e12, 1e12 + 1), interval(-1e300, -1e299),       interval(1e300),
  };
  const interval values[] = {interval(0.5, 1), interval(-0.2, 0.1), interval(-1, -0.99),
                             interval(-1, 1)};
  for (const interval& angle : angles) {
    for (const interval& value : values) {
      SCOPED_TRACE(describe(angle) + " " + describe(value));
      for (auto contract : {Csin, Ccos}) {
        interval y = value, x = angle;
        contract(y, x, -1);
        EXPECT_SAME_INTERVAL(y, value);
        if (!x.isempty) {
          EXPECT_TRUE(angle.inf <= x.inf && x.sup <= angle.sup) << describe(x);
        }
        y = interval(-2, 2);
        x = angle;
        contract(y, x, 1);
        ASSERT_FALSE(y.isempty);
        EXPECT_TRUE(-1 <= y.inf && y.sup <= 1) << describe(y);
      }
      // Every sine is admissible in [-1, 1], so nothing is removed.
      interval y(-1, 1), x = angle;
      Csin(y, x, -1);
      EXPECT_SAME_INTERVAL(x, angle);
    }
  }
}

// The admissible sines are widened by 1e-5, so an angle whose sine is exactly a bound of y, or
// all of a point y, survives the rounding of the crossings, with no tolerance at all.
// Csin_keeps promises that the backward sine leaves an angle alone when y is its own sine:
// checked on every kind of angle interval, out to the edge of the reach it claims, and it
// must answer false past that reach, for another y and for empty operands.
TEST(Csin, KeepsWhatCsinKeepsWhenYIsTheSineOfX) {
  random_intervals gen;
  int kept = 0;
  for (int i = 0; i < 50000; ++i) {
    interval x = gen.angles();
    if (i % 4 == 0) {
      const double shift = gen.uniform(-1e6, 1e6);
      x = interval(std::clamp(x.inf + shift, -1e6, 1e6), std::clamp(x.sup + shift, -1e6, 1e6));
    }
    const interval sine = Sin(x);
    if (!Csin_keeps(sine, sine, x)) continue;
    ++kept;
    interval y = sine, xs = x;
    Csin(y, xs, -1);
    ASSERT_TRUE(xs == x) << "x " << describe(x) << " became " << describe(xs);
  }
  EXPECT_GT(kept, 40000);
  const interval x(0.3, 0.4), sine = Sin(x);
  EXPECT_FALSE(Csin_keeps(Inflate(sine, -1e-3), sine, x));
  EXPECT_FALSE(Csin_keeps(sine, sine, interval(1e6, 2e6)));
  EXPECT_FALSE(Csin_keeps(sine, sine, empty));
  EXPECT_FALSE(Csin_keeps(empty, empty, x));
}

TEST(Csin, KeepsAnglesWhoseSineIsABoundOfY) {
  random_intervals gen;
  for (int i = 0; i < 20000; ++i) {
    const double x0 = gen.uniform(-1e4, 1e4), s = std::sin(x0), c = std::cos(x0);
    const double below = gen.uniform(0, 10), above = gen.uniform(0, 10);
    const interval x(x0 - below, x0 + above);
    const double up = gen.uniform(0, 1), down = gen.uniform(0, 1);
    const interval sine_sides[] = {interval(s), interval(s, s + up), interval(s - down, s)};
    const interval cosine(c);
    for (const interval& side : sine_sides) {
      interval y = side, xs = x;
      Csin(y, xs, -1);
      ASSERT_TRUE(xs.inf <= x0 && x0 <= xs.sup)
          << "sin(" << x0 << ") = " << s << " in " << describe(side) << ", x " << describe(x)
          << " became " << describe(xs);
    }
    interval y = cosine, xc = x;
    Ccos(y, xc, -1);
    ASSERT_TRUE(xc.inf <= x0 && x0 <= xc.sup)
        << "cos(" << x0 << ") = " << c << ", x " << describe(x) << " became " << describe(xc);
  }
}

// A constraint r = f(a, b) between real points, with the contractor to try on it; the slots
// follow the contractor's arguments as in the tables above.
struct constraint {
  const char* name;
  void (*contract)(interval& r, interval& a, interval& b, double c1, double c2, int dir);
  double (*relation)(double a, double b, double c1, double c2);
  bool angular = false;
};

const constraint constraints[] = {
    {"Cadd(z, x, y)",
     [](interval& r, interval& a, interval& b, double, double, int dir) { Cadd(r, a, b, dir); },
     [](double a, double b, double, double) { return a + b; }},
    {"Cadd(z, c, y)",
     [](interval& r, interval&, interval& b, double c1, double, int dir) { Cadd(r, c1, b, dir); },
     [](double, double b, double c1, double) { return c1 + b; }},
    {"Csub(z, x, y)",
     [](interval& r, interval& a, interval& b, double, double, int dir) { Csub(r, a, b, dir); },
     [](double a, double b, double, double) { return a - b; }},
    {"Csub(z, c, y)",
     [](interval& r, interval&, interval& b, double c1, double, int dir) { Csub(r, c1, b, dir); },
     [](double, double b, double c1, double) { return c1 - b; }},
    {"Cmul(z, c, y)",
     [](interval& r, interval&, interval& b, double c1, double, int dir) { Cmul(r, c1, b, dir); },
     [](double, double b, double c1, double) { return c1 * b; }},
    {"Cmul(z, x, y)",
     [](interval& r, interval& a, interval& b, double, double, int dir) { Cmul(r, a, b, dir); },
     [](double a, double b, double, double) { return a * b; }},
    {"Csqr(y, x)",
     [](interval& r, interval& a, interval&, double, double, int dir) { Csqr(r, a, dir); },
     [](double a, double, double, double) { return a * a; }},
    {"Csin(y, x)",
     [](interval& r, interval& a, interval&, double, double, int dir) { Csin(r, a, dir); },
     [](double a, double, double, double) { return std::sin(a); }, true},
    {"Ccos(y, x)",
     [](interval& r, interval& a, interval&, double, double, int dir) { Ccos(r, a, dir); },
     [](double a, double, double, double) { return std::cos(a); }, true},
    {"Cdet(z, c1, c2, x, y)",
     [](interval& r, interval& a, interval& b, double c1, double c2, int dir) {
       Cdet(r, c1, c2, a, b, dir);
     },
     [](double a, double b, double c1, double c2) { return c1 * b - c2 * a; }},
};

// The points of the constraints are 0, small, or of magnitude 1e-3 to 1e3.
constexpr double point_exponent = 3;

// A point whose rounded result r0 = f(a0, b0) lies in the intervals must survive every
// contraction. Bounds are rounded to nearest, not outwards, and r0 itself is rounded, so a
// computed bound may fall a few ulps past the exact one. Each interval therefore keeps at least
// a margin of 8 ulps of the largest magnitude in play (the points, and the angle spans for the
// sine) around its point, and the point may sit that far outside a narrowed bound: the chains
// here are at most a handful of roundings long, each at most half an ulp of that magnitude.
TEST(ContractorSoundness, NoContractorRemovesAPointThatSatisfiesItsConstraint) {
  random_intervals gen;
  for (const constraint& c : constraints) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 20000; ++i) {
      const double a0 = c.angular ? gen.angle() : gen.number(point_exponent);
      const double b0 = gen.number(point_exponent);
      const double c1 = gen.number(point_exponent), c2 = gen.number(point_exponent);
      const double r0 = c.relation(a0, b0, c1, c2);
      const double scale = std::max({1.0, std::fabs(a0), std::fabs(b0), std::fabs(r0),
                                     std::fabs(c1 * b0), std::fabs(c2 * a0)}) +
                           (c.angular ? 8 : 0);
      const double margin = 8 * eps * scale;
      const interval r = c.angular ? gen.angles_around(r0, margin) : gen.around(r0, margin);
      const interval a = c.angular ? gen.angles_around(a0, margin) : gen.around(a0, margin);
      const interval b = gen.around(b0, margin);
      for (int dir : {1, -1}) {
        interval rr = r, aa = a, bb = b;
        c.contract(rr, aa, bb, c1, c2, dir);
        const struct {
          const char* slot;
          const interval &before, &after;
          double point;
        } slots[] = {
            {"result", r, rr, r0}, {"first operand", a, aa, a0}, {"second operand", b, bb, b0}};
        for (const auto& s : slots) {
          ASSERT_FALSE(s.after.isempty)
              << s.slot << " emptied, dir " << dir << ": r = " << describe(r) << " (" << r0
              << "), a = " << describe(a) << " (" << a0 << "), b = " << describe(b) << " (" << b0
              << "), c1 = " << c1 << ", c2 = " << c2;
          ASSERT_TRUE(s.before.inf <= s.after.inf && s.after.sup <= s.before.sup)
              << s.slot << " widened to " << describe(s.after) << " from " << describe(s.before);
          ASSERT_TRUE(s.after.inf - margin <= s.point && s.point <= s.after.sup + margin)
              << s.slot << " lost " << s.point << ", now " << describe(s.after) << ", dir " << dir
              << ": r = " << describe(r) << " (" << r0 << "), a = " << describe(a) << " (" << a0
              << "), b = " << describe(b) << " (" << b0 << "), c1 = " << c1 << ", c2 = " << c2;
        }
      }
    }
  }
}

}  // namespace
