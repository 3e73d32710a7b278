// A recorded pane replayed onto a recording canvas: the shapes come back in order with the
// settings they were drawn with, and only those that a later shape provably paints over
// are left out: everything before a solid rectangle over the whole pane, and the earlier
// of two identical shapes.
#include "plot/recorded_canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/recording_canvas.h"

namespace {
constexpr int pane_width = 20, pane_height = 10;

std::vector<canvas_call> replayed(recorded_canvas& pane) {
  recording_canvas target(pane.client_width(), pane.client_height());
  pane.replay(target);
  return target.shapes();
}

canvas_settings pen(colour c, int width = 1) {
  canvas_settings s;
  s.pen_colour = c;
  s.pen_width = width;
  return s;
}

// A blue line and a red ellipse, drawn before whatever a case draws next.
void earlier_drawing(canvas& c) {
  c.set_pen_colour(clBlue);
  c.move_to(1, 1);
  c.line_to(8, 3);
  c.set_pen_colour(clRed);
  c.set_pen_width(2);
  c.ellipse(2, 2, 6, 6);
  c.set_pen_width(1);
}

TEST(RecordedCanvas, ReplaysShapesInOrderWithTheirSettingsAndStartPoints) {
  recorded_canvas pane(pane_width, pane_height);
  earlier_drawing(pane);
  pane.set_pen_style(5);
  pane.set_brush_colour(clGreen);
  pane.set_brush_style(1);
  pane.rectangle(9, 8, 3, 2);
  pane.set_pen_style(psSolid);
  pane.line_to(4, 4);  // from the end of the first line, no move in between
  canvas_settings clear_rectangle = pen(clRed);
  clear_rectangle.pen_style = 5;
  clear_rectangle.brush_colour = clGreen;
  clear_rectangle.brush_style = 1;
  canvas_settings wide_red = pen(clRed, 2);
  canvas_settings last = clear_rectangle;
  last.pen_style = psSolid;
  EXPECT_EQ(replayed(pane), (std::vector<canvas_call>{
                                line_call(1, 1, 8, 3, pen(clBlue)),
                                ellipse_call(2, 2, 6, 6, wide_red),
                                rectangle_call(9, 8, 3, 2, clear_rectangle),
                                line_call(8, 3, 4, 4, last),
                            }));
  EXPECT_EQ(pane.covers(), 0u);
}

TEST(RecordedCanvas, ForgetsOnlyWhatASolidRectangleOverThePaneCovers) {
  struct clear_case {
    const char* name;
    std::function<void(canvas&)> clear;
    bool covers;
  };
  const auto solid = [](int l, int t, int r, int b) {
    return [=](canvas& c) { c.rectangle(l, t, r, b); };
  };
  const clear_case cases[] = {
      {"exactly the pane", solid(0, 0, pane_width, pane_height), true},
      {"corners reversed", solid(pane_width, pane_height, 0, 0), true},
      {"beyond every edge", solid(-5, -1, pane_width + 3, pane_height + 9), true},
      {"with a wide pen and no fill inside it",
       [](canvas& c) {
         c.set_pen_width(4);
         c.rectangle(0, 0, pane_width, pane_height);
       },
       true},
      {"one column short on the left", solid(1, 0, pane_width, pane_height), false},
      {"one column short on the right", solid(0, 0, pane_width - 1, pane_height), false},
      {"one row short at the top", solid(0, 1, pane_width, pane_height), false},
      {"one row short at the bottom", solid(0, 0, pane_width, pane_height - 1), false},
      {"with a clear brush",
       [](canvas& c) {
         c.set_brush_style(1);
         c.rectangle(0, 0, pane_width, pane_height);
       },
       false},
      {"an ellipse around the pane", [](canvas& c) { c.ellipse(-30, -30, 50, 40); }, false},
  };
  for (const clear_case& k : cases) {
    SCOPED_TRACE(k.name);
    recorded_canvas pane(pane_width, pane_height);
    earlier_drawing(pane);
    k.clear(pane);
    const std::vector<canvas_call> shapes = replayed(pane);
    EXPECT_EQ(shapes.size(), k.covers ? 1u : 3u);
    EXPECT_EQ(pane.covers(), k.covers ? 1u : 0u);
  }
}

TEST(RecordedCanvas, ShapesAfterAClearAndTheSettingsBeforeItRemain) {
  recorded_canvas pane(pane_width, pane_height);
  earlier_drawing(pane);
  pane.set_brush_colour(clWhite);
  pane.set_pen_colour(clWhite);
  pane.rectangle(0, 0, pane_width, pane_height);
  pane.line_to(5, 5);  // the pen still stands where the forgotten line ended
  EXPECT_EQ(replayed(pane), (std::vector<canvas_call>{
                                rectangle_call(0, 0, pane_width, pane_height, pen(clWhite)),
                                line_call(8, 3, 5, 5, pen(clWhite)),
                            }));
}

TEST(RecordedCanvas, ARepeatedShapeKeepsOnlyItsLastCopy) {
  recorded_canvas pane(pane_width, pane_height);
  const auto map = [&pane] {
    pane.set_pen_colour(clBlue);
    pane.set_pen_width(2);
    pane.move_to(0, 5);
    pane.line_to(19, 5);
    pane.set_pen_width(1);
  };
  map();
  pane.set_pen_colour(clGray);
  pane.move_to(3, 2);
  pane.line_to(3, 8);
  map();
  pane.set_pen_colour(clGray);
  pane.move_to(4, 2);
  pane.line_to(4, 8);
  // The same ends in another colour, and the same end from another start, are new shapes.
  pane.set_pen_colour(clRed);
  pane.move_to(0, 5);
  pane.line_to(19, 5);
  pane.move_to(1, 5);
  pane.line_to(19, 5);
  EXPECT_EQ(replayed(pane), (std::vector<canvas_call>{
                                line_call(3, 2, 3, 8, pen(clGray)),
                                line_call(0, 5, 19, 5, pen(clBlue, 2)),
                                line_call(4, 2, 4, 8, pen(clGray)),
                                line_call(0, 5, 19, 5, pen(clRed)),
                                line_call(1, 5, 19, 5, pen(clRed)),
                            }));
}

TEST(RecordedCanvas, RepeatsAreForgottenAsTheyPileUp) {
  // Thousands of steps drawing the same map beside one new mark each: the recording stays
  // near the number of marks instead of growing with the map.
  recorded_canvas pane(400, 400);
  for (int step = 0; step < 3000; ++step) {
    for (int wall = 0; wall < 8; ++wall) {
      pane.move_to(wall, 0);
      pane.line_to(wall, 399);
    }
    pane.move_to(step % 400, step / 400);
    pane.line_to(step % 400 + 1, step / 400);
  }
  EXPECT_LT(pane.size(), 2 * (3000 + 8) + 100);
  EXPECT_EQ(replayed(pane).size(), 3000u + 8u);
}

TEST(RecordedCanvas, ReplayLeavesTheTargetWithTheCurrentSettingsAndPosition) {
  recorded_canvas pane(pane_width, pane_height);
  earlier_drawing(pane);
  pane.set_brush_colour(clPurple);
  pane.move_to(7, 7);
  recording_canvas target(pane_width, pane_height);
  pane.replay(target);
  canvas_settings expected = pen(clRed);
  expected.brush_colour = clPurple;
  EXPECT_EQ(target.settings, expected);
  EXPECT_EQ(target.pen_x, 7);
  EXPECT_EQ(target.pen_y, 7);
}
}  // namespace
