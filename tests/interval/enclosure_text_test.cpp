// The outward text of intervals: the bounds as written still hold what was computed.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "interval/interval.h"
#include "mpfi_reference.h"
#include "support/interval_checks.h"
#include "support/random_intervals.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

std::string enclosure_text(const interval& x, int precision = 6) {
  std::ostringstream os;
  os.precision(precision);
  write_enclosure(os, x);
  return os.str();
}

TEST(EnclosureText, RoundsEachBoundOutwardAtFourteenDigits) {
  const struct {
    interval x;
    int precision;
    const char* text;
  } cases[] = {
      // Exact bounds and special values keep the texts of the plain output.
      {interval(), 6, "EmptyInterval"},
      {interval(3), 6, "3"},
      {interval(1, 2.5), 6, "[1, 2.5] "},
      {interval(-inf, inf), 6, "[-inf, inf] "},
      {interval(0, 9), 6, "[0, 9] "},
      // Rounded to nearest, 1/3 goes down and 2/3 up; here each goes the way its side needs.
      {interval(1.0 / 3, 2.0 / 3), 6, "[0.33333333333333, 0.66666666666667] "},
      {interval(2.0 / 3, 1), 6, "[0.66666666666666, 1] "},
      {interval(0, 1.0 / 3), 6, "[0, 0.33333333333334] "},
      {interval(-1.0 / 3, 0), 6, "[-0.33333333333334, 0] "},
      {interval(-2.0 / 3, -1.0 / 3), 6, "[-0.66666666666667, -0.33333333333333] "},
      // The moved digit carries into the next decade, both ways.
      {interval(0.99999999999999999 - 1e-15, 9.999999999999996), 6, "[0.99999999999999, 10] "},
      {interval(1.0000000000000002, 2), 6, "[1, 2] "},
      // The doubles of 0.1 and 0.3 lie above and below them: both texts are outward already.
      {interval(0.1, 0.3), 6, "[0.1, 0.3] "},
      {interval(-0.3, -0.1), 6, "[-0.3, -0.1] "},
      {interval(0.3, 0.7), 6, "[0.29999999999999, 0.7] "},
      {interval(1e-300 / 3, 1e300 / 3), 6, "[3.3333333333333e-301, 3.3333333333334e+299] "},
      // A point is written alone only when its text at the stream's digits is exact.
      {interval(0.5), 6, "0.5"},
      {interval(0.1), 6, "[0.1, 0.10000000000001] "},
      {interval(1.0 / 3), 14, "[0.33333333333333, 0.33333333333334] "},
  };
  for (const auto& c : cases) EXPECT_EQ(enclosure_text(c.x, c.precision), c.text) << describe(c.x);
}

// Read back exactly (MPFR reads a decimal to the nearest double in the right direction), each
// written lower bound is at or below the computed one and each upper bound at or above.
TEST(EnclosureText, WrittenBoundsEncloseTheComputedOnes) {
  random_intervals gen;
  mpfr_t bound;
  mpfr_init2(bound, 2000);
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    const interval x = gen.operand(300);
    if (!(x.inf < x.sup)) continue;
    ++checked;
    const std::string text = enclosure_text(x);
    ASSERT_EQ(text.front(), '[') << text;
    const std::size_t comma = text.find(", ");
    const std::string lower = text.substr(1, comma - 1);
    const std::string upper = text.substr(comma + 2, text.size() - comma - 4);
    ASSERT_EQ(mpfr_set_str(bound, lower.c_str(), 10, MPFR_RNDN), 0) << text;
    ASSERT_LE(mpfr_cmp_d(bound, x.inf), 0) << describe(x) << " written " << text;
    ASSERT_EQ(mpfr_set_str(bound, upper.c_str(), 10, MPFR_RNDN), 0) << text;
    ASSERT_GE(mpfr_cmp_d(bound, x.sup), 0) << describe(x) << " written " << text;
    // No wider than one unit of the fourteenth digit beyond the nearest text.
    ASSERT_LE(std::fabs(std::strtod(lower.c_str(), nullptr) - x.inf), 1e-13 * std::fabs(x.inf))
        << text;
  }
  mpfr_clear(bound);
  // Most draws have two distinct bounds; the test is not left to a handful of them.
  EXPECT_GT(checked, 10000);
}

