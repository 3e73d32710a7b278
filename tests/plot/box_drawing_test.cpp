// Boxes drawn through a frame onto a recording canvas: the corners handed to the canvas,
// the four sides of an outline, projections, and the skipping of empty boxes.
#include <gtest/gtest.h>

#include "plot/repere.h"
#include "support/boxes.h"
#include "support/recording_canvas.h"

namespace {
// The position pane: 360 by 200 pixels for [0, 9] by [0, 5], 40 pixels a world unit.
class BoxDrawing : public testing::Test {
 protected:
  // Must stay above frame, which is built on this canvas, because members are initialised in the
  // order they are declared.
  recording_canvas canvas{360, 200};
  Repere frame{canvas, 0, 9, 0, 5};
};

// World x = 1 to 2 is columns 40 to 80, and since rows count downwards y = 1 to 2 is rows 160 to
// 120. The rectangle goes one pixel further at the upper bounds, to column 81 and row 119.
TEST_F(BoxDrawing, FilledBoxPushesRightAndTopEdgesOut) {
  // The first colour fills the box and the second draws its edge.
  frame.draw_box(make_box({interval(1, 2), interval(1, 2)}), clRed, clBlue, bsSolid);
  canvas_settings drawn;
  drawn.pen_colour = clBlue;
  drawn.brush_colour = clRed;
  ASSERT_EQ(canvas.shapes().size(), 1u);
  EXPECT_EQ(canvas.shapes()[0], rectangle_call(40, 160, 81, 119, drawn));
  // A filled box leaves the refresh to its caller, unlike an outline, which refreshes itself.
  EXPECT_EQ(canvas.count(canvas_op::refresh), 0);
  EXPECT_EQ(canvas.count(canvas_op::pen_width), 0) << "the edge keeps the pane's pen width";
  EXPECT_EQ(canvas.count(canvas_op::pen_style), 0);
  EXPECT_EQ(canvas.count(canvas_op::brush_style), 1);
}

TEST_F(BoxDrawing, FilledBoxCorners) {
  struct corner_case {
    interval x, y;
    // Named by their place in the call: t is the row of the lower y bound and b the row of the
    // upper one less a pixel, so t is the larger number.
    long long l, t, r, b;
  };
  const corner_case cases[] = {
      {interval(1, 2), interval(1, 2), 40, 160, 81, 119},
      {interval(1, 1), interval(1, 1), 40, 160, 41, 159},  // a point is one pixel
      {interval(0, 9), interval(0, 5), 0, 200, 361, -1},
      // Columns -0.4 and 1.4, rows 0.4 and -1.4, truncated toward zero.
      {interval(-0.01, 0.01), interval(4.99, 5.01), 0, 0, 1, -1},
      {interval(-1, 10), interval(-1, 6), -40, 240, 401, -41},
  };
  for (const corner_case& k : cases) {
    SCOPED_TRACE(testing::Message() << "[" << k.x.inf << ", " << k.x.sup << "] by [" << k.y.inf
                                    << ", " << k.y.sup << "]");
    // The canvas is shared by all cases, so calls left from the one before would break the count
    // of one shape.
    canvas.calls.clear();
    frame.draw_box(make_box({k.x, k.y}), clRed, clRed, bsSolid);
    ASSERT_EQ(canvas.shapes().size(), 1u);
    const canvas_call r = canvas.shapes()[0];
    EXPECT_EQ(r.a, k.l);
    EXPECT_EQ(r.b, k.t);
    EXPECT_EQ(r.c, k.r);
    EXPECT_EQ(r.d, k.b);
  }
}

TEST_F(BoxDrawing, OutlineDrawsFourSidesInOrderThenRefreshes) {
  canvas.set_pen_width(5);
  // Forgets the recorded width change but leaves the pen at 5, so that the last check can tell a
  // width set back to 1 from one merely restored.
  canvas.calls.clear();
  frame.draw_box_outline(make_box({interval(1, 2), interval(1, 2)}), clGreen, psSolid, 2);
  canvas_settings side;
  side.pen_colour = clGreen;
  side.pen_width = 2;
  // Two sides start at the corner of the lower bounds, (40, 160), and two at the corner of the
  // upper bounds, (80, 120). The order and the direction of each line count in the comparison.
  const std::vector<canvas_call> expected = {
      line_call(40, 160, 40, 120, side),
      line_call(40, 160, 80, 160, side),
      line_call(80, 120, 40, 120, side),
      line_call(80, 120, 80, 160, side),
  };
  EXPECT_EQ(canvas.shapes(), expected);
  ASSERT_FALSE(canvas.calls.empty());
  EXPECT_EQ(canvas.calls.back().op, canvas_op::refresh);
  EXPECT_EQ(canvas.count(canvas_op::refresh), 1);
  EXPECT_EQ(canvas.settings.pen_width, 1);
}

TEST_F(BoxDrawing, OutlineSkipsOnlyTheSidesThatEndFarAway) {
  // The two sides that end at X.sup = 1000 (column 40000) are dropped; the top side
  // starts there but ends at column 40 and is drawn.
  frame.draw_box_outline(make_box({interval(1, 1000), interval(1, 2)}), clBlue, psSolid, 1);
  EXPECT_EQ(canvas.count(canvas_op::line_to), 2);
  // The pen moves to the start of each side, the dropped ones included; only the drawing of the
  // line is skipped.
  EXPECT_EQ(canvas.count(canvas_op::move_to), 4);
  EXPECT_EQ(canvas.count(canvas_op::refresh), 1);
}

// Coordinates are numbered from 1, and the first one named goes across: 3, 1 puts [0.5, 1.5] on
// the columns and [1, 2] on the rows. Each projection must make the same calls as the plane box
// written out by hand.
TEST_F(BoxDrawing, ProjectionsPickTwoCoordinates) {
  const box b = make_box({interval(1, 2), interval(3, 4), interval(0.5, 1.5)});
  // Same size and world ranges as the fixture's canvas and frame, or the pixels could not agree.
  recording_canvas direct(360, 200);
  Repere direct_frame(direct, 0, 9, 0, 5);

  frame.draw_projection(b, clRed, clRed, bsSolid, 1, 2);
  direct_frame.draw_box(make_box({interval(1, 2), interval(3, 4)}), clRed, clRed, bsSolid);
  frame.draw_projection(b, clRed, clBlue, bsSolid, 3, 1);
  direct_frame.draw_box(make_box({interval(0.5, 1.5), interval(1, 2)}), clRed, clBlue, bsSolid);
  frame.draw_projection_outline(b, clBlue, psSolid, 1, 2, 1);
  direct_frame.draw_box_outline(make_box({interval(1, 2), interval(3, 4)}), clBlue, psSolid, 1);
  frame.draw_projection_outline(b, clGreen, psSolid, 2, 3, 2);
  direct_frame.draw_box_outline(make_box({interval(3, 4), interval(0.5, 1.5)}), clGreen, psSolid,
                                2);
  // Compares the whole record, pen and brush changes and refreshes included, not just the shapes.
  // The counts below make sure that shapes were drawn at all: two rectangles and two outlines of
  // four sides.
  EXPECT_EQ(canvas.calls, direct.calls);
  EXPECT_EQ(canvas.count(canvas_op::rectangle), 2);
  EXPECT_EQ(canvas.count(canvas_op::line_to), 8);
}

TEST_F(BoxDrawing, EmptyBoxesAreSkippedWithoutRefresh) {
  const box empties[] = {
      box(),
      make_box({interval(1, 2), interval()}),
      make_box({interval(), interval(1, 2)}),
      // The third coordinate is not drawn, but it empties the whole box.
      make_box({interval(1, 2), interval(1, 2), interval()}),
  };
  for (const box& b : empties) {
    SCOPED_TRACE(testing::Message() << "dimension " << b.dim());
    canvas.calls.clear();
    // The box of three coordinates goes to the projections only. Its first two coordinates are not
    // empty, so a projection that tested just the pair it draws would put it on the canvas.
    if (b.dim() != 3) {
      frame.draw_box(b, clRed, clRed, bsSolid);
      frame.draw_box_outline(b, clBlue, psSolid, 1);
    }
    frame.draw_projection(b, clRed, clRed, bsSolid, 1, 2);
    frame.draw_projection_outline(b, clBlue, psSolid, 1, 2, 1);
    EXPECT_TRUE(canvas.calls.empty()) << canvas.calls.size() << " calls";
  }
}

// The last two arguments are half sizes: 0.5 and 0.25 around (4.5, 2.5) give [4, 5] by [2.25,
// 2.75].
TEST_F(BoxDrawing, BoxAroundAPointIsASolidThinOutline) {
  canvas.set_pen_width(3);
  canvas.set_pen_style(2);
  frame.draw_box_around(4.5, 2.5, clGray, 0.5, 0.25);
  recording_canvas direct(360, 200);
  Repere direct_frame(direct, 0, 9, 0, 5);
  // The same pen changes as on the first canvas, since they are recorded too and the two records
  // are compared in full.
  direct.set_pen_width(3);
  direct.set_pen_style(2);
  direct_frame.draw_box_outline(make_box({interval(4, 5), interval(2.25, 2.75)}), clGray, psSolid,
                                1);
  EXPECT_EQ(canvas.calls, direct.calls);
  EXPECT_EQ(canvas.settings.pen_style, psSolid);
  EXPECT_EQ(canvas.settings.pen_width, 1);
}

TEST(BoxAround, TimeBoxOnTheRangePane) {
  // 745 by 49 pixels for [0, 60] by [0, 16]: [9.95, 10.05] by [3.8, 4.2] spans the
  // columns 123.5 to 124.8 and the rows 37.4 to 36.1.
  recording_canvas c(745, 49);
  Repere frame(c, 0, 60, 0, 16);
  frame.draw_box_around(10, 4, clGray, 0.05, 0.2);
  canvas_settings side;
  side.pen_colour = clGray;
  // Pixels are truncated, not rounded: columns 123.5 and 124.8 become 123 and 124, rows 37.4 and
  // 36.1 become 37 and 36. The box is thus a single pixel across and up.
  const std::vector<canvas_call> expected = {
      line_call(123, 37, 123, 36, side),
      line_call(123, 37, 124, 37, side),
      line_call(124, 36, 123, 36, side),
      line_call(124, 36, 124, 37, side),
  };
  EXPECT_EQ(c.shapes(), expected);
  EXPECT_EQ(c.count(canvas_op::refresh), 1);
}
}  // namespace
