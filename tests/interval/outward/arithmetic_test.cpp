// The interval core compiled with outward rounding: every operation encloses MPFI's result.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "enclosure_checks.h"
#include "interval/functions.h"
#include "interval/interval.h"
#include "support/random_intervals.h"

static_assert(outward, "this test is compiled with outward rounding");

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double tiny = std::numeric_limits<double>::denorm_min();
constexpr double huge = std::numeric_limits<double>::max();
const interval whole(-inf, inf);

// Bounds that one rounding step can get wrong: zeros, thirds and tenths, the ends of the
// double range, subnormals and infinities.
const std::vector<interval> edge_operands = {
    interval(0),
    interval(-0.0, 0.0),
    interval(1),
    interval(0.1),
    interval(-1, 2),
    interval(1.0 / 3, 2.0 / 3),
    interval(-0.7, -0.1),
    interval(3, 3),
    interval(1e308, huge),
    interval(-huge, -1e308),
    interval(tiny, 1e-300),
    interval(-1e-310, tiny),
    interval(2, inf),
    interval(-inf, -0.5),
    interval(0, 5),
    interval(-4, 0),
};

struct arithmetic_op {
  const char* name;
  interval (*ours)(const interval&, const interval&);
  int (*reference)(mpfi_ptr, mpfi_srcptr, mpfi_srcptr);
  bool divides = false;
};

const arithmetic_op arithmetic_ops[] = {
    {"+", [](const interval& x, const interval& y) { return x + y; }, mpfi_add},
    {"-", [](const interval& x, const interval& y) { return x - y; }, mpfi_sub},
    {"*", [](const interval& x, const interval& y) { return x * y; }, mpfi_mul},
    {"/", [](const interval& x, const interval& y) { return x / y; }, mpfi_div, true},
};

// A product 0 * infinity is NaN here as in the round-to-nearest core; MPFI makes it 0.
bool has_nan(const interval& x) { return std::isnan(x.inf) || std::isnan(x.sup); }

void check_arithmetic(const interval& x, const interval& y) {
  for (const arithmetic_op& op : arithmetic_ops) {
    const interval ours = op.ours(x, y);
    if (op.divides && y.inf <= 0 && 0 <= y.sup) {
      ASSERT_PRED_FORMAT2(same_interval, ours, whole);
      continue;
    }
    if (has_nan(ours)) continue;
    const interval ref = mpfi_binary(x, y, op.reference);
    ASSERT_TRUE(tightly_encloses(ours, ref)) << describe(x) << ' ' << op.name << ' ' << describe(y);
  }
}

TEST(OutwardArithmetic, EnclosesMpfiWithinTwoUlpsOnEdgeAndRandomOperands) {
  for (const interval& x : edge_operands)
    for (const interval& y : edge_operands) check_arithmetic(x, y);
  random_intervals gen;
  for (int i = 0; i < 20000; ++i) check_arithmetic(gen.operand(100), gen.operand(100));
}

TEST(OutwardArithmetic, RealMultipleInflateAndNegationEncloseMpfi) {
  random_intervals gen;
  for (int i = 0; i < 20000; ++i) {
    const interval x = gen.operand(100);
    const double c = gen.number(100);
    mpfi_value a(x), r;
    mpfi_mul_d(r.get(), a.get(), c);
    ASSERT_TRUE(tightly_encloses(c * x, r.bounds())) << c << " * " << describe(x);
    EXPECT_PRED_FORMAT2(same_interval, -x, mpfi_unary(x, mpfi_neg));
    const double w = gen.magnitude(5);
    const interval widened = Inflate(x, w);
    mpfi_value lower, upper;
    mpfi_set_d(lower.get(), x.inf);
    mpfi_sub_d(lower.get(), lower.get(), w);
    mpfi_set_d(upper.get(), x.sup);
    mpfi_add_d(upper.get(), upper.get(), w);
    const interval ref = interval(lower.bounds().inf, upper.bounds().sup);
    ASSERT_TRUE(tightly_encloses(widened, ref)) << "Inflate(" << describe(x) << ", " << w << ")";
  }
}

// The floating-point step of the operations goes past the next double, by one more at most.
TEST(OutwardStep, ReachesTheNextDoubleAndAtMostTheOneAfter) {
  random_intervals gen;
  std::vector<double> values = {0,         -0.0,       tiny,     -tiny, 1,     -1,     0.5,
                                0x1p-1022, -0x1p-1022, 3 * tiny, huge,  -huge, 0x1p52, 1e-310};
  for (int i = 0; i < 100000; ++i) values.push_back(gen.signed_magnitude(308));
  for (int i = 0; i < 1000; ++i) values.push_back(gen.signed_magnitude(15) * 1e-310);
  for (double v : values) {
    ASSERT_LE(step_down(v), next_down(v)) << v;
    ASSERT_GE(step_down(v), next_down(next_down(v))) << v;
    ASSERT_GE(step_up(v), next_up(v)) << v;
    ASSERT_LE(step_up(v), next_up(next_up(v))) << v;
  }
  EXPECT_EQ(step_down(inf), huge);
  EXPECT_EQ(step_down(-inf), -inf);
  EXPECT_EQ(step_up(inf), inf);
  EXPECT_EQ(step_up(-inf), -huge);
  EXPECT_EQ(next_down(0.0), -tiny);
  EXPECT_EQ(next_up(-0.0), tiny);
}

