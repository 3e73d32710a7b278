#include "interval/interval.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "mpfi_reference.h"
#include "support/interval_checks.h"
#include "support/random_intervals.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();
const interval whole(-inf, inf);

// The interval is copied everywhere by value, so it must stay a small plain record.
static_assert(sizeof(interval) <= 24);
static_assert(std::is_trivially_copyable_v<interval>);

TEST(Interval, DefaultIsEmptyWithStoredBoundsMinus999) {
  const interval e;
  EXPECT_TRUE(e.isempty);
  EXPECT_EQ(e.inf, -999);
  EXPECT_EQ(e.sup, -999);
  EXPECT_EQ(Width(e), -1);
  EXPECT_EQ(Center(e), inf);
}

TEST(Interval, TwoRealConstructorOrdersItsArguments) {
  struct row {
    double a, b;
    interval expected;
  };
  const row rows[] = {
      {1, 3, raw_interval(1, 3)},
      {3, 1, raw_interval(1, 3)},
      {2, 2, raw_interval(2, 2)},
      {inf, -inf, raw_interval(-inf, inf)},
      // With a NaN the comparison is unordered and the arguments keep their order.
      {nan, 1, raw_interval(nan, 1)},
      {1, nan, raw_interval(1, nan)},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(describe(raw_interval(r.a, r.b)));
    EXPECT_SAME_INTERVAL(interval(r.a, r.b), r.expected);
  }
  EXPECT_SAME_INTERVAL(interval(5.0), raw_interval(5, 5));
}

TEST(Interval, EveryOperationWithAnEmptyOperandIsTheDefaultEmpty) {
  const interval e;
  const interval x(1, 2);
  // Inflate(empty, 1) is empty but keeps computed bounds: it must count as empty too.
  const interval inflated = Inflate(e, 1);
  const interval results[] = {
      x + e, e + x, e - x,        x - e,        x * e,     e * x,        x / e,       e / x,
      -e,    2 * e, inflated + x, x * inflated, -inflated, x / inflated, Inter(x, e), Inter(e, x)};
  for (const interval& r : results) EXPECT_SAME_INTERVAL(r, interval());
}

TEST(Interval, SumDifferenceNegationAndRealMultiple) {
  struct row {
    const char* name;
    interval actual, expected;
  };
  const row rows[] = {
      {"[1, 2] + [3, 5]", interval(1, 2) + interval(3, 5), raw_interval(4, 7)},
      {"[1, 2] - [3, 5]", interval(1, 2) - interval(3, 5), raw_interval(-4, -1)},
      {"-[1, 3]", -interval(1, 3), raw_interval(-3, -1)},
      {"-2 * [1, 3]", -2 * interval(1, 3), raw_interval(-6, -2)},
      {"0 * [1, 3]", 0 * interval(1, 3), raw_interval(0, 0)},
      {"[-inf, 1] + [2, inf]", interval(-inf, 1) + interval(2, inf), raw_interval(-inf, inf)},
      {"[0, inf] - [0, inf]", interval(0, inf) - interval(0, inf), raw_interval(-inf, inf)},
      // inf + -inf is NaN and is not treated specially.
      {"[0, inf] + [-inf, -inf]", interval(0, inf) + interval(-inf), raw_interval(-inf, nan)},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_SAME_INTERVAL(r.actual, r.expected);
  }
}

struct binary_case {
  const char* name;
  interval x, y, expected;
};

// The operands are asymmetric so that a cell taking the wrong pair of bounds shows.
TEST(Interval, ProductTakesTheBoundsOfItsSignCase) {
  const interval pos(2, 3), neg(-3, -2), mix(-2, 3);
  const interval ypos(5, 7), yneg(-7, -5), ymix(-5, 7);
  const binary_case rows[] = {
      {"positive * positive", pos, ypos, raw_interval(10, 21)},
      {"positive * negative", pos, yneg, raw_interval(-21, -10)},
      {"positive * mixed", pos, ymix, raw_interval(-15, 21)},
      {"negative * positive", neg, ypos, raw_interval(-21, -10)},
      {"negative * negative", neg, yneg, raw_interval(10, 21)},
      {"negative * mixed", neg, ymix, raw_interval(-21, 15)},
      {"mixed * positive", mix, ypos, raw_interval(-14, 21)},
      {"mixed * negative", mix, yneg, raw_interval(-21, 14)},
      {"mixed * mixed", mix, ymix, raw_interval(-15, 21)},
      {"mixed * mixed, other extremes", interval(-3, 2), interval(-7, 5), raw_interval(-15, 21)},
      {"[-2, 1] * [-1, 3]", interval(-2, 1), interval(-1, 3), raw_interval(-6, 3)},
      {"[-2, -1] * [-3, -1]", interval(-2, -1), interval(-3, -1), raw_interval(1, 6)},
      // A zero bound classifies by the first test that holds: [0, 3] is non-negative and
      // [-3, 0] non-positive.
      {"[0, 3] * [-1, 2]", interval(0, 3), interval(-1, 2), raw_interval(-3, 6)},
      {"[-3, 0] * [-1, 2]", interval(-3, 0), interval(-1, 2), raw_interval(-6, 3)},
      // Only the products of the sign case are taken: 0 * -inf never enters here.
      {"[0, 2] * [-inf, 3]", interval(0, 2), interval(-inf, 3), raw_interval(-inf, 6)},
      {"[-1, 1] * [0, inf]", interval(-1, 1), interval(0, inf), raw_interval(-inf, inf)},
  };
  for (const binary_case& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_SAME_INTERVAL(r.x * r.y, r.expected);
  }
}

