// The paving by bisection, driven by small fake contractors whose calls are recorded, and
// heard by a view that records every report.
#include "sets/paving.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "interval/contractors.h"
#include "interval/functions.h"
#include "support/boxes.h"
#include "support/recording_paving_view.h"

namespace {

const box start = pose_box({0, 8}, {0, 4}, {-1, 1});

// Records every box it is given and changes nothing; on one thread only.
struct identity_contractor {
  std::vector<box>* seen;
  void contract(box& X) const { seen->push_back(X); }
};

// Keeps the points of the plane whose squared distance to the origin lies in [1, 1.2], by
// the contractors of x^2 + y^2 = r2; safe to call from several threads.
struct ring_contractor {
  void contract(box& X) const {
    interval sx = Sqr(X[1]), sy = Sqr(X[2]);
    interval r2(1, 1.2);
    Cadd(r2, sx, sy, -1);
    Csqr(sx, X[1], -1);
    Csqr(sy, X[2], -1);
  }
};

// Empties every box whose x starts at or beyond a threshold.
struct right_side_remover {
  double threshold;
  int* calls;
  void contract(box& X) const {
    ++*calls;
    if (X[1].inf >= threshold) X[1] = interval();
  }
};

// Empties everything.
struct remove_all {
  int* calls;
  void contract(box& X) const {
    ++*calls;
    X[1] = interval();
  }
};

// Keeps the part of the box within a target; one call reaches the fixpoint.
struct keep_within {
  box target;
  int* calls;
  void contract(box& X) const {
    ++*calls;
    for (int i = 1; i <= X.dim(); ++i) X[i] = Inter(X[i], target[i]);
  }
};

// Lowers the upper bound of x by one at every call while x is wider than one: a
// contraction that takes about as many rounds to stall as x is wide.
struct slow_narrowing {
  int* calls;
  void contract(box& X) const {
    ++*calls;
    if (Width(X[1]) > 1) X[1] = interval(X[1].inf, X[1].sup - 1);
  }
};

// Replaces the box by the next of a fixed list of boxes, then changes nothing.
struct scripted_contractor {
  std::vector<box> steps;
  int* calls;
  void contract(box& X) const {
    if (*calls < static_cast<int>(steps.size())) X = steps[*calls];
    ++*calls;
  }
};

std::vector<box> pieces_of_kind(const recording_paving_view& view, const std::string& kind) {
  std::vector<box> pieces;
  for (const paving_report& r : view.reports)
    if (r.kind == kind) pieces.push_back(r.piece);
  return pieces;
}

// Every paving starts with the start box and ends with its result, which is the hull of the
// pieces kept in between.
void expect_framed_by_start_and_result(const recording_paving_view& view, const box& start,
                                       const box& result) {
  ASSERT_GE(view.reports.size(), 2u);
  EXPECT_EQ(view.reports.front().kind, "started");
  EXPECT_SAME_BOX(view.reports.front().piece, start);
  EXPECT_EQ(view.reports.back().kind, "result");
  EXPECT_SAME_BOX(view.reports.back().piece, result);
  EXPECT_EQ(view.count("started"), 1);
  EXPECT_EQ(view.count("result"), 1);
  EXPECT_SAME_BOX(Hull(pieces_of_kind(view, "kept")), result);
}

void expect_reports(const recording_paving_view& view, const std::vector<paving_report>& expected) {
  ASSERT_EQ(view.reports.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("report " + std::to_string(i));
    EXPECT_EQ(view.reports[i].kind, expected[i].kind);
    EXPECT_SAME_BOX(view.reports[i].piece, expected[i].piece);
  }
}

TEST(Sivia, WithoutSplitsKeepsTheContractedStart) {
  const box target = pose_box({1, 2}, {1, 3}, {-1, 1});
  for (int budget : {-1, -5}) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    int calls = 0;
    recording_paving_view view;
    const box result = Sivia(keep_within{target, &calls}, start, budget, view);
    EXPECT_SAME_BOX(result, target);
    // One contraction moves the bounds, the next one leaves them.
    EXPECT_EQ(calls, 2);
    // The piece is reported as taken uncontracted, as kept contracted.
    expect_reports(view,
                   {{"started", start}, {"taken", start}, {"kept", target}, {"result", target}});
  }
}

