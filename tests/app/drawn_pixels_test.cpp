// The frames' drawings on the real raster back end: the pixels a box, an outline, a
// line, a vehicle and the map leave in the position pane, and their colours.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/qimage_canvas.h"
#include "plot/frames.h"
#include "plot/mission_drawings.h"
#include "support/raster_picture.h"

namespace {
box unit_box_at_one() {
  box b(2);
  b[1] = interval(1, 2);
  b[2] = interval(1, 2);
  return b;
}

// The position pane: 360 by 200 pixels for [0, 9] by [0, 5], 40 pixels a world unit;
// world (1, 1) is pixel (40, 160) and world (2, 2) pixel (80, 120).
class PositionPanePixels : public testing::Test {
 protected:
  qimage_canvas pane{360, 200};
  Repere frame{pane, 0, 9, 0, 5};
  const QImage& image() const { return pane.image(); }
};

TEST_F(PositionPanePixels, FilledBoxCoversItsUpperAndRightBounds) {
  frame.draw_box(unit_box_at_one(), clRed, clRed, bsSolid);
  EXPECT_EQ(count_pixels(image(), clRed), 41 * 41);
  for (int y = 119; y <= 159; ++y)
    for (int x = 40; x <= 80; ++x) ASSERT_TRUE(is_colour(image(), x, y, clRed)) << x << ", " << y;
  EXPECT_EQ(count_pixels(image(), clWhite), 360 * 200 - 41 * 41);
}

TEST_F(PositionPanePixels, FilledBoxIsEdgedWithThePen) {
  frame.draw_box(unit_box_at_one(), clRed, clBlue, bsSolid);
  EXPECT_EQ(picture(image(), 39, 118, 4, 4), (std::vector<std::string>{
                                                 "....",
                                                 ".BBB",
                                                 ".BRR",
                                                 ".BRR",
                                             }));
  EXPECT_EQ(count_pixels(image(), clRed), 39 * 39);
  EXPECT_EQ(count_pixels(image(), clBlue), 41 * 41 - 39 * 39);
}

// Each side stops short of its end, so the corners at the ends of the second and
// fourth sides stay white, as they always did on this canvas.
TEST_F(PositionPanePixels, OutlineLeavesTwoCornersOpen) {
  frame.draw_box_outline(unit_box_at_one(), clBlue, psSolid, 1);
  EXPECT_EQ(count_pixels(image(), clBlue), 4 * 40 - 2);
  EXPECT_TRUE(is_colour(image(), 40, 160, clBlue));
  EXPECT_TRUE(is_colour(image(), 80, 120, clBlue));
  EXPECT_TRUE(is_colour(image(), 40, 120, clWhite));
  EXPECT_TRUE(is_colour(image(), 80, 160, clWhite));
  for (const auto& [x, y] : {std::pair{40, 140}, {60, 160}, {60, 120}, {80, 140}})
    EXPECT_TRUE(is_colour(image(), x, y, clBlue)) << x << ", " << y;
}

TEST_F(PositionPanePixels, LineLeavesItsEndPixelWhite) {
  frame.draw_line(1, 1, 2, 1, clBlack, psSolid, 1);
  EXPECT_EQ(count_pixels(image(), clBlack), 40);
  EXPECT_TRUE(is_colour(image(), 40, 160, clBlack));
  EXPECT_TRUE(is_colour(image(), 79, 160, clBlack));
  EXPECT_TRUE(is_colour(image(), 80, 160, clWhite));
}

TEST_F(PositionPanePixels, ClearPaintsEverythingWhite) {
  frame.draw_box(unit_box_at_one(), clRed, clBlue, bsSolid);
  frame.draw_line(0, 0, 9, 5, clBlack, psSolid, 3);
  frame.draw_circle(4.5, 2.5, 1, clGreen, clPurple, 2);
  frame.clear();
  EXPECT_EQ(count_pixels(image(), clWhite), 360 * 200);
}

TEST_F(PositionPanePixels, VehicleBodyAndNoseOverTheBeam) {
  draw_vehicle(frame, 1, 1, 0, 0, 2, clGreen, 1);
  // The beam runs right along row 160 under the body (columns 32 to 48, three rows
  // thick), whose red nose is the 2 by 2 disc at columns 47 and 48.
  EXPECT_TRUE(is_colour(image(), 100, 160, clGreen));
  EXPECT_TRUE(is_colour(image(), 40, 160, clBlack));
  EXPECT_TRUE(is_colour(image(), 40, 159, clBlack));
  EXPECT_TRUE(is_colour(image(), 40, 161, clBlack));
  EXPECT_TRUE(is_colour(image(), 33, 160, clBlack));
  EXPECT_TRUE(is_colour(image(), 40, 163, clWhite));
  EXPECT_EQ(picture(image(), 47, 159, 2, 2), (std::vector<std::string>{"RR", "RR"}));
  EXPECT_EQ(count_pixels(image(), clRed), 4);
}

TEST_F(PositionPanePixels, MapSegmentShowsAcrossTheWhiteCircle) {
  box everything(2);
  everything[1] = interval(0, 9);
  everything[2] = interval(0, 5);
  frame.draw_box(everything, clRed, clRed, bsSolid);
  const std::vector<double> x1{0}, y1{2.5}, x2{9}, y2{2.5}, cx{4.5}, cy{2.5}, r{1};
  draw_map(frame, {x1, y1, x2, y2, cx, cy, r});
  // The circle spans columns 140 to 220 and rows 60 to 140; the wall is row 100.
  EXPECT_TRUE(is_colour(image(), 180, 100, clBlue)) << "the wall over the circle";
  EXPECT_TRUE(is_colour(image(), 100, 50, clRed)) << "outside the circle";
  EXPECT_TRUE(is_colour(image(), 145, 65, clRed)) << "outside, near the corner of its box";
  int edge = 0;
  for (int y = 56; y <= 64; ++y) edge += is_colour(image(), 180, y, clBlue);
  EXPECT_GE(edge, 2) << "the circle's top edge, two pixels wide";
  for (int y = 65; y < 98; ++y)
    EXPECT_TRUE(is_colour(image(), 180, y, clWhite)) << "inside the circle, row " << y;
}

TEST(TimePanePixels, DotsAndBarsAtTheElapsedTime) {
  const pane_layout& d = pane_layouts[pane_d];
  qimage_canvas pane(d.width, d.height);
  Repere frame(pane, d.x_lo, d.x_hi, d.y_lo, d.y_hi);
  // Time 10 is column 124.17 and the value 8 row 24.5: the dot's box is columns 121 to
  // 126 and rows 21 to 26. Time 30 is column 372.5; the values 2 and 14 are the rows
  // 42.9 and 6.1.
  draw_time_dot(frame, 10, 8, clBlack, 3);
  draw_time_interval(frame, 30, interval(2, 14), clGray);
  int min_x = d.width, max_x = -1, min_y = d.height, max_y = -1;
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x)
      if (is_colour(pane.image(), x, y, clBlack)) {
        min_x = std::min(min_x, x), max_x = std::max(max_x, x);
        min_y = std::min(min_y, y), max_y = std::max(max_y, y);
      }
  EXPECT_EQ(min_x, 121);
  EXPECT_EQ(max_x, 126);
  EXPECT_EQ(min_y, 21);
  EXPECT_EQ(max_y, 26);
  EXPECT_EQ(count_pixels(pane.image(), clGray), 42 - 6);
  EXPECT_TRUE(is_colour(pane.image(), 372, 42, clGray));
  EXPECT_TRUE(is_colour(pane.image(), 372, 7, clGray));
  EXPECT_TRUE(is_colour(pane.image(), 372, 6, clWhite)) << "a bar stops short of its sup";
}
}  // namespace
