// The paving by bisection, driven by small fake contractors whose calls are recorded,
// and drawn into a canvas that records what it is asked to paint.
#include "sets/paving.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plot/canvas.h"
#include "plot/repere.h"

namespace {
// Every call as one line of text, so that two drawings compare as two lists.
class recording_canvas : public canvas {
 public:
  std::vector<std::string> calls;

  void set_pen_colour(colour c) override { log("pen colour", c); }
  void set_pen_style(int s) override { log("pen style", s); }
  void set_pen_width(int w) override { log("pen width", w); }
  void set_brush_colour(colour c) override { log("brush colour", c); }
  void set_brush_style(int s) override { log("brush style", s); }
  void rectangle(int l, int t, int r, int b) override { log("rectangle", l, t, r, b); }
  void ellipse(int l, int t, int r, int b) override { log("ellipse", l, t, r, b); }
  void move_to(int x, int y) override { log("move to", x, y); }
  void line_to(int x, int y) override { log("line to", x, y); }
  int client_width() const override { return 80; }
  int client_height() const override { return 40; }
  void refresh() override { calls.push_back("refresh"); }

 private:
  template <class... V>
  void log(const char* what, V... values) {
    std::string line = what;
    ((line.append(" ").append(std::to_string(values))), ...);
    calls.push_back(line);
  }
};

// A pane of 80 by 40 pixels showing [0, 8] x [0, 4].
struct test_pane {
  recording_canvas image;
  Repere frame{image, 0, 8, 0, 4};
};

// The drawings the paving makes, made directly on another pane.
struct expected_drawing {
  test_pane pane;
  expected_drawing() { pane.frame.refresh(); }
  void taken(const box& b) { pane.frame.draw_projection_outline(b, clBlue, psSolid, 1, 2, 1); }
  void kept(const box& b) { pane.frame.draw_projection(b, clRed, clRed, bsSolid, 1, 2); }
  void result(const box& b) { pane.frame.draw_projection_outline(b, clGreen, psSolid, 1, 2, 1); }
  const std::vector<std::string>& calls() const { return pane.image.calls; }
};

box make_box(interval x, interval y, interval heading) {
  box b(3);
  b[1] = x;
  b[2] = y;
  b[3] = heading;
  return b;
}

const box start = make_box({0, 8}, {0, 4}, {-1, 1});

// Records every box it is given and changes nothing.
struct identity_contractor {
  std::vector<box>* seen;
  void contract(box& X) const { seen->push_back(X); }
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

// Replaces the box by the next of a fixed list of boxes, then changes nothing.
struct scripted_contractor {
  std::vector<box> steps;
  int* calls;
  void contract(box& X) const {
    if (*calls < static_cast<int>(steps.size())) X = steps[*calls];
    ++*calls;
  }
};

TEST(Sivia, WithoutSplitsKeepsTheContractedStart) {
  const box target = make_box({1, 2}, {1, 3}, {-1, 1});
  for (int budget : {-1, -5}) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    int calls = 0;
    test_pane pane;
    const box result = Sivia(keep_within{target, &calls}, start, budget, &pane.frame);
    EXPECT_EQ(result, target);
    // One contraction moves the bounds, the next one leaves them.
    EXPECT_EQ(calls, 2);
    expected_drawing drawn;
    drawn.taken(start);
    drawn.kept(target);
    drawn.result(target);
    EXPECT_EQ(pane.image.calls, drawn.calls());
  }
}

TEST(Sivia, ABudgetOfZeroSplitsOnceAndDropsWhatEmpties) {
  box lower, upper;
  start.bisect(lower, upper);
  ASSERT_GT(upper[1].inf, 4);
  int calls = 0;
  test_pane pane;
  const box result = Sivia(right_side_remover{4, &calls}, start, 0, &pane.frame);
  EXPECT_EQ(result, lower);
  EXPECT_EQ(calls, 3);
  expected_drawing drawn;
  drawn.taken(start);
  drawn.taken(lower);
  drawn.kept(lower);
  drawn.taken(upper);
  drawn.result(lower);
  EXPECT_EQ(pane.image.calls, drawn.calls());
}

TEST(Sivia, SplitsBreadthFirstAndKeepsPiecesInQueueOrder) {
  box lower, upper, lower_lower, lower_upper;
  start.bisect(lower, upper);
  lower.bisect(lower_lower, lower_upper);
  std::vector<box> seen;
  test_pane pane;
  const box result = Sivia(identity_contractor{&seen}, start, 1, &pane.frame);
  EXPECT_EQ(result, start);
  // A contractor that changes nothing is called once per piece.
  const std::vector<box> order = {start, lower, upper, lower_lower, lower_upper};
  EXPECT_EQ(seen, order);
  // Two splits (while the count is 0 and 1), then the pieces are kept as they come.
  expected_drawing drawn;
  drawn.taken(start);
  drawn.taken(lower);
  drawn.taken(upper);
  drawn.kept(upper);
  drawn.taken(lower_lower);
  drawn.kept(lower_lower);
  drawn.taken(lower_upper);
  drawn.kept(lower_upper);
  drawn.result(start);
  EXPECT_EQ(pane.image.calls, drawn.calls());
  const auto fills = std::count_if(pane.image.calls.begin(), pane.image.calls.end(),
                                   [](const std::string& c) { return c.starts_with("rectangle"); });
  EXPECT_EQ(fills, 3);
}

TEST(Sivia, ABudgetOfBSplitsBPlusOneTimes) {
  for (int budget : {0, 1, 2, 5}) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    std::vector<box> seen;
    const box result = Sivia(identity_contractor{&seen}, start, budget, nullptr);
    EXPECT_EQ(result, start);
    // Each split adds two pieces to the one start box.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(1 + 2 * (budget + 1)));
  }
}

TEST(Sivia, NothingSurvivesAContractorThatEmptiesEverything) {
  for (int budget : {-1, 0, 3}) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    int calls = 0;
    test_pane pane;
    const box result = Sivia(remove_all{&calls}, start, budget, &pane.frame);
    EXPECT_EQ(result.dim(), 0);
    EXPECT_TRUE(result.is_empty());
    EXPECT_EQ(calls, 1);
    // The start's outline alone: no fill, no green result.
    expected_drawing drawn;
    drawn.taken(start);
    EXPECT_EQ(pane.image.calls, drawn.calls());
  }
}

TEST(Sivia, AnEmptyStartGivesAnEmptyResultAndDrawsNothing) {
  box empty_heading = start;
  empty_heading[3] = interval();
  for (const box& empty_start : {box(3), empty_heading}) {
    std::vector<box> seen;
    test_pane pane;
    const box result = Sivia(identity_contractor{&seen}, empty_start, 4, &pane.frame);
    EXPECT_EQ(result.dim(), 0);
    EXPECT_EQ(pane.image.calls, std::vector<std::string>{"refresh"});
  }
}

TEST(Sivia, ContractsAgainWhileABoundMovesByAtLeastTheTolerance) {
  auto with_x = [](double lo, double hi) { return make_box({lo, hi}, {0, 4}, {-1, 1}); };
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
    const box result = Sivia(scripted_contractor{c.steps, &calls}, start, -1, nullptr);
    EXPECT_EQ(calls, c.calls);
    // Every scripted step was applied before the loop ended.
    EXPECT_EQ(result, c.steps.empty() ? start : c.steps.back());
  }
}
}  // namespace
