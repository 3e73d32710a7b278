#include "interval/functions.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "mpfi_reference.h"
#include "support/interval_checks.h"
#include "support/random_intervals.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double eps = std::numeric_limits<double>::epsilon();

// The double nearest to n/d times pi, from MPFR at a precision far beyond a double's.
double nearest_multiple_of_pi(unsigned n, unsigned d) {
  mpfr_t v;
  mpfr_init2(v, 256);
  mpfr_const_pi(v, MPFR_RNDN);
  mpfr_mul_ui(v, v, n, MPFR_RNDN);
  mpfr_div_ui(v, v, d, MPFR_RNDN);
  const double r = mpfr_get_d(v, MPFR_RNDN);
  mpfr_clear(v);
  return r;
}

TEST(AngleConstants, AreTheDoublesNearestToTheirMultiplesOfPi) {
  EXPECT_EQ(PI, nearest_multiple_of_pi(1, 1));
  EXPECT_EQ(HALF_PI, nearest_multiple_of_pi(1, 2));
  EXPECT_EQ(THREE_HALF_PI, nearest_multiple_of_pi(3, 2));
  EXPECT_EQ(FIVE_HALF_PI, nearest_multiple_of_pi(5, 2));
  EXPECT_EQ(SEVEN_HALF_PI, nearest_multiple_of_pi(7, 2));
  EXPECT_EQ(TWO_PI, nearest_multiple_of_pi(2, 1));
  EXPECT_EQ(THREE_HALF_PI, 4.71238898038469);
  EXPECT_EQ(FIVE_HALF_PI, 7.853981633974483);
  EXPECT_EQ(SEVEN_HALF_PI, 10.995574287564276);
  EXPECT_EQ(TWO_PI, 6.283185307179586);
}

TEST(SaturateToInt, ClampsOutOfRangeValuesAndKeepsTheRest) {
  struct row {
    long double v;
    int expected;
  };
  const row rows[] = {
      {3, 3},
      {-3, -3},
      {0, 0},
      {2147483646, 2147483646},
      {2147483647, INT_MAX},
      {2147483648.0L, INT_MAX},
      {-2147483647, -2147483647},
      {-2147483648.0L, INT_MIN},
      {-2147483649.0L, INT_MIN},
      {1e300, INT_MAX},
      {-1e20, INT_MIN},
      {inf, INT_MAX},
      {-inf, INT_MIN},
      {nan, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(static_cast<double>(r.v)));
    EXPECT_EQ(saturate_to_int(r.v), r.expected);
    // Every value here is a double too, and the double form must agree.
    EXPECT_EQ(saturate_to_int(static_cast<double>(r.v)), r.expected);
  }
  EXPECT_EQ(saturate_to_int(2147483646.75L), 2147483646);
  EXPECT_EQ(saturate_to_int(-2147483647.75), -2147483647);
}

struct unary_case {
  const char* name;
  interval x, expected;
};

TEST(Modulo, ShiftsTheLowerBoundIntoOnePeriod) {
  // Shifts by k periods near both ends of the int range, computed exactly as k * p.
  const double k_high = 2147483646, k_low = -2147483647;
  const double high = k_high * TWO_PI + 1, low = k_low * TWO_PI + 1;
  // Bounds a hair below 17 and -162 periods, whose double quotients round to those whole
  // numbers: the shift is by the periods of the exact quotient, 16 and -163.
  const double below_17 = 106.81415022205296, below_minus_162 = -1017.876019763093;
  const double k_17 = exact_whole_periods(below_17, TWO_PI);
  const double k_162 = exact_whole_periods(below_minus_162, TWO_PI);
  const unary_case rows[] = {
      {"[7, 8]", interval(7, 8), interval(7 - TWO_PI, 8 - TWO_PI)},
      {"[-1, 0]", interval(-1, 0), interval(TWO_PI - 1, TWO_PI)},
      {"[1, 100] is already reduced", interval(1, 100), interval(1, 100)},
      {"[0, 0] is already reduced", interval(0, 0), interval(0, 0)},
      {"[2 pi, 2 pi + 1]", interval(TWO_PI, TWO_PI + 1), interval(0, (TWO_PI + 1) - TWO_PI)},
      {"near the largest int", interval(high, high + 2),
       interval(high - k_high * TWO_PI, (high + 2) - k_high * TWO_PI)},
      {"near the smallest int", interval(low, low + 2),
       interval(low - k_low * TWO_PI, (low + 2) - k_low * TWO_PI)},
      {"just below 17 periods", interval(below_17, 106.9),
       interval(below_17 - k_17 * TWO_PI, 106.9 - k_17 * TWO_PI)},
      {"just below -162 periods", interval(below_minus_162, -1017),
       interval(below_minus_162 - k_162 * TWO_PI, -1017 - k_162 * TWO_PI)},
  };
  for (const unary_case& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_SAME_INTERVAL(Modulo(r.x, TWO_PI), r.expected);
  }
  EXPECT_EQ(k_17, 16);
  EXPECT_EQ(k_162, -163);
  EXPECT_SAME_INTERVAL(Modulo(interval(-5, -4), 3), interval(1, 2));
}

