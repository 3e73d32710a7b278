/*
 * Checks how FloatToStr writes numbers: up to fifteen significant digits, an exponent only at the
 * extremes, and a separator the caller may choose.
 */
#include "mission/status_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
struct float_case {
  double value;
  const char* text;
};

TEST(FloatToStr, GeneralFormatWithFifteenDigits) {
  // 0.1 + 0.2 is slightly above 0.3, but the excess lies past the fifteenth digit; 1e15 would need
  // sixteen and takes an exponent.
  const float_case cases[] = {
      {0, "0"},
      {42, "42"},
      {-3, "-3"},
      {0.135, "0.135"},
      {12.34, "12.34"},
      {-0.5, "-0.5"},
      {1.0 / 3, "0.333333333333333"},
      {0.1 + 0.2, "0.3"},
      {2.0 / 3 * 1e3, "666.666666666667"},
      {123456789012345, "123456789012345"},
      {1e15, "1E15"},
      {1.5e20, "1.5E20"},
      {0.00001, "0.00001"},
      {1e-6, "1E-6"},
      {-1.25e-7, "-1.25E-7"},
      {std::floor(12.3456 * 100) * 0.01, "12.34"},
  };
  for (const float_case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FloatToStr(c.value), c.text);
  }
}

TEST(FloatToStr, UsesTheGivenDecimalSeparator) {
  EXPECT_EQ(FloatToStr(12.34, ','), "12,34");
  EXPECT_EQ(FloatToStr(0.00001, ','), "0,00001");
  EXPECT_EQ(FloatToStr(1.5e20, ','), "1,5E20");
  // A whole number gets no separator.
  EXPECT_EQ(FloatToStr(42, ','), "42");
}
}  // namespace
