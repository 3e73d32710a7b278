// SinCos remembers the sine and cosine of the latest angles of each thread, found by the bits
// of their bounds: whatever its table holds, a call gives bit for bit what Sin and Cos give.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "interval/functions.h"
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

}  // namespace