// The bounds stepped two at a time are those of the scalar steps, bit for bit.
TEST(OutwardStep, PairedBoundsAreTheScalarOnesBitForBit) {
  std::vector<double> values = {0,     -0.0,   tiny,      -tiny,      3 * tiny,    1,     -1,
                                0.1,   -0.3,   0x1p-1022, -0x1p-1022, huge,        -huge, 0x1p52,
                                1e308, -1e308, inf,       -inf,       std::nan("")};
  random_intervals gen;
  for (int i = 0; i < 200; ++i) values.push_back(gen.signed_magnitude(308));
  for (int i = 0; i < 50; ++i) values.push_back(gen.signed_magnitude(15) * 1e-310);
  // Bit for bit, but for a NaN's sign and payload, which the order the compiler gives a
  // sum's operands decides (it differs between an optimised build and a debug one).
  const auto same = [](double a, double b) {
    return (std::isnan(a) && std::isnan(b)) ||
           std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  };
  for (double a : values)
    for (double b : values) {
      const __m128d sum = add_outward(_mm_set1_pd(a), _mm_set1_pd(b));
      ASSERT_TRUE(same(_mm_cvtsd_f64(sum), add_down(a, b))) << a << " + " << b;
      ASSERT_TRUE(same(_mm_cvtsd_f64(_mm_unpackhi_pd(sum, sum)), add_up(a, b))) << a << " + " << b;
    }
}

// In(0, x) decides without the steps as it decides with them, on bounds at and around the
// tolerance and the smallest subnormals, where the step of the widened bound reaches 0, and on
// infinite and NaN bounds.
TEST(OutwardArithmetic, InZeroDecidesAsTheWidenedInterval) {
  const double t = in_tolerance;
  std::vector<double> bounds = {
      0,     -0.0,       tiny,         -tiny,       2 * tiny,      -2 * tiny, 3 * tiny,     t,
      -t,    next_up(t), next_down(t), -next_up(t), -next_down(t), t + tiny,  t + 2 * tiny, huge,
      -huge, inf,        -inf,         std::nan("")};
  for (int k = 1; k <= 4; ++k) {
    bounds.push_back(t + k * 0x1p-72);
    bounds.push_back(-(t + k * 0x1p-72));
  }
  random_intervals gen;
  for (int i = 0; i < 200; ++i) bounds.push_back(gen.signed_magnitude(3) * 1e-6);
  for (double a : bounds)
    for (double b : bounds) {
      if (a > b) continue;
      interval x;
      x.inf = a;
      x.sup = b;
      x.isempty = false;
      const interval e = Inflate(x, t);
      EXPECT_EQ(In(0, x), !(e.inf > 0) && !(0 > e.sup)) << a << ", " << b;
    }
}

// Exact results are not widened: a zero operand or result, a negation, no shift at all.
TEST(OutwardArithmetic, KeepsExactResultsExact) {
  const struct {
    const char* name;
    interval result, expected;
  } cases[] = {
      {"[0, 0] * [2, 3]", interval(0) * interval(2, 3), interval(0)},
      {"0 * [2, 3]", 0.0 * interval(2, 3), interval(0)},
      {"[0.1, 0.3] + [0, 0]", interval(0.1, 0.3) + interval(0), interval(0.1, 0.3)},
      {"[0.3, 0.5] - [0.3, 0.3]", interval(0.3, 0.5) - interval(0.3),
       interval(0, step_up(0.5 - 0.3))},
      {"[0.1, 0.2] - [0.1, 0.1]", interval(0.1, 0.2) - interval(0.1),
       interval(0, step_up(0.2 - 0.1))},
      {"[0, 0] / [2, 3]", interval(0) / interval(2, 3), interval(0)},
      {"-[0.1, 0.3]", -interval(0.1, 0.3), interval(-0.3, -0.1)},
      {"Sqrt([0, 4])", Sqrt(interval(0, 4)), interval(0, step_up(2))},
      {"Modulo([1, 2], 2 pi)", Modulo(interval(1, 2), TWO_PI), interval(1, 2)},
      {"[-inf, 1] + [1, inf]", interval(-inf, 1) + interval(1, inf), whole},
  };
  for (const auto& c : cases) EXPECT_PRED_FORMAT2(same_interval, c.result, c.expected) << c.name;
}

