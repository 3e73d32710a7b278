// The state contraction runs thousands of times per paving and allocates nothing once a
// thread has made its first call. Every allocation of this binary is counted, so the test
// has a binary of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "observer/map_contractors.h"
#include "support/observers.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {
// An observer with a full window of readings taken from a pose moving across the room, as
// the paving of the next step finds it.
observer observer_with_full_window(int window_size) {
  observer o = ready_observer(room_settings(window_size, 1), pillar_room_map());
  double x = 3, y = 2, heading = 0.4;
  for (int k = 0; k < 2 * window_size; ++k) {
    const bool still = k < window_size;
    const double speed = still ? 0 : 0.3, turn_rate = still ? 0 : 0.1, dt = 0.14;
    const double beam = -2.5 + 1.9 * k;
    const double range = expected_range(x, y, heading + beam, o.map);
    o.localise(turn_rate, speed, range, beam, heading + o.settings.heading_offset, dt,
               o.settings.dynamic_bisections);
    x += dt * speed * std::cos(heading);
    y += dt * speed * std::sin(heading);
    heading += dt * turn_rate;
  }
  return o;
}

TEST(ContractAllocations, NoneAfterTheFirstCall) {
  for (int window_size : {5, 12, 30}) {
    SCOPED_TRACE("window " + std::to_string(window_size));
    const observer o = observer_with_full_window(window_size);
    ASSERT_FALSE(o.state.is_empty());
    box first = o.state;
    o.contract(first);
    const long before = allocations.load();
    for (int k = 0; k < 50; ++k) {
      box X = o.state;
      X[1] = Inflate(X[1], 0.01 * k);
      o.contract(X);
    }
    EXPECT_EQ(allocations.load() - before, 0);
  }
}
}  // namespace
