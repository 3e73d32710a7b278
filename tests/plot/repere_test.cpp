// The plot frame against a recording canvas: how it is built, how world points become
// pixels, and which canvas settings each primitive changes and leaves behind.
#include "plot/repere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plot/frames.h"
#include "support/boxes.h"
#include "support/recording_canvas.h"

namespace {
const pane_layout& layout(pane_index i) { return pane_layouts[static_cast<std::size_t>(i)]; }

// A pane of the size the window gives it, with its frame built from the fixed ranges.
struct pane {
  explicit pane(pane_index i)
      : canvas(layout(i).width, layout(i).height),
        frame(canvas, layout(i).x_lo, layout(i).x_hi, layout(i).y_lo, layout(i).y_hi) {}
  recording_canvas canvas;
  Repere frame;
};

// Where a world point lands, read from where a line to it ends.
std::pair<long long, long long> pixel_of(pane& p, double x, double y) {
  p.canvas.calls.clear();
  p.frame.draw_line(x, y, x, y, clBlack, psSolid, 1);
  const std::vector<canvas_call> s = p.canvas.shapes();
  if (s.size() != 1) return {-1, -1};
  return {s[0].c, s[0].d};
}

TEST(RepereBuild, DefaultHasEmptyRangesAndNoPane) {
  const Repere r;
  EXPECT_TRUE(r.x_range.isempty);
  EXPECT_TRUE(r.y_range.isempty);
  EXPECT_EQ(r.image, nullptr);
}

TEST(RepereBuild, EqualEndsDoubleTheHighEndAndEitherOrderIsAccepted) {
  struct build_case {
    double x_lo, x_hi, y_lo, y_hi;
    interval x, y;
  };
  const build_case cases[] = {
      {3, 3, 0, 5, interval(3, 6), interval(0, 5)},
      {-2, -2, 0, 5, interval(-4, -2), interval(0, 5)},
      {0, 9, 5, 5, interval(0, 9), interval(5, 10)},
      {9, 0, 5, 0, interval(0, 9), interval(0, 5)},
      {-0.2, 9.2, 5.2, -0.2, interval(-0.2, 9.2), interval(-0.2, 5.2)},
  };
  recording_canvas c(360, 200);
  for (const build_case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x_lo << " " << k.x_hi << " " << k.y_lo << " " << k.y_hi);
    const Repere r(c, k.x_lo, k.x_hi, k.y_lo, k.y_hi);
    EXPECT_EQ(r.x_range, k.x);
    EXPECT_EQ(r.y_range, k.y);
    EXPECT_EQ(r.image, &c);
  }
  EXPECT_TRUE(c.calls.empty()) << "building a frame draws nothing";
}

TEST(RepereMapping, PositionPaneCornersAndCentre) {
  pane p(pane_sivia);
  EXPECT_DOUBLE_EQ(p.frame.column(4.5), 180);
  EXPECT_DOUBLE_EQ(p.frame.row(2.5), 100);
  struct point_case {
    double x, y;
    long long column, row;
  };
  const point_case cases[] = {
      {4.5, 2.5, 180, 100}, {0, 5, 0, 0}, {9, 0, 360, 200}, {1, 1, 40, 160}, {2, 2, 80, 120},
  };
  for (const point_case& k : cases) {
    SCOPED_TRACE(testing::Message() << "(" << k.x << ", " << k.y << ")");
    EXPECT_EQ(pixel_of(p, k.x, k.y), std::make_pair(k.column, k.row));
  }
}