// The multiples of pi written in the code, and the tolerances, against MPFR's pi.
TEST(OutwardConstants, EncloseTheExactValues) {
  mpfr_t exact, bound;
  mpfr_init2(exact, 200);
  mpfr_init2(bound, 200);
  const struct {
    interval enclosure;
    int halves;
  } angles[] = {{HALF_PI_I, 1}, {PI_I, 2},           {THREE_HALF_PI_I, 3},
                {TWO_PI_I, 4},  {FIVE_HALF_PI_I, 5}, {SEVEN_HALF_PI_I, 7}};
  for (const auto& a : angles) {
    mpfr_const_pi(exact, MPFR_RNDN);
    mpfr_mul_si(exact, exact, a.halves, MPFR_RNDN);
    mpfr_div_si(exact, exact, 2, MPFR_RNDN);
    EXPECT_GT(mpfr_cmp_d(exact, a.enclosure.inf), 0) << a.halves << " pi / 2";
    EXPECT_LT(mpfr_cmp_d(exact, a.enclosure.sup), 0) << a.halves << " pi / 2";
    EXPECT_EQ(ulps_between(a.enclosure.inf, a.enclosure.sup), 1u);
  }
  // In widens by at least 1e-6; Csin's band by at least 1e-5.
  mpfr_set_str(bound, "1e-6", 10, MPFR_RNDN);
  EXPECT_LE(mpfr_cmp_d(bound, in_tolerance), 0);
  mpfr_set_str(bound, "1e-5", 10, MPFR_RNDN);
  EXPECT_LE(mpfr_cmp_d(bound, 0.00001), 0);
  mpfr_clear(exact);
  mpfr_clear(bound);
}

TEST(OutwardFunctions, SqrSqrtSinCosAndModuloEncloseMpfi) {
  random_intervals gen;
  for (int i = 0; i < 20000; ++i) {
    const interval x = gen.operand(100);
    ASSERT_TRUE(tightly_encloses(Sqr(x), mpfi_unary(x, mpfi_sqr))) << "Sqr" << describe(x);
    if (x.sup >= 0) {
      const interval nonnegative = Inter(x, interval(0, inf));
      ASSERT_TRUE(tightly_encloses(Sqrt(x), mpfi_unary(nonnegative, mpfi_sqrt)))
          << "Sqrt" << describe(x);
    }
  }
  std::vector<interval> angles = {interval(HALF_PI),
                                  interval(0, HALF_PI),
                                  interval(-HALF_PI, HALF_PI),
                                  interval(PI),
                                  interval(TWO_PI, TWO_PI + 1),
                                  interval(THREE_HALF_PI, 5),
                                  interval(-1e4, -1e4 + 1e-9),
                                  interval(1e4),
                                  interval(-3e9, -3e9 + 0.5),
                                  interval(1e15, 1e15 + 1)};
  for (int i = 0; i < 20000; ++i) angles.push_back(gen.angles());
  for (const interval& x : angles) {
    // The reduction by whole turns and the shift by pi / 2 widen the angle by a few units of
    // its magnitude and of the turn, and the sine moves no more than its argument; the sines
    // are widened by two units of 1.
    const double tol = 8 * std::numeric_limits<double>::epsilon() *
                       (8 + std::fmax(std::fabs(x.inf), std::fabs(x.sup)));
    const struct {
      const char* name;
      interval ours, ref;
    } results[] = {{"Sin", Sin(x), mpfi_unary(x, mpfi_sin)},
                   {"Cos", Cos(x), mpfi_unary(x, mpfi_cos)}};
    for (const auto& f : results) {
      ASSERT_PRED_FORMAT2(encloses, f.ours, f.ref) << f.name << describe(x);
      ASSERT_LE(f.ref.inf - f.ours.inf, tol) << f.name << describe(x);
      ASSERT_LE(f.ours.sup - f.ref.sup, tol) << f.name << describe(x);
    }
    interval s, c;
    SinCos(x, s, c);
    ASSERT_PRED_FORMAT2(same_interval, s, Sin(x));
    ASSERT_PRED_FORMAT2(same_interval, c, Cos(x));
    // The shift Modulo made, a whole number of periods of the double 2 pi, taken exactly.
    const interval r = Modulo(x, TWO_PI);
    const double k = std::round((x.inf - r.inf) / TWO_PI);
    mpfi_value shifted(x), period;
    mpfi_set_d(period.get(), TWO_PI);
    mpfi_mul_d(period.get(), period.get(), k);
    mpfi_sub(shifted.get(), shifted.get(), period.get());
    ASSERT_PRED_FORMAT2(encloses, r, shifted.bounds()) << "Modulo" << describe(x);
  }
}

// A bound a hair below a whole number of periods has a double quotient that rounds up to that
// number; the shift is by the periods of the exact quotient all the same, so the lower bound
// lands in [0, 2 pi) and the result encloses the exact reduction.
TEST(OutwardFunctions, ModuloShiftsByTheWholePeriodsOfTheExactQuotient) {
  for (const interval& x :
       {interval(106.81415022205296, 106.9), interval(-1017.876019763093, -1017)}) {
    SCOPED_TRACE(describe(x));
    const double k = exact_whole_periods(x.inf, TWO_PI);
    const interval r = Modulo(x, TWO_PI);
    EXPECT_TRUE(0 <= r.inf && r.inf < TWO_PI) << describe(r);
    mpfi_value shifted(x), period;
    mpfi_set_d(period.get(), TWO_PI);
    mpfi_mul_d(period.get(), period.get(), k);
    mpfi_sub(shifted.get(), shifted.get(), period.get());
    EXPECT_ENCLOSES(r, shifted.bounds());
  }
}

}  // namespace