// The bounds where the text's digits are fewest or its decimal next to the double's range:
// the largest doubles, whose upper text lies beyond the largest double, and the
// subnormals, whose doubles hold fewer than fourteen digits. Each written bound is checked
// against MPFR on its side, and is the nearest fourteen-digit decimal on that side: less
// than one unit of its fourteenth digit away.
TEST(EnclosureText, ExtremeBoundsAgainstMpfr) {
  constexpr double largest = std::numeric_limits<double>::max();
  constexpr double smallest = std::numeric_limits<double>::denorm_min();
  constexpr double normal = std::numeric_limits<double>::min();
  std::vector<double> values = {largest,
                                std::nextafter(largest, 0.0),
                                1.7976931348623e308,
                                1e308,
                                normal,
                                std::nextafter(normal, 0.0),
                                std::nextafter(normal, 1.0),
                                smallest,
                                2 * smallest,
                                3 * smallest,
                                1e-310,
                                1e-320,
                                4.9406564584124e-324,
                                2.2250738585072e-308};
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t bits = rng();
    // A subnormal (exponent field 0), and a double of the largest binade.
    values.push_back(std::bit_cast<double>(bits & 0x000FFFFFFFFFFFFFull));
    values.push_back(std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFull) | 0x7FE0000000000000ull));
  }
  mpfr_t written, gap, unit;
  mpfr_inits2(4096, written, gap, unit, static_cast<mpfr_ptr>(nullptr));
  const auto check = [&](const std::string& text, double v, bool lower) {
    // Read rounded towards v's side of the text: when even that lies on the right side of
    // v, the text itself does.
    ASSERT_EQ(mpfr_set_str(written, text.c_str(), 10, lower ? MPFR_RNDU : MPFR_RNDD), 0) << text;
    if (lower)
      ASSERT_LE(mpfr_cmp_d(written, v), 0) << text << " above " << v;
    else
      ASSERT_GE(mpfr_cmp_d(written, v), 0) << text << " below " << v;
    mpfr_sub_d(gap, written, v, MPFR_RNDN);
    mpfr_abs(gap, gap, MPFR_RNDN);
    const long leading = static_cast<long>(std::floor(std::log10(std::fabs(v))));
    mpfr_set_si(unit, 10, MPFR_RNDN);
    mpfr_pow_si(unit, unit, leading - 13 + 1, MPFR_RNDN);  // a unit of the 14th digit, * 10
    ASSERT_LT(mpfr_cmp(gap, unit), 0) << text << " for " << v;
  };
  int checked = 0;
  for (const double magnitude : values) {
    if (magnitude == 0) continue;
    for (const double v : {magnitude, -magnitude}) {
      const std::string low = enclosure_text(interval(v, std::nextafter(v, inf)));
      const std::string high = enclosure_text(interval(std::nextafter(v, -inf), v));
      if (std::isfinite(std::nextafter(v, inf))) check(low.substr(1, low.find(", ") - 1), v, true);
      if (std::isfinite(std::nextafter(v, -inf)))
        check(high.substr(high.find(", ") + 2, high.size() - high.find(", ") - 4), v, false);
      ++checked;
    }
  }
  mpfr_clears(written, gap, unit, static_cast<mpfr_ptr>(nullptr));
  EXPECT_GT(checked, 40000);
  // The cases that were written wrong: the largest double as 0, a subnormal on the wrong side.
  EXPECT_EQ(enclosure_text(interval(-1, largest)), "[-1, 1.7976931348624e+308] ");
  EXPECT_EQ(enclosure_text(interval(-largest, -1)), "[-1.7976931348624e+308, -1] ");
  EXPECT_EQ(enclosure_text(interval(smallest, 2 * smallest)),
            "[4.9406564584124e-324, 9.881312916825e-324] ");
}

}  // namespace