TEST(Interval, QuotientTakesTheBoundsOfItsSignCase) {
  const interval pos(2, 4), neg(-4, -2), mix(-2, 4);
  const interval ypos(1, 2), yneg(-2, -1);
  const binary_case rows[] = {
      {"positive / positive", pos, ypos, raw_interval(1, 4)},
      {"negative / positive", neg, ypos, raw_interval(-4, -1)},
      {"mixed / positive", mix, ypos, raw_interval(-2, 4)},
      {"positive / negative", pos, yneg, raw_interval(-4, -1)},
      {"negative / negative", neg, yneg, raw_interval(1, 4)},
      {"mixed / negative", mix, yneg, raw_interval(-4, 2)},
      {"[1, 2] / [2, 4]", interval(1, 2), interval(2, 4), raw_interval(0.25, 1)},
      {"[-2, 1] / [-4, -2]", interval(-2, 1), interval(-4, -2), raw_interval(-0.5, 1)},
      // A divisor holding 0, even as an end point, gives the whole line.
      {"[1, 2] / [-1, 1]", interval(1, 2), interval(-1, 1), whole},
      {"[1, 2] / [0, 3]", interval(1, 2), interval(0, 3), whole},
      {"[1, 2] / [-2, 0]", interval(1, 2), interval(-2, 0), whole},
      {"[0, 0] / [0, 0]", interval(0, 0), interval(0, 0), whole},
  };
  for (const binary_case& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_SAME_INTERVAL(r.x / r.y, r.expected);
  }
}

TEST(Interval, WidthAndCenter) {
  EXPECT_EQ(Width(interval(1, 3.5)), 2.5);
  EXPECT_EQ(Width(interval(4.0)), 0);
  EXPECT_EQ(Center(interval(1, 4)), 2.5);
  // The sum comes first, then the halving: large bounds overflow to infinity.
  EXPECT_EQ(Center(interval(1e308, 1.5e308)), inf);
  EXPECT_TRUE(std::isnan(Center(whole)));
}

TEST(Interval, InterKeepsTouchingPointsAndEmptiesOnlyAStrictGap) {
  const binary_case rows[] = {
      {"touching", interval(1, 2), interval(2, 3), raw_interval(2, 2)},
      {"gap above", interval(1, 2), interval(2.5, 3), interval()},
      {"gap below", interval(2.5, 3), interval(1, 2), interval()},
      {"nested", interval(0, 10), interval(2, 3), raw_interval(2, 3)},
      {"overlap", interval(0, 5), interval(3, 8), raw_interval(3, 5)},
      {"whole line", whole, interval(-1, 1), raw_interval(-1, 1)},
  };
  for (const binary_case& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_SAME_INTERVAL(Inter(r.x, r.y), r.expected);
  }
}

TEST(Interval, HullIgnoresEmptyOperandsAndCopiesTheOther) {
  const interval inflated_empty = Inflate(interval(), 1);
  const binary_case rows[] = {
      {"[1, 2] with empty", interval(1, 2), interval(), raw_interval(1, 2)},
      {"empty with [1, 2]", interval(), interval(1, 2), raw_interval(1, 2)},
      {"both empty", interval(), interval(), interval()},
      {"disjoint", interval(3, 4), interval(0, 1), raw_interval(0, 4)},
      // The copy keeps the stored bounds of an empty operand that is not the default one.
      {"empty with inflated empty", interval(), inflated_empty, raw_interval(-1000, -998, true)},
      {"[1, 2] with inflated empty", interval(1, 2), inflated_empty, raw_interval(1, 2)},
  };
  for (const binary_case& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_SAME_INTERVAL(Hull(r.x, r.y), r.expected);
  }
}

