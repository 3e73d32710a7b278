// SinCos remembers the sine and cosine of the latest angles of each thread, found by the bits
// of their bounds, and cached_sin the sine of the latest bounds: whatever their tables hold, a
// call gives bit for bit what Sin and Cos, or std::sin, give.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "interval/functions.h"
#include "interval/sine_cache.h"
#include "support/interval_checks.h"
#include "support/random_intervals.h"

namespace {

// Far more angles than the table has slots, so that most slots are taken in turn by several:
// random ones; a grid whose bounds are neighbouring doubles, and two families that share one
// bound, so that angles alike in all but a few bits meet in a slot; points of either zero.
std::vector<interval> many_angles() {
  random_intervals gen;
  std::vector<interval> angles = {raw_interval(0.0, 0.0), raw_interval(-0.0, -0.0),
                                  raw_interval(-0.0, 1), raw_interval(0.0, 1), interval()};
  for (int i = 0; i < 4000; ++i) angles.push_back(gen.angles());
  double lower = 0.5;
  for (int i = 0; i < 64; ++i, lower = next_up(lower)) {
    double upper = 0.7;
    for (int j = 0; j < 64; ++j, upper = next_up(upper)) angles.push_back(interval(lower, upper));
  }
  double upper = 0.7;
  lower = -0.2;
  for (int i = 0; i < 4000; ++i, upper = next_up(upper), lower = next_down(lower)) {
    angles.push_back(interval(0.5, upper));
    angles.push_back(interval(lower, 0.9));
  }
  return angles;
}

struct sin_cos {
  interval sine, cosine;
};

std::vector<sin_cos> fresh_results(const std::vector<interval>& angles) {
  std::vector<sin_cos> results;
  for (const interval& x : angles) results.push_back({Sin(x), Cos(x)});
  return results;
}

// The angles from first on, round to the start, each asked twice in a row; the count of
// results that are not those of Sin and Cos bit for bit. The first failure is described.
int cache_misses(const std::vector<interval>& angles, const std::vector<sin_cos>& expected,
                 std::size_t first, std::string& failure) {
  int wrong = 0;
  for (std::size_t n = 0; n < angles.size(); ++n) {
    const std::size_t k = (first + n) % angles.size();
    for (int repeat = 0; repeat < 2; ++repeat) {
      interval sine, cosine;
      SinCos(angles[k], sine, cosine);
      if (same_bits(sine, expected[k].sine) && same_bits(cosine, expected[k].cosine)) continue;
      if (wrong++ == 0) {
        failure = "SinCos" + describe(angles[k]) + " gave " + describe(sine) + " and " +
                  describe(cosine) + ", Sin and Cos give " + describe(expected[k].sine) + " and " +
                  describe(expected[k].cosine);
      }
    }
  }
  return wrong;
}

TEST(SinCos, GivesWhatSinAndCosGiveWhateverTheCacheHeld) {
  const std::vector<interval> angles = many_angles();
  const std::vector<sin_cos> expected = fresh_results(angles);
  // A sine of -0 is -0: the two zero points differ in the sine's bits alone.
  ASSERT_FALSE(same_bits(expected[0].sine, expected[1].sine));
  // Forward from the start, then from the middle, so that each angle finds its slot taken by
  // another, or by itself from the pass before.
  for (const std::size_t first : {std::size_t{0}, angles.size() / 2}) {
    std::string failure;
    EXPECT_EQ(cache_misses(angles, expected, first, failure), 0) << failure;
  }
}

// Threads that go through the same angles from different places write the same slots with
// different angles at once; each thread's results are still its own angles'.
TEST(SinCos, EachThreadGetsTheResultsOfItsOwnAngles) {
  const std::vector<interval> angles = many_angles();
  const std::vector<sin_cos> expected = fresh_results(angles);
  constexpr int threads = 4, passes = 3;
  std::vector<int> wrong(threads);
  std::vector<std::string> failures(threads);
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&, t] {
      for (int pass = 0; pass < passes; ++pass) {
        const std::size_t first = (t * 7 + pass) * angles.size() / (threads * 7);
        wrong[t] += cache_misses(angles, expected, first, failures[t]);
      }
    });
  }
  for (std::thread& r : running) r.join();
  for (int t = 0; t < threads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t << ": " << failures[t];
}

// Arguments that share a slot of the sine table: v, then the first doubles above it that land
// where it does.
std::vector<double> sharing_a_slot(double v, int count) {
  const auto slot = [](double a) {
    return (std::bit_cast<std::uint64_t>(a) * 0x9E3779B97F4A7C15ull) >> (64 - sine_slots_log2);
  };
  std::vector<double> same{v};
  for (double u = next_up(v); static_cast<int>(same.size()) < count; u = next_up(u))
    if (slot(u) == slot(v)) same.push_back(u);
  return same;
}

TEST(CachedSin, GivesWhatStdSinGivesWhateverTheTableHeld) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  // An empty slot holds +0: -0 finds its slot and must not take +0's sine.
  std::vector<double> arguments = {0.0,
                                   -0.0,
                                   infinity,
                                   -infinity,
                                   std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::denorm_min(),
                                   1e300};
  for (double v : sharing_a_slot(0.0, 4)) arguments.push_back(v);
  for (double v : sharing_a_slot(1.25, 6)) arguments.push_back(v);
  random_intervals gen;
  for (int i = 0; i < 40000; ++i) arguments.push_back(gen.angles().inf);
  // Twice over in order, then backwards, each argument asked twice in a row.
  int wrong = 0;
  std::string failure;
  for (int pass = 0; pass < 3; ++pass) {
    for (std::size_t n = 0; n < arguments.size(); ++n) {
      const double v = arguments[pass < 2 ? n : arguments.size() - 1 - n];
      const std::uint64_t expected = std::bit_cast<std::uint64_t>(std::sin(v));
      for (int repeat = 0; repeat < 2; ++repeat) {
        const double s = cached_sin(v);
        if (std::bit_cast<std::uint64_t>(s) == expected) continue;
        if (wrong++ == 0)
          failure = "cached_sin(" + std::to_string(v) + ") = " + std::to_string(s) + ", std::sin " +
                    std::to_string(std::sin(v));
      }
    }
  }
  EXPECT_EQ(wrong, 0) << failure;
}

}  // namespace
