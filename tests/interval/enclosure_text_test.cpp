// The outward text of intervals: the bounds as written still hold what was computed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>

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

}  // namespace
