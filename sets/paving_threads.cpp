/*
 * Settles a paving's thread count from the request, the process's CPU affinity and the split
 * budget.
 */
#include <sched.h>

#include <algorithm>
#include <thread>

#include "sets/paving.h"

int paving_threads(int requested, int budget) {
  if (requested > 0) return requested;
  int cores = 0;
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = CPU_COUNT(&allowed);
  if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
  // A budget of 100 allows 3 threads.
  const int useful = std::max(budget, 0) / pieces_per_thread;
  return std::clamp(std::min(cores, useful), 1, paving_threads_cap);
}