TEST(Sivia, ABudgetOfZeroSplitsOnceAndDropsWhatEmpties) {
  box lower, upper;
  start.bisect(lower, upper);
  ASSERT_GT(upper[1].inf, 4);
  int calls = 0;
  recording_paving_view view;
  const box result = Sivia(right_side_remover{4, &calls}, start, 0, view);
  EXPECT_SAME_BOX(result, lower);
  EXPECT_EQ(calls, 3);
  // The upper half is taken, then emptied: it is neither kept nor in the result.
  expect_reports(view, {{"started", start},
                        {"taken", start},
                        {"taken", lower},
                        {"kept", lower},
                        {"taken", upper},
                        {"result", lower}});
}

TEST(Sivia, SplitsBreadthFirstAndKeepsPiecesInQueueOrder) {
  box lower, upper, lower_lower, lower_upper;
  start.bisect(lower, upper);
  lower.bisect(lower_lower, lower_upper);
  std::vector<box> seen;
  recording_paving_view view;
  const box result = Sivia(identity_contractor{&seen}, start, 1, view);
  EXPECT_SAME_BOX(result, start);
  // Two splits (while the count is 0 and 1), then the pieces are kept as they come.
  expect_reports(view, {{"started", start},
                        {"taken", start},
                        {"taken", lower},
                        {"taken", upper},
                        {"kept", upper},
                        {"taken", lower_lower},
                        {"kept", lower_lower},
                        {"taken", lower_upper},
                        {"kept", lower_upper},
                        {"result", start}});
  // A contractor that changes nothing is called once per piece, in queue order.
  const std::vector<box> order = {start, lower, upper, lower_lower, lower_upper};
  ASSERT_EQ(seen.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE("contraction " + std::to_string(i));
    EXPECT_SAME_BOX(seen[i], order[i]);
  }
}

// Shared over threads, the paving reports the same pieces in the same order and gives the
// same hull as on one.
TEST(Sivia, EveryThreadCountGivesTheSameReportsAndResult) {
  const box plane = make_box({{-2, 2}, {-2, 2}});
  recording_paving_view alone;
  const box expected = Sivia(ring_contractor{}, plane, 200, alone, 1);
  ASSERT_GT(alone.count("kept"), 100);
  for (int threads : {2, 3, 4, 8}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    recording_paving_view shared;
    EXPECT_SAME_BOX(Sivia(ring_contractor{}, plane, 200, shared, threads), expected);
    ASSERT_EQ(shared.reports.size(), alone.reports.size());
    for (std::size_t i = 0; i < alone.reports.size(); ++i) {
      ASSERT_EQ(shared.reports[i].kind, alone.reports[i].kind) << "report " << i;
      ASSERT_TRUE(same_box("", "", shared.reports[i].piece, alone.reports[i].piece))
          << "report " << i;
    }
  }
}

// The counts of a paving are those its view and its contractor see: every piece taken is
// the start or a half of a split one, every call of the contractor is a contraction. On
// several threads they are the same.
TEST(Sivia, CountsTheSplitsContractionsAndKeptPiecesItsViewAndContractorSee) {
  int calls = 0;
  std::vector<box> seen;
  struct counting_case {
    const char* name;
    std::function<box(recording_paving_view&, paving_counts&)> pave;
  };
  const counting_case cases[] = {
      {"nothing contracted",
       [&](recording_paving_view& v, paving_counts& c) {
         return Sivia(identity_contractor{&seen}, start, 3, v, 1, &c);
       }},
      {"half dropped",
       [&](recording_paving_view& v, paving_counts& c) {
         return Sivia(right_side_remover{3, &calls}, start, 5, v, 1, &c);
       }},
      {"several rounds a piece",
       [&](recording_paving_view& v, paving_counts& c) {
         return Sivia(slow_narrowing{&calls}, pose_box({0, 20}, {0, 4}, {-1, 1}), 1, v, 1, &c);
       }},
      {"all dropped",
       [&](recording_paving_view& v, paving_counts& c) {
         return Sivia(remove_all{&calls}, start, 4, v, 1, &c);
       }},
  };
  for (const counting_case& c : cases) {
    SCOPED_TRACE(c.name);
    calls = 0;
    seen.clear();
    recording_paving_view view;
    paving_counts counts{-1, -1, -1};
    c.pave(view, counts);
    EXPECT_EQ(counts.contractions, calls + static_cast<int>(seen.size()));
    EXPECT_EQ(counts.kept, view.count("kept"));
    EXPECT_EQ(2 * counts.splits + 1, view.count("taken"));
  }

  const box plane = make_box({{-2, 2}, {-2, 2}});
  paving_counts alone;
  Sivia(ring_contractor{}, plane, 200, no_paving_view(), 1, &alone);
  EXPECT_EQ(alone.splits, 201);
  EXPECT_GT(alone.contractions, 2 * alone.splits + 1) << "pieces contract more than once";
  for (int threads : {2, 4, 8}) {
    paving_counts shared;
    Sivia(ring_contractor{}, plane, 200, no_paving_view(), threads, &shared);
    EXPECT_EQ(std::tie(shared.splits, shared.contractions, shared.kept),
              std::tie(alone.splits, alone.contractions, alone.kept))
        << threads << " threads";
  }
}

