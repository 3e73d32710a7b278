// Boxes for tests, written as their coordinates, and their exact comparison: the dimension,
// each coordinate's flag and both stored bounds must match.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "sets/box.h"
#include "support/interval_checks.h"

inline box make_box(std::initializer_list<interval> coordinates) {
  box b(static_cast<int>(coordinates.size()));
  int i = 1;
  for (const interval& c : coordinates) b[i++] = c;
  return b;
}

// A pose box: x, y and the heading.
inline box pose_box(interval x, interval y, interval heading) { return make_box({x, y, heading}); }

inline std::string describe(const box& b) {
  std::string text = "(";
  for (int i = 1; i <= b.dim(); ++i) text += (i > 1 ? ", " : "") + describe(b[i]);
  return text + ")";
}

inline ::testing::AssertionResult same_box(const char* actual_text, const char* expected_text,
                                           const box& actual, const box& expected) {
  bool same = actual.dim() == expected.dim();
  for (int i = 1; same && i <= actual.dim(); ++i)
    same = same_interval("", "", actual[i], expected[i]);
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual_text << " is " << describe(actual) << ", "
                                       << expected_text << " is " << describe(expected);
}

#define EXPECT_SAME_BOX(actual, expected) EXPECT_PRED_FORMAT2(same_box, actual, expected)

// The same dimension and, coordinate by coordinate, the same bits (same_bits of the
// intervals): -0 is not 0 and a NaN equals itself.
inline bool same_bits(const box& a, const box& b) {
  if (a.dim() != b.dim()) return false;
  for (int i = 1; i <= a.dim(); ++i)
    if (!same_bits(a[i], b[i])) return false;
  return true;
}