// The trail pane's ranges have factors that single precision rounds: its far corner
// lands just short of (360, 200) and its near corner just below zero, which truncation
// toward zero brings back to (0, 0).
TEST(RepereMapping, SinglePrecisionFactorsAndTruncationTowardZero) {
  struct pane_point_case {
    pane_index pane;
    double x, y;
    long long column, row;
  };
  const pane_point_case cases[] = {
      {pane_chenille, 9.2, -0.2, 359, 199},
      {pane_chenille, 4.5, 2.5, 179, 99},
      {pane_chenille, -0.2, 5.2, 0, 0},
      {pane_chenille, 0, 0, 7, 192},
      {pane_x, 10, 10, 124, 0},
      {pane_x, 10, 2, 124, 39},
      {pane_sivia, -0.01, 5.01, 0, 0},
      {pane_sivia, -0.03, 5.03, -1, -1},
      {pane_diagramme, 0, 0, 144, 144},
      {pane_d, 60, 0, 745, 49},
  };
  for (const pane_point_case& k : cases) {
    SCOPED_TRACE(testing::Message() << "pane " << k.pane << " (" << k.x << ", " << k.y << ")");
    pane p(k.pane);
    EXPECT_EQ(pixel_of(p, k.x, k.y), std::make_pair(k.column, k.row));
  }
}

TEST(RepereMapping, FollowsThePaneSizeAtEveryOperation) {
  pane p(pane_sivia);
  EXPECT_EQ(pixel_of(p, 4.5, 2.5), std::make_pair(180LL, 100LL));
  p.canvas.resize(720, 400);
  EXPECT_EQ(pixel_of(p, 4.5, 2.5), std::make_pair(360LL, 200LL));
  EXPECT_EQ(pixel_of(p, 9, 0), std::make_pair(720LL, 400LL));
}

TEST(RepereClear, PaintsTheWholePaneWhite) {
  pane p(pane_d);
  p.frame.clear();
  canvas_settings white;
  white.pen_colour = clWhite;
  white.brush_colour = clWhite;
  ASSERT_EQ(p.canvas.shapes().size(), 1u);
  EXPECT_EQ(p.canvas.shapes()[0], rectangle_call(0, 0, 745, 49, white));
  EXPECT_EQ(p.canvas.count(canvas_op::refresh), 0);
}

TEST(RepereLine, SetsThePenDrawsAndPutsTheWidthBackToOne) {
  pane p(pane_sivia);
  p.frame.draw_line(1, 1, 2, 2, clRed, psSolid, 3);
  canvas_settings drawn;
  drawn.pen_colour = clRed;
  drawn.pen_width = 3;
  ASSERT_EQ(p.canvas.shapes().size(), 1u);
  EXPECT_EQ(p.canvas.shapes()[0], line_call(40, 160, 80, 120, drawn));
  EXPECT_EQ(p.canvas.settings.pen_width, 1);
  EXPECT_EQ(p.canvas.settings.pen_colour, clRed);
  EXPECT_EQ(p.canvas.count(canvas_op::refresh), 0);
}

// On the position pane an end at world (x, y) sits at column 40x and row 200 - 40y.
TEST(RepereLine, EndsTenThousandPixelsAwayAreNotDrawn) {
  struct far_case {
    double x, y;
    bool drawn;
  };
  const far_case cases[] = {
      {245, 5, true},       // 9800 + 0
      {249.975, 5, true},   // just under 10000
      {250, 5, false},      // exactly 10000
      {125, -120, false},   // 5000 + 5000
      {-125, 130, false},   // both negative
      {-124.9, 130, true},  // 4996 + 5000
      {4.5, -240, true},    // 180 + 9800
      {4.5, -241, false},   // 180 + 9840
      {1e300, 1, false},
      {std::numeric_limits<double>::infinity(), 1, false},
      {std::numeric_limits<double>::quiet_NaN(), 1, false},
  };
  for (const far_case& k : cases) {
    SCOPED_TRACE(testing::Message() << "end (" << k.x << ", " << k.y << ")");
    pane p(pane_sivia);
    p.frame.draw_line(1, 1, k.x, k.y, clBlue, psSolid, 2);
    EXPECT_EQ(p.canvas.count(canvas_op::line_to), k.drawn ? 1 : 0);
    EXPECT_EQ(p.canvas.count(canvas_op::move_to), 1);
    if (!k.drawn) {
      EXPECT_EQ(p.canvas.pen_x, 40);
      EXPECT_EQ(p.canvas.pen_y, 160);
    }
    EXPECT_EQ(p.canvas.settings.pen_width, 1);
  }
}