// Beyond the int range the whole number of periods saturates instead of being undefined; the
// shift is then meaningless but well defined.
TEST(Modulo, SaturatesTheNumberOfPeriodsFarFromZero) {
  const double s_max = INT_MAX * TWO_PI, s_min = INT_MIN * TWO_PI;
  const unary_case rows[] = {
      {"[1e300, 2e300]", interval(1e300, 2e300), interval(1e300 - s_max, 2e300 - s_max)},
      {"[-1e20, -1e20 + 1e5]", interval(-1e20, -1e20 + 1e5),
       interval(-1e20 - s_min, (-1e20 + 1e5) - s_min)},
      {"[-inf, 0]", interval(-inf, 0), interval(-inf, -s_min)},
      {"[inf, inf]", interval(inf), interval(inf)},
      {"NaN", raw_interval(nan, nan), raw_interval(nan, nan)},
  };
  for (const unary_case& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_SAME_INTERVAL(Modulo(r.x, TWO_PI), r.expected);
  }
}

TEST(Sqr, TakesTheSquaresOfTheBoundsOrZero) {
  const unary_case rows[] = {
      {"[-3, 2]", interval(-3, 2), interval(0, 9)},
      {"[-2, 3]", interval(-2, 3), interval(0, 9)},
      {"[-3, -2]", interval(-3, -2), interval(4, 9)},
      {"[2, 3]", interval(2, 3), interval(4, 9)},
      {"[0, 3]", interval(0, 3), interval(0, 9)},
      {"[-3, 0]", interval(-3, 0), interval(0, 9)},
      {"[-inf, 1]", interval(-inf, 1), interval(0, inf)},
      {"empty", interval(), interval()},
  };
  for (const unary_case& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_SAME_INTERVAL(Sqr(r.x), r.expected);
  }
}

TEST(Sqrt, KeepsTheNonNegativeRootsOfTheNonNegativePart) {
  const unary_case rows[] = {
      {"[-4, -1]", interval(-4, -1), interval()},
      {"[-4, 9]", interval(-4, 9), interval(0, 3)},
      {"[4, 9]", interval(4, 9), interval(2, 3)},
      {"[-4, 0]", interval(-4, 0), interval(0, 0)},
      {"[0, inf]", interval(0, inf), interval(0, inf)},
      {"NaN upper bound", raw_interval(0, nan), interval()},
      {"empty", interval(), interval()},
  };
  for (const unary_case& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_SAME_INTERVAL(Sqrt(r.x), r.expected);
  }
}

