/*
 * Counts the live sections and keeps one pending signal, both in lock-free atomics that a signal
 * handler can use.
 */
#include "files/commit_section.h"

#include <signal.h>

#include <atomic>

namespace {
std::atomic<int> sections{0};
std::atomic<int> held{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads these");
}  // namespace

bool commit_under_way() { return sections.load() > 0; }

bool hold_until_commit_ends(int signal) {
  // Stored before the count is read, so that a section ending in between finds it; the other way
  // round the signal could be lost.
  held.store(signal);
  if (commit_under_way()) return true;
  held.store(0);
  return false;
}

commit_section::commit_section() { ++sections; }

commit_section::~commit_section() {
  if (--sections > 0) return;
  if (const int signal = held.exchange(0)) {
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    ::sigaction(signal, &plain, nullptr);
    ::raise(signal);
  }
}
