#include "sets/paving_workers.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// Sleeps while *word holds expected, and wakes up to count sleepers of word.
void futex_wait(std::atomic<std::uint32_t>& word, std::uint32_t expected) {
  ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected,
            nullptr, nullptr, 0);
}
void futex_wake(std::atomic<std::uint32_t>& word, int count) {
  ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr,
            nullptr, 0);
}

void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// How long a thread with nothing to do spins before it sleeps. Between two levels of a paving
// the caller only decides what to split, a few microseconds; between two pavings it also runs
// the small levels alone, and reads and logs a sample, a few hundred.
constexpr std::chrono::microseconds spin_time{50};

// Spins while pred() is false for at most spin_time; returns pred().
template <class Pred>
bool spin_until(Pred pred) {
  const auto until = std::chrono::steady_clock::now() + spin_time;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (pred()) return true;
      relax();
    }
    if (std::chrono::steady_clock::now() >= until) return pred();
  }
}

// The job's next piece, its count and its number, in one word, so that a piece is claimed
// only while the job it belongs to is the current one: 24 bits each for the next piece and
// the count, 16 for the job. A worker that reads the word of a finished job fails to claim.
constexpr int piece_bits = 24;
constexpr std::uint64_t piece_mask = (std::uint64_t{1} << piece_bits) - 1;
constexpr int most_pieces = static_cast<int>(piece_mask);

struct cursor {
  std::uint64_t word;
  int next() const { return static_cast<int>(word & piece_mask); }
  int count() const { return static_cast<int>((word >> piece_bits) & piece_mask); }
};

class worker_pool {
 public:
  explicit worker_pool(int workers) : parties_(workers + 1) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
  }
  // Never destroyed: its workers sleep until the process ends.
  worker_pool(const worker_pool&) = delete;

  std::mutex& busy() { return busy_; }

  // One job at a time, under busy().
  void run(int count, void (*task)(void*, int), void* context) {
    task_ = task;
    context_ = context;
    done_.store(0, std::memory_order_relaxed);
    job_ = (job_ + 1) & 0xFFFF;
    cursor_.store((job_ << (2 * piece_bits)) | (static_cast<std::uint64_t>(count) << piece_bits),
                  std::memory_order_release);
    signal_.fetch_add(1, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst) > 0) futex_wake(signal_, INT_MAX);

    take_pieces();
    const auto all_done = [&] { return static_cast<int>(done_.load()) == count; };
    if (spin_until(all_done)) return;
    caller_waits_.store(1, std::memory_order_seq_cst);
    for (std::uint32_t d = done_.load(); static_cast<int>(d) != count; d = done_.load())
      futex_wait(done_, d);
    caller_waits_.store(0, std::memory_order_relaxed);
  }

 private:
  // Claims and runs pieces of the current job until none is left. Each claim takes a run of
  // neighbouring pieces, a share of what is left that shrinks to one piece at the end: the
  // halves of one piece mostly share their heading, which the thread that runs both remembers,
  // and a slow thread still holds up little more than one piece.
  void take_pieces() {
    cursor c{cursor_.load(std::memory_order_acquire)};
    while (c.next() < c.count()) {
      const int run = std::max(1, (c.count() - c.next()) / (2 * parties_));
      if (!cursor_.compare_exchange_weak(c.word, c.word + run, std::memory_order_acquire)) continue;
      // The job cannot end before these pieces are done, so what it names stays valid.
      for (int k = c.next(); k < c.next() + run; ++k) task_(context_, k);
      const std::uint32_t finished = done_.fetch_add(run, std::memory_order_seq_cst) + run;
      if (static_cast<int>(finished) == c.count() && caller_waits_.load(std::memory_order_seq_cst))
        futex_wake(done_, 1);
      c.word = cursor_.load(std::memory_order_acquire);
    }
  }

  void work() {
    std::uint32_t seen = signal_.load(std::memory_order_acquire);
    for (;;) {
      const auto signalled = [&] { return signal_.load(std::memory_order_acquire) != seen; };
      if (!spin_until(signalled)) {
        sleepers_.fetch_add(1, std::memory_order_seq_cst);
        while (signal_.load(std::memory_order_seq_cst) == seen) futex_wait(signal_, seen);
        sleepers_.fetch_sub(1, std::memory_order_relaxed);
      }
      seen = signal_.load(std::memory_order_acquire);
      take_pieces();
    }
  }

  const int parties_;
  std::mutex busy_;
  std::uint64_t job_ = 0;
  void (*task_)(void*, int) = nullptr;
  void* context_ = nullptr;
  std::atomic<std::uint64_t> cursor_{0};
  std::atomic<std::uint32_t> done_{0};
  std::atomic<std::uint32_t> caller_waits_{0};
  std::atomic<std::uint32_t> signal_{0};
  std::atomic<int> sleepers_{0};
  std::vector<std::thread> threads_;
};

// The pool for a thread count, made on first use and kept: a run keeps its count throughout.
worker_pool& pool_for(int threads) {
  static std::mutex guard;
  static std::map<int, worker_pool*> pools;
  const std::lock_guard<std::mutex> lock(guard);
  worker_pool*& pool = pools[threads];
  if (pool == nullptr) pool = new worker_pool(threads - 1);
  return *pool;
}
}  // namespace

void share_out(int threads, int count, void (*task)(void*, int), void* context) {
  if (threads > 1 && count > 1 && count <= most_pieces) {
    worker_pool& pool = pool_for(threads);
    std::unique_lock<std::mutex> lock(pool.busy(), std::try_to_lock);
    if (lock.owns_lock()) {
      pool.run(count, task, context);
      return;
    }
  }
  for (int k = 0; k < count; ++k) task(context, k);
}