TEST(Sin, TakesTheBoundSinesAndTheExtremaInside) {
  const unary_case rows[] = {
      {"point [1, 1]", interval(1.0), interval(std::sin(1.0))},
      {"point far out", interval(1e300), interval(std::sin(1e300))},
      {"[0, 7] is wider than a period", interval(0, 7), interval(-1, 1)},
      {"[0, 2 pi] has both extrema", interval(0, TWO_PI), interval(-1, 1)},
      {"[0, pi]", interval(0, PI), interval(0, 1)},
      {"[-pi/2, pi/2], extrema on the bounds", interval(-HALF_PI, HALF_PI), interval(-1, 1)},
      {"[6, 8] holds 5 pi/2", interval(6, 8), interval(std::sin(6.0), 1)},
      {"[5, 11] holds 5 pi/2 and 7 pi/2", interval(5, 11), interval(-1, 1)},
      {"[8, 11] reduces to hold 3 pi/2", interval(8, 11), interval(-1, std::sin(8 - TWO_PI))},
      {"[-inf, 0]", interval(-inf, 0), interval(-1, 1)},
      {"whole line", interval(-inf, inf), interval(-1, 1)},
      {"empty", interval(), interval()},
  };
  for (const unary_case& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_SAME_INTERVAL(Sin(r.x), r.expected);
  }
  // One period off the lower bound, [2 pi, 2 pi + 1] reduces to about [0, 1].
  const interval shifted = Sin(interval(TWO_PI, TWO_PI + 1));
  EXPECT_EQ(shifted.inf, 0);
  EXPECT_NEAR(shifted.sup, std::sin(1.0), 1e-15);
  const interval negative = Sin(interval(-1, -0.5));
  EXPECT_NEAR(negative.inf, std::sin(-1.0), 1e-15);
  EXPECT_NEAR(negative.sup, std::sin(-0.5), 1e-15);
}

TEST(Cos, IsTheSineShiftedByAQuarterPeriod) {
  const unary_case rows[] = {
      {"[0, 0]", interval(0.0), interval(1, 1)},
      {"[0, pi]", interval(0, PI), interval(-1, 1)},
      {"whole line", interval(-inf, inf), interval(-1, 1)},
      {"empty", interval(), interval()},
  };
  for (const unary_case& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_SAME_INTERVAL(Cos(r.x), r.expected);
  }
  const interval around_zero = Cos(interval(-1, 1));
  EXPECT_NEAR(around_zero.inf, std::cos(1.0), 1e-15);
  EXPECT_EQ(around_zero.sup, 1);
  const interval c = Cos(interval(1, 2));
  EXPECT_NEAR(c.inf, std::cos(2.0), 1e-15);
  EXPECT_NEAR(c.sup, std::cos(1.0), 1e-15);
}

// Far beyond the int range the reduction saturates: a narrow interval there is no longer
// enclosed faithfully, but the result stays a non-empty part of [-1, 1], with no undefined
// conversion on the way.
TEST(Sin, StaysWithinMinusOneAndOneAtHugeAngles) {
  const interval angles[] = {
      interval(1e300, 2e300),
      interval(1e300, 1e300 + 1e290),
      interval(-1e20, -1e20 + 1e5),
      interval(1e12, 1e12 + 1),
      interval(-1e15, -1e15 + 0.5),
      interval(-2e10, -2e10 + 3),
      interval(1e300),
      interval(-1e20),
  };
  for (const interval& x : angles) {
    SCOPED_TRACE(describe(x));
    for (const interval& r : {Sin(x), Cos(x)}) {
      ASSERT_FALSE(r.isempty);
      EXPECT_LE(-1, r.inf);
      EXPECT_LE(r.sup, 1);
    }
  }
}

// Within the int range the number of periods is exact: a shift near the largest int still
// reduces [k 2 pi + 1, k 2 pi + 2], which holds the maximum.
TEST(Sin, ReducesExactlyNearTheEndsOfTheIntRange) {
  for (const double k : {2147483000.0, -2147483000.0}) {
    SCOPED_TRACE(k);
    const double lo = k * TWO_PI + 1, hi = k * TWO_PI + 2;
    EXPECT_SAME_INTERVAL(Sin(interval(lo, hi)), interval(std::sin(lo - k * TWO_PI), 1));
  }
}

TEST(Min, ReplacesTheRunningMinimumBySmallerOrUnorderedElements) {
  struct row {
    const char* name;
    std::vector<double> v;
    double expected;
  };
  const row rows[] = {
      {"empty", {}, inf},
      {"3, -1, 2", {3, -1, 2}, -1},
      {"single", {4}, 4},
      {"3, NaN", {3, nan}, nan},
      {"1, NaN, 5: the element after a NaN replaces it", {1, nan, 5}, 5},
      {"NaN, 5, 7", {nan, 5, 7}, 5},
      {"-inf, 0", {-inf, 0}, -inf},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const double m = Min(r.v);
    if (std::isnan(r.expected))
      EXPECT_TRUE(std::isnan(m)) << m;
    else
      EXPECT_EQ(m, r.expected);
  }
}

