// The mission's pictures on a recording canvas: what each routine draws, in which
// order and with which pen, what it refreshes and which pen width it leaves behind.
#include "plot/mission_drawings.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "support/boxes.h"
#include "support/recording_canvas.h"

namespace {
// Starts from the default settings and leaves the brush alone; a test that expects a filled shape
// sets the brush colour on the result.
canvas_settings pen(colour c, int width) {
  canvas_settings s;
  s.pen_colour = c;
  s.pen_width = width;
  return s;
}

// The position pane: 360 by 200 pixels for [0, 9] by [0, 5], 40 pixels a world unit.
class PositionPane : public testing::Test {
 protected:
  // Declared before frame, which is built on it.
  recording_canvas canvas{360, 200};
  Repere frame{canvas, 0, 9, 0, 5};
};

TEST_F(PositionPane, MapDrawsCirclesThenSegmentsThenRefreshes) {
  observer_map room;
  // The segments are added first on purpose: the circles must still be drawn before them.
  room.add_segment(0, 0, 9, 0);
  room.add_segment(9, 0, 9, 5);
  room.add_circle(4.5, 2.5, 0.5);
  room.add_circle(2, 1, 0.25);
  draw_map(frame, room);
  canvas_settings circle = pen(clBlue, 2);
  circle.brush_colour = clWhite;
  // The first circle has its centre at pixel (180, 100) and a radius of 0.5 * 40 = 20, hence
  // columns 160 to 200 and rows 120 to 80, the lower edge on the screen first.
  const std::vector<canvas_call> expected = {
      ellipse_call(160, 120, 200, 80, circle),
      ellipse_call(70, 170, 90, 150, circle),
      line_call(0, 200, 360, 200, pen(clBlue, 2)),
      line_call(360, 200, 360, 0, pen(clBlue, 2)),
  };
  EXPECT_EQ(canvas.shapes(), expected);
  ASSERT_FALSE(canvas.calls.empty());
  EXPECT_EQ(canvas.calls.back().op, canvas_op::refresh);
  EXPECT_EQ(canvas.count(canvas_op::refresh), 1);
  EXPECT_EQ(canvas.settings.pen_width, 1);
}

// The width left behind depends on what was drawn last: a circle leaves its own 2, a segment sets
// the pen back to 1, and an empty map does not touch the 7 set beforehand.
TEST_F(PositionPane, MapPenWidthLeftBehind) {
  observer_map circles_only, segments_only;
  circles_only.add_circle(4.5, 2.5, 0.5);
  segments_only.add_segment(0, 0, 9, 0);
  struct map_case {
    const char* name;
    observer_map map;
    int width_after;
    int shapes;
  };
  const map_case cases[] = {
      {"circles only", circles_only, 2, 1},
      {"segments only", segments_only, 1, 1},
      {"nothing", observer_map{}, 7, 0},
  };
  for (const map_case& k : cases) {
    SCOPED_TRACE(k.name);
    canvas.calls.clear();
    canvas.set_pen_width(7);
    draw_map(frame, k.map);
    EXPECT_EQ(canvas.settings.pen_width, k.width_after);
    EXPECT_EQ(static_cast<int>(canvas.shapes().size()), k.shapes);
    // Even an empty map refreshes the canvas once.
    EXPECT_EQ(canvas.count(canvas_op::refresh), 1);
  }
}

TEST(MissionDrawings, VehicleBeamThenBodyThenNose) {
  struct vehicle_case {
    // The beam angle is relative to the heading. Headings 0 and pi / 2 with beams pi / 2 and 0
    // both point straight up, so a length of 2 ends at (1, 3), pixel (40, 80), in both cases.
    double heading, beam, length;
    int beam_x, beam_y;  // end of the beam
    // From the tail to the front: with heading 0 the body runs from x = 0.8 to 1.2, columns 32 to
    // 48.
    int body_x1, body_y1, body_x2, body_y2;
    // One pixel around the front end of the body, here with the upper row first.
    int nose_l, nose_t, nose_r, nose_b;
  };
  // From (1, 1), at pixel (40, 160); the body is 0.2 long on each side, 8 pixels.
  const vehicle_case cases[] = {
      {0, std::numbers::pi / 2, 2, 40, 80, 32, 160, 48, 160, 47, 159, 49, 161},
      {std::numbers::pi / 2, 0, 2, 40, 80, 40, 168, 40, 152, 39, 151, 41, 153},
      {0, 0, 1, 80, 160, 32, 160, 48, 160, 47, 159, 49, 161},
  };
  for (const vehicle_case& k : cases) {
    SCOPED_TRACE(testing::Message() << "heading " << k.heading << " beam " << k.beam);
    recording_canvas canvas(360, 200);
    Repere frame(canvas, 0, 9, 0, 5);
    // The colour and width passed in apply to the beam alone; the body and the nose have their
    // own.
    draw_vehicle(frame, 1, 1, k.heading, k.beam, k.length, clGreen, 2);
    canvas_settings nose = pen(clRed, 1);
    nose.brush_colour = clRed;
    const std::vector<canvas_call> expected = {
        line_call(40, 160, k.beam_x, k.beam_y, pen(clGreen, 2)),
        line_call(k.body_x1, k.body_y1, k.body_x2, k.body_y2, pen(clBlack, 3)),
        ellipse_call(k.nose_l, k.nose_t, k.nose_r, k.nose_b, nose),
    };
    EXPECT_EQ(canvas.shapes(), expected);
    EXPECT_EQ(canvas.settings.pen_width, 1);
    // Drawing a vehicle leaves the refresh to the caller.
    EXPECT_EQ(canvas.count(canvas_op::refresh), 0);
  }
}

TEST_F(PositionPane, RayAlongItsDirection) {
  // The direction is an angle of the world, with no heading added: pi and a length of 0.5 lead
  // from x = 1 to 0.5, column 20.
  draw_ray(frame, 1, 1, std::numbers::pi, 0.5, clFuchsia, 2);
  draw_ray(frame, 1, 1, std::numbers::pi / 2, 1, clPurple, 1);
  const std::vector<canvas_call> expected = {
      line_call(40, 160, 20, 160, pen(clFuchsia, 2)),
      line_call(40, 160, 40, 120, pen(clPurple, 1)),
  };
  EXPECT_EQ(canvas.shapes(), expected);
  EXPECT_EQ(canvas.settings.pen_width, 1);
  EXPECT_EQ(canvas.count(canvas_op::refresh), 0);
}

// The range pane: 745 by 49 pixels for [0, 60] by [0, 16]; time 10 is at column 124.17.
TEST(TimeMarks, DotAtTheElapsedTimeKeepsThePenWidth) {
  recording_canvas c(745, 49);
  Repere frame(c, 0, 60, 0, 16);
  // A width other than 1, to show that the dot is drawn with the pen as it finds it and does not
  // reset it.
  c.set_pen_width(2);
  draw_time_dot(frame, 10, 4, clBlack, 3);
  canvas_settings dot = pen(clBlack, 2);
  dot.brush_colour = clBlack;
  ASSERT_EQ(c.shapes().size(), 1u);
  // The radius is 3 pixels, not world units. Value 4 falls on row 49 - 4 * 49 / 16 = 36.75,
  // truncated to 36, so the rows run from 33 to 39.
  EXPECT_EQ(c.shapes()[0], ellipse_call(121, 33, 127, 39, dot));
  EXPECT_EQ(c.calls.back().op, canvas_op::refresh);
  EXPECT_EQ(c.settings.pen_width, 2);
}

TEST(TimeMarks, BoxOutlinesASmallBoxAndRefreshesTwice) {
  recording_canvas marks(745, 49), outline(745, 49);
  Repere marks_frame(marks, 0, 60, 0, 16), outline_frame(outline, 0, 60, 0, 16);
  draw_time_box(marks_frame, 10, 4, clGray);
  outline_frame.draw_box_outline(make_box({interval(9.95, 10.05), interval(3.8, 4.2)}), clGray,
                                 psSolid, 1);
  // Only the shapes are compared, because the full records differ: the outline refreshes once by
  // itself and the time box once more.
  EXPECT_EQ(marks.shapes(), outline.shapes());
  EXPECT_EQ(marks.shapes().size(), 4u);
  EXPECT_EQ(marks.count(canvas_op::refresh), 2);
  EXPECT_EQ(marks.settings.pen_width, 1);
}

// The x pane: 745 by 49 pixels for [0, 60] by [0, 10].
TEST(TimeMarks, IntervalIsAVerticalBarEvenWhenEmpty) {
  struct bar_case {
    interval I;
    // A value v stands on row 49 - 4.9 * v, truncated: 2 gives 39.2 and so 39, 3 gives 34.3 and so
    // 34. The empty interval's -999 gives 4944, far below the pane, and the line is still sent to
    // the canvas.
    int row_inf, row_sup;
  };
  const bar_case cases[] = {
      {interval(2, 3), 39, 34},
      {interval(0, 10), 49, 0},
      {interval(), 4944, 4944},  // the stored bounds -999 are used as they are
  };
  for (const bar_case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.I.inf << " " << k.I.sup);
    recording_canvas c(745, 49);
    Repere frame(c, 0, 60, 0, 10);
    // Unlike the dot, the bar sets its own width of 1 and leaves it behind, whatever the pen had
    // before.
    c.set_pen_width(3);
    draw_time_interval(frame, 10, k.I, clGray);
    const std::vector<canvas_call> expected = {
        line_call(124, k.row_inf, 124, k.row_sup, pen(clGray, 1))};
    EXPECT_EQ(c.shapes(), expected);
    EXPECT_EQ(c.calls.back().op, canvas_op::refresh);
    EXPECT_EQ(c.settings.pen_width, 1);
  }
}
}  // namespace