TEST(RepereLine, OnlyTheEndIsTestedForDistance) {
  pane p(pane_sivia);
  p.frame.draw_line(1e6, 1, 1, 1, clBlue, psSolid, 1);
  ASSERT_EQ(p.canvas.shapes().size(), 1u);
  EXPECT_EQ(p.canvas.shapes()[0].a, 40000000);
  EXPECT_EQ(p.canvas.shapes()[0].c, 40);
}

TEST(RepereCircle, EllipseOfTheMappedSquareLeavesTheWidthSet) {
  pane p(pane_sivia);
  p.frame.draw_circle(4.5, 2.5, 0.5, clWhite, clBlue, 2);
  canvas_settings drawn;
  drawn.pen_colour = clBlue;
  drawn.brush_colour = clWhite;
  drawn.pen_width = 2;
  ASSERT_EQ(p.canvas.shapes().size(), 1u);
  // (4, 2) and (5, 3): the lower world corner is the lower (larger) row.
  EXPECT_EQ(p.canvas.shapes()[0], ellipse_call(160, 120, 200, 80, drawn));
  EXPECT_EQ(p.canvas.settings.pen_width, 2);

  // Where the two factors differ a world circle is an axis-aligned ellipse: on the range
  // pane a world unit is 12.4 columns but 3.06 rows.
  pane d(pane_d);
  d.frame.draw_circle(30, 8, 1, clWhite, clBlue, 1);
  const canvas_call e = d.canvas.shapes().at(0);
  EXPECT_GT(std::abs(e.c - e.a), 3 * std::abs(e.d - e.b));
}

TEST(RepereDot, RadiusInPixelsTruncatedAfterOffsetKeepsPenWidth) {
  pane p(pane_d);
  p.canvas.set_pen_width(2);
  p.canvas.calls.clear();
  // (10, 4) is at column 124.17 and row 36.75.
  p.frame.draw_dot(10, 4, clBlack, 3);
  canvas_settings drawn;
  drawn.pen_colour = clBlack;
  drawn.brush_colour = clBlack;
  drawn.pen_width = 2;
  ASSERT_EQ(p.canvas.shapes().size(), 1u);
  EXPECT_EQ(p.canvas.shapes()[0], ellipse_call(121, 33, 127, 39, drawn));
  EXPECT_EQ(p.canvas.count(canvas_op::pen_width), 0);
  EXPECT_EQ(p.canvas.count(canvas_op::refresh), 0);

  // Truncation toward zero around column 0: -0.4 - 1 and -0.4 + 1.
  pane s(pane_sivia);
  s.frame.draw_dot(-0.01, 2.5, clRed, 1);
  EXPECT_EQ(s.canvas.shapes().at(0).a, -1);
  EXPECT_EQ(s.canvas.shapes().at(0).c, 0);
}

TEST(RepereSettings, PersistBetweenOperations) {
  pane p(pane_sivia);
  p.frame.draw_circle(4.5, 2.5, 0.5, clWhite, clBlue, 2);
  const box b = make_box({interval(1, 2), interval(1, 2)});
  p.frame.draw_box(b, clRed, clRed, bsSolid);
  EXPECT_EQ(p.canvas.shapes().back().op, canvas_op::rectangle);
  EXPECT_EQ(p.canvas.shapes().back().settings.pen_width, 2) << "the fill is edged with width 2";

  p.frame.draw_line(1, 1, 2, 2, clBlack, psSolid, 3);
  p.frame.draw_box(b, clRed, clRed, bsSolid);
  EXPECT_EQ(p.canvas.shapes().back().settings.pen_width, 1) << "after a line the width is 1";

  p.frame.draw_circle(4.5, 2.5, 0.5, clWhite, clBlue, 4);
  p.frame.draw_dot(4.5, 2.5, clRed, 2);
  EXPECT_EQ(p.canvas.shapes().back().settings.pen_width, 4) << "a dot keeps the circle's width";
}
}  // namespace