// Arguments of magnitude 1e-100 to 1e100: their squares stay far from overflow and from the
// subnormal range, where one rounding step no longer bounds the error.
constexpr double argument_exponent = 100;

// Sqr and Sqrt take each bound from one correctly rounded operation, so they sit within one
// double of MPFI's outward rounding, and the rounded value at any point cannot pass them.
TEST(FunctionSoundness, SqrAndSqrtAgreeWithMpfiToOneUlp) {
  random_intervals gen;
  struct function {
    const char* name;
    interval (*ours)(const interval&);
    int (*reference)(mpfi_ptr, mpfi_srcptr);
    double (*real)(double);
  };
  const function functions[] = {
      {"Sqr", Sqr, mpfi_sqr, [](double v) { return v * v; }},
      {"Sqrt", Sqrt, mpfi_sqrt, [](double v) { return std::sqrt(v); }},
  };
  for (const function& f : functions) {
    SCOPED_TRACE(f.name);
    for (int i = 0; i < 20000; ++i) {
      interval x = gen.operand(argument_exponent);
      if (f.reference == mpfi_sqrt && x.inf < 0) x = Inter(x, interval(0, inf));
      if (x.isempty) continue;
      const interval ours = f.ours(x), ref = mpfi_unary(x, f.reference);
      ASSERT_LE(ulps_between(ours.inf, ref.inf), 1u)
          << describe(x) << " gives " << describe(ours) << ", MPFI " << describe(ref);
      ASSERT_LE(ulps_between(ours.sup, ref.sup), 1u)
          << describe(x) << " gives " << describe(ours) << ", MPFI " << describe(ref);
      for (int j = 0; j < 4; ++j) {
        const double v = f.real(gen.point_in(x));
        ASSERT_TRUE(ours.inf <= v && v <= ours.sup) << v << " outside " << describe(ours);
      }
    }
  }
}

// The sine reduces by k periods of the double 2 pi: the product k * 2pi, the difference from the
// bound and the error of the constant itself (about 2.4e-16 per period) each move the reduced
// bound by at most about one unit of the angle's magnitude, and the sine moves no more than its
// argument. Four units of the angle's magnitude (and of 1, for the sine's own rounding) bound
// that.
double sine_tolerance(const interval& x) {
  return 4 * eps * (1 + std::fmax(std::fabs(x.inf), std::fabs(x.sup)));
}

TEST(FunctionSoundness, SinAndCosAgreeWithMpfiAndHoldTheirPointValues) {
  random_intervals gen;
  struct function {
    const char* name;
    interval (*ours)(const interval&);
    int (*reference)(mpfi_ptr, mpfi_srcptr);
    double (*real)(double);
  };
  const function functions[] = {
      {"Sin", Sin, mpfi_sin, [](double v) { return std::sin(v); }},
      {"Cos", Cos, mpfi_cos, [](double v) { return std::cos(v); }},
  };
  for (const function& f : functions) {
    SCOPED_TRACE(f.name);
    for (int i = 0; i < 20000; ++i) {
      const interval x = gen.angles();
      const double tol = sine_tolerance(x);
      const interval ours = f.ours(x), ref = mpfi_unary(x, f.reference);
      ASSERT_NEAR(ours.inf, ref.inf, tol)
          << describe(x) << " gives " << describe(ours) << ", MPFI " << describe(ref);
      ASSERT_NEAR(ours.sup, ref.sup, tol)
          << describe(x) << " gives " << describe(ours) << ", MPFI " << describe(ref);
      ASSERT_TRUE(-1 <= ours.inf && ours.sup <= 1) << describe(ours);
      for (int j = 0; j < 8; ++j) {
        const double a = gen.point_in(x), v = f.real(a);
        ASSERT_TRUE(ours.inf - tol <= v && v <= ours.sup + tol)
            << f.name << "(" << a << ") = " << v << " outside " << describe(ours) << " from "
            << describe(x);
      }
    }
  }
}

}  // namespace
