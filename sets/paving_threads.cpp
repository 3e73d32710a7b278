#include <sched.h>

#include <algorithm>
#include <thread>

#include "sets/paving.h"

int paving_threads(int requested) {
  if (requested > 0) return requested;
  int cores = 0;
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = CPU_COUNT(&allowed);
  if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, paving_threads_cap);
}