TEST(PavingThreads, ACountStandsAndZeroTakesTheCoresTheBudgetCanUse) {
  EXPECT_EQ(paving_threads(1, 600), 1);
  EXPECT_EQ(paving_threads(4, 0), 4);
  // Small pavings stay on one thread; large ones take the cores, up to the cap.
  EXPECT_EQ(paving_threads(0, 40), 1);
  EXPECT_EQ(paving_threads(0, -1), 1);
  const int all = paving_threads(0, 1000000);
  EXPECT_GE(all, 1);
  EXPECT_LE(all, paving_threads_cap);
  EXPECT_LE(paving_threads(0, 2 * pieces_per_thread), std::min(all, 2));
}

TEST(Sivia, ABudgetOfBSplitsBPlusOneTimes) {
  for (int budget : {0, 1, 2, 5}) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    std::vector<box> seen;
    recording_paving_view view;
    const box result = Sivia(identity_contractor{&seen}, start, budget, view);
    EXPECT_SAME_BOX(result, start);
    // Each split adds two pieces to the one start box; every piece is taken, and those that
    // are not split again are kept.
    const int pieces = 1 + 2 * (budget + 1);
    EXPECT_EQ(static_cast<int>(seen.size()), pieces);
    EXPECT_EQ(view.count("taken"), pieces);
    EXPECT_EQ(view.count("kept"), pieces - (budget + 1));
    expect_framed_by_start_and_result(view, start, result);
  }
}

// Without a view the paving is the same.
TEST(Sivia, WithoutAViewGivesTheSameResult) {
  for (int budget : {-1, 0, 3, 8}) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    int calls_heard = 0, calls_alone = 0;
    recording_paving_view view;
    const box heard = Sivia(right_side_remover{3, &calls_heard}, start, budget, view);
    const box alone = Sivia(right_side_remover{3, &calls_alone}, start, budget);
    EXPECT_SAME_BOX(alone, heard);
    EXPECT_EQ(calls_alone, calls_heard);
    expect_framed_by_start_and_result(view, start, heard);
  }
}

// A paving run inside another's contraction, on the thread that runs that one, while the
// outer paving holds the thread's queues: the outer paving goes as it would with the inner
// results given, and a paving after both as it did before.
TEST(Sivia, APavingInsideAContractionLeavesTheOuterOneAsItWas) {
  const box plane = make_box({{-2, 2}, {-2, 2}});
  const box ring_alone = Sivia(ring_contractor{}, plane, 40);
  std::vector<box> inner_results;
  // The ring's own paving of the piece, whose hull it keeps.
  struct recorded_inner {
    std::vector<box>* results;
    void contract(box& X) const {
      if (!X.is_empty()) X = Sivia(ring_contractor{}, X, 6);
      results->push_back(X);
    }
  };
  recording_paving_view nested_view;
  const box nested = Sivia(recorded_inner{&inner_results}, plane, 12, nested_view);
  ASSERT_GT(inner_results.size(), 10u);

  // The same outer paving, its contractor replaying the inner results in order.
  struct replayed_inner {
    const std::vector<box>* results;
    std::size_t* next;
    void contract(box& X) const { X = (*results)[(*next)++]; }
  };
  std::size_t next = 0;
  recording_paving_view replayed_view;
  EXPECT_SAME_BOX(Sivia(replayed_inner{&inner_results, &next}, plane, 12, replayed_view), nested);
  EXPECT_EQ(next, inner_results.size());
  ASSERT_EQ(replayed_view.reports.size(), nested_view.reports.size());
  for (std::size_t i = 0; i < nested_view.reports.size(); ++i)
    ASSERT_TRUE(same_box("", "", replayed_view.reports[i].piece, nested_view.reports[i].piece))
        << "report " << i;
  EXPECT_SAME_BOX(Sivia(ring_contractor{}, plane, 40), ring_alone);
}