TEST(Interval, HullOfAVector) {
  EXPECT_SAME_INTERVAL(Hull(std::vector<interval>{}), interval());
  EXPECT_SAME_INTERVAL(Hull(std::vector<interval>{interval(2, 3)}), raw_interval(2, 3));
  EXPECT_SAME_INTERVAL(Hull(std::vector<interval>{interval(), interval(5, 6), interval(1, 2)}),
                       raw_interval(1, 6));
  EXPECT_SAME_INTERVAL(Hull(std::vector<interval>{interval(), interval()}), interval());
}

TEST(Interval, InflateWidensBothSidesAndKeepsTheFlag) {
  EXPECT_SAME_INTERVAL(Inflate(interval(1, 2), 0.5), raw_interval(0.5, 2.5));
  EXPECT_SAME_INTERVAL(Inflate(interval(), 1), raw_interval(-1000, -998, true));
  // The widened bounds pass through the ordering constructor.
  EXPECT_SAME_INTERVAL(Inflate(interval(1, 2), -1), raw_interval(1, 2));
}

TEST(Interval, InUsesAnAbsoluteToleranceOfOneMillionth) {
  struct row {
    double v;
    interval x;
    bool expected;
  };
  const row rows[] = {
      {1.0000005, interval(0, 1), true},
      {1.00001, interval(0, 1), false},
      {-0.0000005, interval(0, 1), true},
      {-0.00001, interval(0, 1), false},
      {0.5, interval(0, 1), true},
      {0, interval(), false},
      {-999, interval(), false},
      {0, Inflate(interval(), 2000), false},
      // Absolute, not relative: half a unit beyond a million is outside.
      {1e6 + 0.5, interval(0, 1e6), false},
      {nan, interval(0, 1), true},
      {1e300, whole, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.v) + " in " + describe(r.x));
    EXPECT_EQ(In(r.v, r.x), r.expected);
  }
}

std::string printed(const interval& x) {
  std::ostringstream os;
  os << x;
  return os.str();
}

TEST(IntervalOutput, WritesEmptyPointOrBracketedBounds) {
  struct row {
    interval x;
    const char* expected;
  };
  const row rows[] = {
      {interval(), "EmptyInterval"},
      {interval(3.0), "3"},
      // A fresh stream writes a point with its initial 6 significant digits.
      {interval(1.0 / 3), "0.333333"},
      {interval(1, 2.5), "[1, 2.5] "},
      {interval(0, 1.0 / 3), "[0, 0.33333333333333] "},
      {interval(-inf, inf), "[-inf, inf] "},
      // A NaN bound makes the comparison unordered, like equal bounds.
      {raw_interval(nan, 1), "nan"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.expected);
    EXPECT_EQ(printed(r.x), r.expected);
  }
}

TEST(IntervalOutput, BracketedIntervalLeavesPrecision14OnTheStream) {
  std::ostringstream os;
  os << interval(1.0 / 3) << ' ' << interval(1, 2.5) << interval(1.0 / 3) << ' ' << interval(7.0);
  EXPECT_EQ(os.str(), "0.333333 [1, 2.5] 0.33333333333333 7");
  EXPECT_EQ(os.precision(), 14);
}

TEST(IntervalOutput, KeepsTheStreamsFloatFormat) {
  std::ostringstream os;
  os << std::scientific << interval(1, 2.5);
  EXPECT_EQ(os.str(), "[1.00000000000000e+00, 2.50000000000000e+00] ");
}

// The bounds' texts are those the stream itself gives a double: random bit patterns of
// every exponent, and the ends of the ranges where the general format changes its shape.
TEST(IntervalOutput, WritesBoundsAsTheStreamWritesDoubles) {
  std::mt19937_64 rng = test_rng();
  std::vector<double> values = {0.0,
                                -0.0,
                                1e-5,
                                9.99999999999995e-5,
                                1e-4,
                                1e14,
                                1e15,
                                -1e15,
                                99999999999999.5,
                                5e-324,
                                1.5e308,
                                nan,
                                -nan,
                                -inf};
  for (int i = 0; i < 2000; ++i) {
    const double v = std::bit_cast<double>(rng());
    if (!std::isnan(v)) values.push_back(v);
  }
  for (std::size_t i = 0; i + 1 < values.size(); ++i) {
    const double a = values[i], b = values[i + 1];
    std::ostringstream expected;
    expected.precision(14);
    if (a < b || a > b) {
      expected << "[" << a << ", " << b << "] ";
    } else {
      expected.precision(6);
      expected << a;
    }
    SCOPED_TRACE(expected.str());
    EXPECT_EQ(printed(raw_interval(a, b)), expected.str());
  }
}

