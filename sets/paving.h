// Paving by bisection: contracts a box until the contraction stalls, splits what is
// left breadth first within a budget of splits, and returns the hull of the surviving
// pieces (dimension 0 when none survives). A view hears every piece as it leaves the
// queue, every piece kept, and the result.
#pragma once

#include <list>
#include <vector>

#include "sets/box.h"

// What a paving reports as it goes; every report does nothing by default.
class paving_view {
 public:
  virtual ~paving_view() = default;
  // Before the first piece; start is the box to pave.
  virtual void started(const box& /*start*/) {}
  // A piece leaves the queue, before it is contracted; it may be empty.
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

// The fixpoint loop ends once a contraction moves no bound by this much.
inline constexpr double sivia_fixpoint_tolerance = 0.05;

// Contractor is anything with contract(box&) that narrows a box in place.
template <class Contractor>
box Sivia(const Contractor& observer, const box& start, int budget,
          paving_view& view = no_paving_view()) {
  std::list<box> queue{start};
  std::vector<box> kept;
  int splits = 0;
  view.started(start);
  while (!queue.empty()) {
    box current = queue.front();
    view.piece_taken(current);
    queue.pop_front();
    box before;
    do {
      before = current;
      observer.contract(current);
    } while (!current.is_empty() && Distance(before, current) >= sivia_fixpoint_tolerance);
    if (current.is_empty()) continue;
    if (splits > budget) {
      view.piece_kept(current);
      kept.push_back(current);
    } else {
      box lower, upper;
      current.bisect(lower, upper);
      ++splits;
      queue.push_back(lower);
      queue.push_back(upper);
    }
  }
  box result = Hull(kept);
  view.result(result);
  return result;
}
