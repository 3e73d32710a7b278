// The threads that share a paving's levels: every piece of every job runs once, whatever the
// thread count, the job's size and how long its pieces take, and whoever else shares the pool.
#include "sets/paving_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/random_seed.h"

namespace {
// Jobs one after the other, as a paving's levels come, of random sizes and thread counts, some
// pieces much slower than the rest: the count of runs of each piece after each job.
int pieces_not_run_once(std::mt19937_64& rng, int jobs) {
  int wrong = 0;
  for (int job = 0; job < jobs; ++job) {
    const int threads = 1 + static_cast<int>(rng() % 8);
    const int count = static_cast<int>(rng() % (job % 7 == 0 ? 2000 : 40));
    const int slow = static_cast<int>(rng() % 50);
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
    share_out(threads, count, [&](int k) {
      if (k == slow) std::this_thread::sleep_for(std::chrono::microseconds(200));
      runs[static_cast<std::size_t>(k)].fetch_add(1);
    });
    for (const std::atomic<int>& r : runs) wrong += r.load() != 1;
  }
  return wrong;
}

TEST(PavingWorkers, EveryPieceOfEveryJobRunsOnce) {
  std::mt19937_64 rng = test_rng();
  EXPECT_EQ(pieces_not_run_once(rng, 3000), 0);
}

// Callers on several threads share the pools at once: one that finds its pool taken runs its
// job alone, and every job still gets each piece run once.
TEST(PavingWorkers, CallersThatShareAPoolEachGetTheirJobDone) {
  constexpr int callers = 4;
  std::vector<int> wrong(callers);
  std::vector<std::thread> running;
  for (int c = 0; c < callers; ++c) {
    running.emplace_back([&wrong, c] {
      std::mt19937_64 rng(test_seed() + static_cast<std::uint64_t>(c));
      wrong[c] = pieces_not_run_once(rng, 500);
    });
  }
  for (std::thread& t : running) t.join();
  for (int c = 0; c < callers; ++c) EXPECT_EQ(wrong[c], 0) << "caller " << c;
}
}  // namespace