TEST(IntervalOutput, ReturnsTheStream) {
  std::ostringstream os;
  (os << interval(1, 2)) << "|";
  (os << interval()) << "|";
  (os << interval(4.0)) << "|";
  EXPECT_EQ(os.str(), "[1, 2] |EmptyInterval|4|");
}

// Operands of magnitude 1e-100 to 1e100: products and quotients of such bounds stay far from
// overflow and from the subnormal range, where one rounding step no longer bounds the error.
constexpr double operand_exponent = 100;

struct arithmetic_op {
  const char* name;
  interval (*ours)(const interval&, const interval&);
  int (*reference)(mpfi_ptr, mpfi_srcptr, mpfi_srcptr);
  double (*real)(double, double);
  bool divides = false;
};

const arithmetic_op arithmetic_ops[] = {
    {"+", [](const interval& x, const interval& y) { return x + y; }, mpfi_add,
     [](double a, double b) { return a + b; }},
    {"-", [](const interval& x, const interval& y) { return x - y; }, mpfi_sub,
     [](double a, double b) { return a - b; }},
    {"*", [](const interval& x, const interval& y) { return x * y; }, mpfi_mul,
     [](double a, double b) { return a * b; }},
    {"/", [](const interval& x, const interval& y) { return x / y; }, mpfi_div,
     [](double a, double b) { return a / b; }, true},
};

// Each bound is one correctly rounded operation on operand bounds, where MPFI rounds the same
// exact value outwards: the two differ by at most one double.
TEST(IntervalSoundness, BoundsAreWithinOneUlpOfMpfi) {
  random_intervals gen;
  for (const arithmetic_op& op : arithmetic_ops) {
    SCOPED_TRACE(op.name);
    for (int i = 0; i < 20000; ++i) {
      const interval x = gen.operand(operand_exponent), y = gen.operand(operand_exponent);
      const interval ours = op.ours(x, y);
      if (op.divides && y.inf <= 0 && 0 <= y.sup) {
        EXPECT_SAME_INTERVAL(ours, whole) << describe(x) << " / " << describe(y);
        continue;
      }
      const interval ref = mpfi_binary(x, y, op.reference);
      ASSERT_FALSE(ours.isempty);
      ASSERT_LE(ulps_between(ours.inf, ref.inf), 1u)
          << describe(x) << ' ' << op.name << ' ' << describe(y) << " gives " << describe(ours)
          << ", MPFI " << describe(ref);
      ASSERT_LE(ulps_between(ours.sup, ref.sup), 1u)
          << describe(x) << ' ' << op.name << ' ' << describe(y) << " gives " << describe(ours)
          << ", MPFI " << describe(ref);
    }
  }
}

// Rounding to nearest is monotone, so the rounded value at points of the operands can never
// pass the rounded bound of the exact range: containment holds with no tolerance at all.
TEST(IntervalSoundness, ValuesAtPointsLieInTheResult) {
  random_intervals gen;
  for (const arithmetic_op& op : arithmetic_ops) {
    SCOPED_TRACE(op.name);
    for (int i = 0; i < 5000; ++i) {
      const interval x = gen.operand(operand_exponent), y = gen.operand(operand_exponent);
      const interval r = op.ours(x, y);
      for (int j = 0; j < 8; ++j) {
        const double a = gen.point_in(x), b = gen.point_in(y);
        if (op.divides && b == 0) continue;
        const double v = op.real(a, b);
        ASSERT_TRUE(r.inf <= v && v <= r.sup)
            << a << ' ' << op.name << ' ' << b << " = " << v << " outside " << describe(r)
            << " from " << describe(x) << ", " << describe(y);
      }
    }
  }
}

TEST(IntervalSoundness, NegationAndRealMultipleMatchMpfi) {
  random_intervals gen;
  for (int i = 0; i < 20000; ++i) {
    const interval x = gen.operand(operand_exponent);
    EXPECT_SAME_INTERVAL(-x, mpfi_unary(x, mpfi_neg));
    const double c = gen.number(operand_exponent);
    const interval ours = c * x;
    mpfi_value a(x), r;
    mpfi_mul_d(r.get(), a.get(), c);
    const interval ref = r.bounds();
    ASSERT_LE(ulps_between(ours.inf, ref.inf), 1u) << c << " * " << describe(x);
    ASSERT_LE(ulps_between(ours.sup, ref.sup), 1u) << c << " * " << describe(x);
  }
}

}  // namespace
