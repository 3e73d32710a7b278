// A paving drawn into the position pane as it goes: what each report draws, with which pen
// and brush, and the drawings of whole pavings in the order the pieces come.
#include "plot/paving_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/boxes.h"
#include "support/recording_canvas.h"

namespace {

// A pane of 80 by 40 pixels showing [0, 8] x [0, 4], 10 pixels a world unit.
struct test_pane {
  recording_canvas image{80, 40};
  Repere frame{image, 0, 8, 0, 4};
  paving_drawing drawing{frame};
};

// The heading differs from y, so a projection on the wrong coordinates shows.
const box piece = pose_box({1, 2}, {1, 3}, {0.5, 1.5});

canvas_settings pen(colour c) {
  canvas_settings s;
  s.pen_colour = c;
  return s;
}

// The four sides of piece in the pane, left, bottom, top then right.
std::vector<canvas_call> sides_of_piece(canvas_settings s) {
  return {line_call(10, 30, 10, 10, s), line_call(10, 30, 20, 30, s), line_call(20, 10, 10, 10, s),
          line_call(20, 10, 20, 30, s)};
}

TEST(PavingDrawing, EachReportDrawsItsPiece) {
  canvas_settings fill = pen(clRed);
  fill.brush_colour = clRed;
  struct report_case {
    const char* name;
    void (*report)(paving_view&);
    std::vector<canvas_call> shapes;
    int refreshes;
  };
  const report_case cases[] = {
      {"started refreshes only", [](paving_view& v) { v.started(piece); }, {}, 1},
      {"a taken piece is outlined in blue", [](paving_view& v) { v.piece_taken(piece); },
       sides_of_piece(pen(clBlue)), 1},
      // The right and top edges of a fill are pushed out one pixel.
      {"a kept piece is filled red",
       [](paving_view& v) { v.piece_kept(piece); },
       {rectangle_call(10, 30, 21, 9, fill)},
       0},
      {"the result is outlined in green", [](paving_view& v) { v.result(piece); },
       sides_of_piece(pen(clGreen)), 1},
  };
  for (const report_case& k : cases) {
    SCOPED_TRACE(k.name);
    test_pane pane;
    k.report(pane.drawing);
    EXPECT_EQ(pane.image.shapes(), k.shapes);
    EXPECT_EQ(pane.image.count(canvas_op::refresh), k.refreshes);
    if (k.refreshes > 0) {
      EXPECT_EQ(pane.image.calls.back().op, canvas_op::refresh);
    }
    EXPECT_EQ(pane.image.settings.pen_width, 1);
  }
}

// The outlines are solid and one pixel wide whatever pen the pane had.
TEST(PavingDrawing, OutlinesSetTheirOwnPen) {
  test_pane pane;
  pane.image.set_pen_style(2);
  pane.image.set_pen_width(4);
  pane.image.calls.clear();
  pane.drawing.piece_taken(piece);
  EXPECT_EQ(pane.image.shapes(), sides_of_piece(pen(clBlue)));
}

TEST(PavingDrawing, EmptyPiecesDrawNothing) {
  box empty_heading = piece;
  empty_heading[3] = interval();
  for (const box& empty : {box(), box(3), empty_heading}) {
    SCOPED_TRACE(describe(empty));
    test_pane pane;
    pane.drawing.piece_taken(empty);
    pane.drawing.piece_kept(empty);
    pane.drawing.result(empty);
    EXPECT_TRUE(pane.image.calls.empty()) << pane.image.calls.size() << " calls";
  }
}

// Empties every box whose x starts at or beyond a threshold.
struct right_side_remover {
  double threshold;
  void contract(box& X) const {
    if (X[1].inf >= threshold) X[1] = interval();
  }
};

// A report and its piece, for drawing the expected pictures directly through the frame.
struct report {
  const char* kind;
  box piece;
};

void draw_directly(Repere& frame, const std::vector<report>& reports) {
  for (const report& r : reports) {
    const std::string kind = r.kind;
    if (kind == "started") frame.refresh();
    if (kind == "taken") frame.draw_projection_outline(r.piece, clBlue, psSolid, 1, 2, 1);
    if (kind == "kept") frame.draw_projection(r.piece, clRed, clRed, bsSolid, 1, 2);
    if (kind == "result") frame.draw_projection_outline(r.piece, clGreen, psSolid, 1, 2, 1);
  }
}

TEST(PavingDrawing, APavingIsDrawnPieceByPieceInQueueOrder) {
  const box start = pose_box({0, 8}, {0, 4}, {-1, 1});
  box lower, upper;
  start.bisect(lower, upper);
  box empty_start = start;
  empty_start[3] = interval();
  struct paving_case {
    const char* name;
    box start;
    double threshold;
    int budget;
    std::vector<report> reports;
  };
  const paving_case cases[] = {
      {"one split, the upper half dropped",
       start,
       4,
       0,
       {{"started", start},
        {"taken", start},
        {"taken", lower},
        {"kept", lower},
        {"taken", upper},
        {"result", lower}}},
      {"no split, the start kept",
       start,
       100,
       -1,
       {{"started", start}, {"taken", start}, {"kept", start}, {"result", start}}},
      // The start's outline alone: no fill, and the empty result draws no green.
      {"everything dropped", start, -100, 3, {{"started", start}, {"taken", start}}},
      {"an empty start", empty_start, 100, 4, {{"started", empty_start}}},
  };
  for (const paving_case& k : cases) {
    SCOPED_TRACE(k.name);
    test_pane pane, expected;
    Sivia(right_side_remover{k.threshold}, k.start, k.budget, pane.drawing);
    draw_directly(expected.frame, k.reports);
    EXPECT_EQ(pane.image.calls, expected.image.calls);
  }
  // The first paving fills one piece and outlines four: three taken, one result.
  test_pane pane;
  Sivia(right_side_remover{4}, start, 0, pane.drawing);
  EXPECT_EQ(pane.image.count(canvas_op::rectangle), 1);
  EXPECT_EQ(pane.image.count(canvas_op::line_to), 16);
}

}  // namespace