// Pieces kept on both sides of a dropped middle: the result is their hull, which the gap
// does not cut.
TEST(Sivia, TheResultIsTheHullOfTheKeptPieces) {
  struct drop_the_middle {
    void contract(box& X) const {
      if (X[1].inf > 2 && X[1].sup < 6) X[1] = interval();
    }
  };
  const int budget = 6;
  recording_paving_view view;
  const box result = Sivia(drop_the_middle{}, start, budget, view);
  expect_framed_by_start_and_result(view, start, result);
  // Of the pieces taken, budget + 1 were split; some of the others were dropped.
  EXPECT_LT(view.count("kept"), view.count("taken") - (budget + 1));
  EXPECT_SAME_BOX(result, start);
}

TEST(Sivia, NothingSurvivesAContractorThatEmptiesEverything) {
  for (int budget : {-1, 0, 3}) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    int calls = 0;
    recording_paving_view view;
    const box result = Sivia(remove_all{&calls}, start, budget, view);
    EXPECT_EQ(result.dim(), 0);
    EXPECT_TRUE(result.is_empty());
    EXPECT_EQ(calls, 1);
    // The start is taken, nothing is kept, and the result is the empty box of dimension 0.
    expect_reports(view, {{"started", start}, {"taken", start}, {"result", box()}});
  }
}

TEST(Sivia, AnEmptyStartGivesAnEmptyResult) {
  box empty_heading = start;
  empty_heading[3] = interval();
  for (const box& empty_start : {box(3), empty_heading}) {
    SCOPED_TRACE(describe(empty_start));
    std::vector<box> seen;
    recording_paving_view view;
    const box result = Sivia(identity_contractor{&seen}, empty_start, 4, view);
    EXPECT_EQ(result.dim(), 0);
    // Contracted once, found empty and dropped, never split.
    EXPECT_EQ(seen.size(), 1u);
    expect_reports(view, {{"started", empty_start}, {"taken", empty_start}, {"result", box()}});
  }
}

TEST(Sivia, ContractsAgainWhileABoundMovesByAtLeastTheTolerance) {
  auto with_x = [](double lo, double hi) { return pose_box({lo, hi}, {0, 4}, {-1, 1}); };
  // A lower bound moving from 0 to 0.05 moves by exactly the tolerance.
  ASSERT_EQ(Distance(start, with_x(0.05, 8)), sivia_fixpoint_tolerance);
  // 8 - 7.95 falls just short of 0.05 in doubles.
  ASSERT_LT(Distance(start, with_x(0, 7.95)), sivia_fixpoint_tolerance);
  struct fixpoint_case {
    const char* name;
    std::vector<box> steps;
    int calls;
  };
  const fixpoint_case cases[] = {
      {"no move", {}, 1},
      {"a move of exactly the tolerance", {with_x(0.05, 8)}, 2},
      {"a move just short of it", {with_x(0, 7.95)}, 1},
      {"a small move", {with_x(0.049, 8)}, 1},
      {"two large moves", {with_x(0.06, 8), with_x(0.06, 7.9)}, 3},
      {"a large move, then a small one", {with_x(0.1, 8), with_x(0.11, 8)}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    const box result = Sivia(scripted_contractor{c.steps, &calls}, start, -1);
    EXPECT_EQ(calls, c.calls);
    // Every scripted step was applied before the loop ended.
    EXPECT_SAME_BOX(result, c.steps.empty() ? start : c.steps.back());
  }
}
TEST(Sivia, StopsContractingAPieceAfterTheCapOfRounds) {
  // A thousand rounds to stall, more than a mission's piece ever needs.
  const box wide = pose_box({0, 1000}, {0, 4}, {-1, 1});
  int calls = 0;
  const box result = Sivia(slow_narrowing{&calls}, wide, -1);
  EXPECT_EQ(calls, sivia_fixpoint_rounds);
  EXPECT_SAME_BOX(result, pose_box({0, 1000 - sivia_fixpoint_rounds}, {0, 4}, {-1, 1}));

  // Every piece of a paving gets rounds of its own: the start, then each half.
  calls = 0;
  Sivia(slow_narrowing{&calls}, wide, 0);
  EXPECT_EQ(calls, 3 * sivia_fixpoint_rounds);

  // A contraction that stalls sooner stops as before.
  calls = 0;
  Sivia(slow_narrowing{&calls}, pose_box({0, 10}, {0, 4}, {-1, 1}), -1);
  EXPECT_EQ(calls, 10);
}
}  // namespace
