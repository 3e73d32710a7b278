// Paving by bisection: contracts a box until the contraction stalls, splits what is
// left breadth first within a budget of splits, and returns the hull of the surviving
// pieces (dimension 0 when none survives). Every piece is drawn as it is processed:
// a blue outline as it leaves the queue, a red fill for what is kept, the result in green.
#pragma once

#include <list>
#include <vector>

#include "plot/repere.h"
#include "sets/box.h"

// The fixpoint loop ends once a contraction moves no bound by this much.
inline constexpr double sivia_fixpoint_tolerance = 0.05;

// Contractor is anything with contract(box&) that narrows a box in place. frame, when
// given, is the position pane the pieces are drawn into (x horizontal, y vertical).
template <class Contractor>
box Sivia(const Contractor& observer, const box& start, int budget, Repere* frame) {
  std::list<box> queue{start};
  std::vector<box> kept;
  int splits = 0;
  if (frame) frame->refresh();
  while (!queue.empty()) {
    box current = queue.front();
    if (frame) frame->draw_projection_outline(current, clBlue, psSolid, 1, 2, 1);
    queue.pop_front();
    box before;
    do {
      before = current;
      observer.contract(current);
    } while (!current.is_empty() && Distance(before, current) >= sivia_fixpoint_tolerance);
    if (current.is_empty()) continue;
    if (splits > budget) {
      if (frame) frame->draw_projection(current, clRed, clRed, bsSolid, 1, 2);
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
  if (frame) frame->draw_projection_outline(result, clGreen, psSolid, 1, 2, 1);
  return result;
}
