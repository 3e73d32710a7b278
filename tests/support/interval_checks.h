// Exact comparison of intervals for tests: the flag and both stored bounds must match, so an
// empty result is checked for its -999 bounds too. Failures print every bound with 17 digits.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "interval/interval.h"

// Fields set as given, bypassing the ordering of the two-real constructor.
inline interval raw_interval(double inf, double sup, bool empty = false) {
  interval x;
  x.inf = inf;
  x.sup = sup;
  x.isempty = empty;
  return x;
}

inline std::string describe(const interval& x) {
  char text[96];
  std::snprintf(text, sizeof text, "%s[%.17g, %.17g]", x.isempty ? "empty " : "", x.inf, x.sup);
  return text;
}

inline bool same_bound(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

inline ::testing::AssertionResult same_interval(const char* actual_text, const char* expected_text,
                                                const interval& actual, const interval& expected) {
  if (actual.isempty == expected.isempty && same_bound(actual.inf, expected.inf) &&
      same_bound(actual.sup, expected.sup))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual_text << " is " << describe(actual) << ", "
                                       << expected_text << " is " << describe(expected);
}

#define EXPECT_SAME_INTERVAL(actual, expected) EXPECT_PRED_FORMAT2(same_interval, actual, expected)
