// Paving by bisection: contracts a box until the contraction stalls (or a cap on its
// rounds is reached), splits what is left breadth first within a budget of splits, and
// returns the hull of the surviving pieces (dimension 0 when none survives). A view hears
// every piece as it leaves the queue, every piece kept, and the result; the counts, when
// asked for, what the paving did.
#pragma once

#include <vector>

#include "sets/box.h"
#include "sets/paving_workers.h"

// What a paving reports as it goes; every report does nothing by default.
class paving_view {
 public:
  virtual ~paving_view() = default;
  // Before the first piece; start is the box to pave.
  virtual void started(const box& /*start*/) {}
  // A piece as it left the queue, before it was contracted; it may be empty. Its report
  // comes just before that of the piece it contracted to, if that was kept.
  virtual void piece_taken(const box& /*piece*/) {}
  // A contracted piece that the budget no longer lets split, kept for the hull.
  virtual void piece_kept(const box& /*piece*/) {}
  // The hull of the kept pieces, dimension 0 when none was kept.
  virtual void result(const box& /*hull*/) {}
};

// A view that ignores every report; it holds nothing, so every paving may share it.
inline paving_view& no_paving_view() {
  static paving_view none;
  return none;
}

// What one paving did: the pieces it split in two, the calls of the contractor, and the
// pieces it kept for the hull.
struct paving_counts {
  int splits = 0;
  int contractions = 0;
  int kept = 0;
};

// The fixpoint loop ends once a contraction moves no bound by this much.
inline constexpr double sivia_fixpoint_tolerance = 0.05;
// ... or after this many contractions. A piece of a mission stalls within a few (at most 6
// over the examples, the reference missions and some thousand simulated ones); a very wide
// box narrowed a little at every round would otherwise keep the loop going for hours.
inline constexpr int sivia_fixpoint_rounds = 100;

// Contracts a box until a contraction moves no bound by the tolerance, empties it, or the
// rounds run out; what is left is then split or kept as a stalled piece would be. Returns
// the contractions made.
template <class Contractor>
int contract_to_fixpoint(const Contractor& contractor, box& current) {
  box before;
  int rounds = 0;
  do {
    before = current;
    contractor.contract(current);
  } while (++rounds < sivia_fixpoint_rounds && !current.is_empty() &&
           Distance(before, current) >= sivia_fixpoint_tolerance);
  return rounds;
}

// The threads pavings of at most `budget` splits use when `requested` threads are asked
// for: a count stands; 0 takes the cores this process may run on, but no more than one per
// pieces_per_thread splits of the budget, since a small paving's levels are too few and too
// short to pay the threads' cost; and at most paving_threads_cap.
int paving_threads(int requested, int budget);
inline constexpr int pieces_per_thread = 32;
inline constexpr int paving_threads_cap = 8;

// The queues of a paving, kept per thread for the next paving on it, so that the pavings of
// a replay after the first allocate next to nothing. A paving begun while another runs on the
// same thread (by its contractor or its view) makes queues of its own.
struct paving_queues {
  std::vector<box> level, contracted, next, kept;
  std::vector<int> rounds;
  bool busy = false;
};
inline thread_local paving_queues thread_paving_queues;

// Holds the thread's queues for one paving, or queues of its own when those are busy.
class held_paving_queues {
 public:
  held_paving_queues() : queues_(thread_paving_queues.busy ? own_ : thread_paving_queues) {
    queues_.busy = true;
  }
  ~held_paving_queues() { queues_.busy = false; }
  held_paving_queues(const held_paving_queues&) = delete;
  held_paving_queues& operator=(const held_paving_queues&) = delete;
  paving_queues& operator*() { return queues_; }

 private:
  paving_queues own_;
  paving_queues& queues_;
};

// Contractor is anything with contract(box&) that narrows a box in place. With more than
// one thread, the pieces of each level of two pieces or more are contracted at once on
// several threads (a piece's contraction over the window takes far longer than handing it
// out, so even a level of two gains), and contract must then be safe to call
// concurrently on different boxes. Every decision that depends on order (split or keep,
// the count of splits, the reports, the order of the kept pieces) is taken afterwards in
// queue order on the calling thread, so the result and the reports are the same for every
// thread count. counts, when given, gets what the paving did, summed in queue order too.
template <class Contractor>
box Sivia(const Contractor& contractor, const box& start, int budget,
          paving_view& view = no_paving_view(), int threads = 1, paving_counts* counts = nullptr) {
  // Breadth first: a level's pieces all leave the queue before the first of their halves.
  held_paving_queues held;
  paving_queues& queues = *held;
  std::vector<box>& level = queues.level;
  std::vector<box>& contracted = queues.contracted;
  std::vector<box>& next = queues.next;
  std::vector<box>& kept = queues.kept;
  std::vector<int>& rounds = queues.rounds;
  level.assign(1, start);
  kept.clear();
  int splits = 0, contractions = 0;
  view.started(start);
  while (!level.empty()) {
    contracted = level;
    const int count = static_cast<int>(contracted.size());
    rounds.resize(contracted.size());
    if (threads > 1 && count >= 2) {
      share_out(threads, count,
                [&](int k) { rounds[k] = contract_to_fixpoint(contractor, contracted[k]); });
    } else {
      for (int k = 0; k < count; ++k) rounds[k] = contract_to_fixpoint(contractor, contracted[k]);
    }

    next.clear();
    for (int k = 0; k < count; ++k) {
      view.piece_taken(level[k]);
      contractions += rounds[k];
      const box& current = contracted[k];
      if (current.is_empty()) continue;
      if (splits > budget) {
        view.piece_kept(current);
        kept.push_back(current);
      } else {
        box lower, upper;
        current.bisect(lower, upper);
        ++splits;
        next.push_back(lower);
        next.push_back(upper);
      }
    }
    level.swap(next);
  }
  if (counts) *counts = {splits, contractions, static_cast<int>(kept.size())};
  box result = Hull(kept);
  view.result(result);
  return result;
}
