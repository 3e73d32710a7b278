// The threads that share a paving's levels. share_out(threads, count, task) runs task(k) for
// every k in [0, count), on the calling thread and on up to threads - 1 workers of a pool kept
// for that count, and returns once every call has returned.
//
// The pieces are handed out one at a time to whichever thread asks next, so a thread whose
// core is shared with another process only holds up the piece it is running; the caller
// takes pieces too, so the work goes on before any worker has woken. A worker with nothing to
// do spins for a few tens of microseconds (a paving's next level mostly comes by then), then
// sleeps in the kernel until the next job, so that it never keeps a core from whoever else
// needs it. Which thread runs which piece is left to chance: tasks must not depend on it.
#pragma once

#include <utility>

// Runs task(context, k) for every k in [0, count). A pool that another caller is using at the
// time leaves the whole job to this one, on the calling thread.
void share_out(int threads, int count, void (*task)(void* context, int k), void* context);

template <class Task>
void share_out(int threads, int count, Task&& task) {
  using task_type = std::remove_reference_t<Task>;
  share_out(
      threads, count, [](void* context, int k) { (*static_cast<task_type*>(context))(k); },
      const_cast<void*>(static_cast<const void*>(&task)));
}
