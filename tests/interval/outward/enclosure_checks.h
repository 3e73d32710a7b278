// Checks for the core compiled with outward rounding: a result encloses the exact one when it
// holds MPFI's, which is the tightest pair of doubles around it; and it is tight when each
// bound lies at most two doubles beyond MPFI's: one for the step past the nearest result, one
// more where the step goes one further (near a power of two, among the subnormals).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "../mpfi_reference.h"
#include "support/interval_checks.h"

inline ::testing::AssertionResult encloses(const char* ours_text, const char* exact_text,
                                           const interval& ours, const interval& exact) {
  if (!ours.isempty && ours.inf <= exact.inf && exact.sup <= ours.sup)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << ours_text << " = " << describe(ours) << " does not enclose " << exact_text << " = "
         << describe(exact);
}
#define EXPECT_ENCLOSES(ours, exact) EXPECT_PRED_FORMAT2(encloses, ours, exact)

// Encloses, and no bound more than `ulps` doubles beyond MPFI's.
inline ::testing::AssertionResult tightly_encloses(const interval& ours, const interval& exact,
                                                   std::uint64_t ulps = 2) {
  auto held = encloses("result", "MPFI", ours, exact);
  if (!held) return held;
  if (ulps_between(ours.inf, exact.inf) <= ulps && ulps_between(ours.sup, exact.sup) <= ulps)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << describe(ours) << " is wider than MPFI's "
                                       << describe(exact) << " by more than " << ulps << " ulp";
}
