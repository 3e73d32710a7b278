// The raster back end on its own: which pixels rectangles, ellipses and lines paint,
// in which colours, how far-away coordinates are clipped, and how panes are saved.
#include "app/qimage_canvas.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "support/random_seed.h"
#include "support/raster_picture.h"

namespace {
using art = std::vector<std::string>;

// A 12 by 8 pane with a blue pen and a red brush.
qimage_canvas small_pane() {
  // Only the colours are set here, so the one-pixel frames expected of this pane rest on the pen
  // width and the solid styles a new canvas starts with.
  qimage_canvas c(12, 8);
  c.set_pen_colour(clBlue);
  c.set_brush_colour(clRed);
  return c;
}

// Pairs hold x before y and come out row by row, each pixel once, so the size of the result is a
// pixel count. White strokes count as unpainted.
std::vector<std::pair<int, int>> painted(const QImage& image) {
  std::vector<std::pair<int, int>> p;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (!is_colour(image, x, y, clWhite)) p.emplace_back(x, y);
  return p;
}

TEST(QImageCanvas, StartsWhiteAtFullColourDepth) {
  const qimage_canvas c(745, 49);
  EXPECT_EQ(c.client_width(), 745);
  EXPECT_EQ(c.client_height(), 49);
  // With fewer than 24 bits a colour could be rounded on its way into the image, and the exact
  // comparisons below would fail.
  EXPECT_GE(c.image().depth(), 24);
  EXPECT_EQ(count_pixels(c.image(), clWhite), 745 * 49);
}

TEST(QImageCanvas, NamedColoursHaveTheirRgbValues) {
  struct rgb_case {
    colour c;
    int r, g, b;
  };
  const rgb_case cases[] = {
      {clBlack, 0, 0, 0},      {clWhite, 255, 255, 255}, {clRed, 255, 0, 0},
      {clBlue, 0, 0, 255},     {clGreen, 0, 128, 0},     {clGray, 128, 128, 128},
      {clPurple, 128, 0, 128}, {clFuchsia, 255, 0, 255},
  };
  for (const rgb_case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.c);
    qimage_canvas c(4, 4);
    c.set_brush_colour(k.c);
    // A black frame keeps the pen apart from the brush, so that pixel (1, 1) can hold nothing but
    // the brush colour.
    c.set_pen_colour(clBlack);
    c.rectangle(0, 0, 4, 4);
    c.set_pen_colour(k.c);
    // This line runs over the bottom row of the frame and repaints its pixels 0 to 2, so (0, 3)
    // shows the pen colour under test.
    c.move_to(0, 3);
    c.line_to(3, 3);
    const QRgb inside = c.image().pixel(1, 1), line = c.image().pixel(0, 3);
    EXPECT_EQ(qRed(inside), k.r);
    EXPECT_EQ(qGreen(inside), k.g);
    EXPECT_EQ(qBlue(inside), k.b);
    EXPECT_EQ(line, inside);
  }
}

// Corners (2, 1) and (8, 6) cover columns 2 to 7 and rows 1 to 5. The pen takes the outermost
// pixels of that box and the brush gets columns 3 to 6 of rows 2 to 4.
TEST(QImageCanvasRectangle, BrushInsideAPenFrameRightAndBottomExclusive) {
  struct rectangle_case {
    const char* name;
    std::function<void(qimage_canvas&)> draw;
    art expected;
  };
  const art framed = {
      "............", "..BBBBBB....", "..BRRRRB....", "..BRRRRB....",
      "..BRRRRB....", "..BBBBBB....", "............", "............",
  };
  const rectangle_case cases[] = {
      {"corners in order", [](qimage_canvas& c) { c.rectangle(2, 1, 8, 6); }, framed},
      {"corners reversed", [](qimage_canvas& c) { c.rectangle(8, 6, 2, 1); }, framed},
      {"bottom row first", [](qimage_canvas& c) { c.rectangle(2, 6, 8, 1); }, framed},
      {"pen of width 2 stays inside",
       [](qimage_canvas& c) {
         // A wide pen grows inwards: the box holds columns 1 to 8 and rows 1 to 6, the frame takes
         // two pixels on each side, and columns 3 to 6 of rows 3 and 4 are left to the brush.
         c.set_pen_width(2);
         c.rectangle(1, 1, 9, 7);
       },
       {"............", ".BBBBBBBB...", ".BBBBBBBB...", ".BBRRRRBB...", ".BBRRRRBB...",
        ".BBBBBBBB...", ".BBBBBBBB...", "............"}},
      {"narrower than two frames is all pen",
       [](qimage_canvas& c) {
         // The box is three columns wide, less than the four that two frames of width 2 need, so
         // no brush pixel is left.
         c.set_pen_width(2);
         c.rectangle(2, 1, 5, 7);
       },
       {"............", "..BBB.......", "..BBB.......", "..BBB.......", "..BBB.......",
        "..BBB.......", "..BBB.......", "............"}},
      {"clear brush keeps what is inside",
       [](qimage_canvas& c) {
         // Without an outline the green fill reaches the border of the pane. It serves as the
         // background that must still show through the second rectangle, whose brush is clear.
         c.set_pen_style(5);
         c.set_brush_colour(clGreen);
         c.rectangle(0, 0, 12, 8);
         c.set_pen_style(psSolid);
         c.set_brush_style(1);
         c.rectangle(2, 1, 8, 6);
       },
       {"GGGGGGGGGGGG", "GGBBBBBBGGGG", "GGBGGGGBGGGG", "GGBGGGGBGGGG", "GGBGGGGBGGGG",
        "GGBBBBBBGGGG", "GGGGGGGGGGGG", "GGGGGGGGGGGG"}},
      {"clear pen fills it all",
       [](qimage_canvas& c) {
         c.set_pen_style(5);
         c.rectangle(2, 1, 8, 6);
       },
       {"............", "..RRRRRR....", "..RRRRRR....", "..RRRRRR....", "..RRRRRR....",
        "..RRRRRR....", "............", "............"}},
      {"no width or no height paints nothing",
       [](qimage_canvas& c) {
         // The right and bottom edges are exclusive, so equal left and right, or equal top and
         // bottom, make an empty box in which not even the pen paints.
         c.rectangle(2, 1, 2, 6);
         c.rectangle(2, 3, 8, 3);
       },
       art(8, "............")},
      {"partly outside is clipped",
       [](qimage_canvas& c) { c.rectangle(-3, -3, 4, 3); },
       {"RRRB........", "RRRB........", "BBBB........", "............", "............",
        "............", "............", "............"}},
      {"far corners leave the frame outside",
       [](qimage_canvas& c) { c.rectangle(INT_MIN, INT_MAX, INT_MAX, INT_MIN); },
       art(8, "RRRRRRRRRRRR")},
  };
  for (const rectangle_case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case needs a fresh pane, because some of them change the pen and brush settings as well
    // as the pixels.
    qimage_canvas c = small_pane();
    k.draw(c);
    EXPECT_EQ(picture(c.image()), k.expected);
  }
}

TEST(QImageCanvasEllipse, StaysInsideItsExclusiveBoundingBox) {
  // Three ways to name the same box, which covers columns 1 to 10 and rows 1 to 6 once the
  // exclusive edges are taken off.
  const std::array<std::array<int, 4>, 3> corner_orders = {{
      {1, 1, 11, 7},
      {11, 7, 1, 1},
      {1, 7, 11, 1},
  }};
  art first;
  for (const auto& k : corner_orders) {
    SCOPED_TRACE(testing::Message() << k[0] << " " << k[1] << " " << k[2] << " " << k[3]);
    qimage_canvas c = small_pane();
    c.ellipse(k[0], k[1], k[2], k[3]);
    const auto p = painted(c.image());
    ASSERT_FALSE(p.empty());
    // Pairs compare by x first, so the smallest and largest pair give the range of x. They say
    // nothing about y, which needs the loop below.
    const auto [min_x, max_x] = std::minmax_element(p.begin(), p.end());
    EXPECT_EQ(min_x->first, 1);
    EXPECT_EQ(max_x->first, 10);
    int min_y = INT_MAX, max_y = INT_MIN;
    for (const auto& [x, y] : p) min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    EXPECT_EQ(min_y, 1);
    EXPECT_EQ(max_y, 6);
    EXPECT_TRUE(is_colour(c.image(), 5, 4, clRed)) << "filled with the brush";
    EXPECT_TRUE(is_colour(c.image(), 1, 4, clBlue)) << "edged with the pen";
    // The four corner pixels of the box must stay white, which tells an ellipse from a rectangle
    // that would pass the checks on its extent.
    for (const auto& [x, y] : {std::pair{1, 1}, {10, 1}, {1, 6}, {10, 6}})
      EXPECT_TRUE(is_colour(c.image(), x, y, clWhite)) << "corner " << x << ", " << y;
    // The first corner order sets the reference picture and the later ones must match it pixel for
    // pixel.
    if (first.empty()) first = picture(c.image());
    EXPECT_EQ(picture(c.image()), first);
  }
}

// With an extent of one or two pixels the outline meets itself and no room is left for the red
// brush. Corners (3, 1) and (5, 5) give blue in columns 3 and 4 of rows 1 to 4, and a box without
// width paints nothing.
TEST(QImageCanvasEllipse, TwoPixelsThinOrLessIsSolidPen) {
  struct tiny_case {
    int l, t, r, b;
    art expected;
  };
  const tiny_case cases[] = {
      {3, 2, 5, 4, {"........", "........", "...BB...", "...BB...", "........"}},
      {3, 2, 4, 3, {"........", "........", "...B....", "........", "........"}},
      {2, 2, 7, 3, {"........", "........", "..BBBBB.", "........", "........"}},
      {3, 1, 5, 5, {"........", "...BB...", "...BB...", "...BB...", "...BB..."}},
      {3, 2, 3, 4, {"........", "........", "........", "........", "........"}},
  };
  for (const tiny_case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.l << " " << k.t << " " << k.r << " " << k.b);
    qimage_canvas c(8, 5);
    c.set_pen_colour(clBlue);
    c.set_brush_colour(clRed);
    c.ellipse(k.l, k.t, k.r, k.b);
    EXPECT_EQ(picture(c.image()), k.expected);
  }
}

// Unlike the frame of a rectangle, the wide outline of an ellipse may leave its box. The box
// covers pixels 3 to 12; a pen of width 3 adds one on each side, and the bounds of 1 and 13 leave
// one more on the low side.
TEST(QImageCanvasEllipse, WidePenStraddlesTheEdge) {
  qimage_canvas c(16, 16);
  c.set_pen_colour(clBlue);
  c.set_brush_colour(clRed);
  c.set_pen_width(3);
  c.ellipse(3, 3, 13, 13);
  for (const auto& [x, y] : painted(c.image())) {
    EXPECT_GE(x, 1);
    EXPECT_LE(x, 13);
    EXPECT_GE(y, 1);
    EXPECT_LE(y, 13);
  }
  EXPECT_TRUE(is_colour(c.image(), 8, 8, clRed));
  EXPECT_TRUE(is_colour(c.image(), 3, 8, clBlue));
}

TEST(QImageCanvasEllipse, FarAwayDrawsNothing) {
  qimage_canvas c = small_pane();
  // The right edge is the largest int, so even a one-pixel margin added to it would overflow in
  // int arithmetic.
  c.ellipse(INT_MAX - 10, 2, INT_MAX, 6);
  c.ellipse(-40, -40, -20, -20);
  EXPECT_TRUE(painted(c.image()).empty());
}

// The end pixel is left out, so a line paints as many pixels as its longer axis has steps. From
// (1, 1) to (9, 3) the exact y at x = 3 is 1.5 and the pixel goes to row 2; drawn the other way,
// the same point goes to row 1. A line and its reverse can therefore differ.
TEST(QImageCanvasLine, ThinLineStopsBeforeItsEndInEitherDirection) {
  struct line_case {
    int x0, y0, x1, y1;
    art expected;
  };
  // The halfway steps of these lines go towards their ends.
  const line_case cases[] = {
      {1,
       1,
       9,
       3,
       {"............", ".##.........", "...####.....", ".......##...", "............"}},
      {9,
       3,
       1,
       1,
       {"............", "..##........", "....####....", "........##..", "............"}},
      {2,
       4,
       2,
       0,
       {"............", "..#.........", "..#.........", "..#.........", "..#........."}},
      {2,
       0,
       2,
       4,
       {"..#.........", "..#.........", "..#.........", "..#.........", "............"}},
      {10,
       4,
       6,
       0,
       {"............", ".......#....", "........#...", ".........#..", "..........#."}},
      {3,
       2,
       4,
       2,
       {"............", "............", "...#........", "............", "............"}},
  };
  for (const line_case& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << "(" << k.x0 << ", " << k.y0 << ") to (" << k.x1 << ", " << k.y1 << ")");
    qimage_canvas c(12, 5);
    c.set_pen_colour(clBlack);
    c.move_to(k.x0, k.y0);
    c.line_to(k.x1, k.y1);
    art expected = k.expected;
    // The cases mark painted pixels with '#', while picture() writes black as K.
    for (std::string& row : expected) std::replace(row.begin(), row.end(), '#', 'K');
    EXPECT_EQ(picture(c.image()), expected);
  }
}

// The second line starts where the first ended, at (5, 1), and so paints the corner that the first
// left out. The third has no length: it must not paint (5, 4), which the second line excluded as
// its end.
TEST(QImageCanvasLine, PenMovesToEachEndAndSamePointPaintsNothing) {
  qimage_canvas c(8, 6);
  c.set_pen_colour(clBlack);
  c.move_to(1, 1);
  c.line_to(5, 1);
  c.line_to(5, 4);
  c.line_to(5, 4);
  const art expected = {
      "........", ".KKKKK..", ".....K..", ".....K..", "........", "........",
  };
  EXPECT_EQ(picture(c.image()), expected);
}

// One pixel for each step along the longer axis, nearest to the exact line on the other.
TEST(QImageCanvasLine, ThinLinesPaintTheNearestPixelOfEachStep) {
  std::mt19937_64 rng = test_rng();
  std::uniform_int_distribution<int> coordinate(0, 39);
  for (int trial = 0; trial < 300; ++trial) {
    const int x0 = coordinate(rng), y0 = coordinate(rng), x1 = coordinate(rng),
              y1 = coordinate(rng);
    SCOPED_TRACE(testing::Message()
                 << "(" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")");
    qimage_canvas c(40, 40);
    c.set_pen_colour(clBlack);
    c.move_to(x0, y0);
    c.line_to(x1, y1);
    const int dx = x1 - x0, dy = y1 - y0;
    // When both points coincide this is 0: no painted pixel is expected, and the loop that divides
    // by steps does not run.
    const int steps = std::max(std::abs(dx), std::abs(dy));
    ASSERT_EQ(static_cast<int>(painted(c.image()).size()), steps);
    for (int i = 0; i < steps; ++i) {
      const double ex = x0 + static_cast<double>(dx) * i / steps;
      const double ey = y0 + static_cast<double>(dy) * i / steps;
      const int px = static_cast<int>(std::round(ex)), py = static_cast<int>(std::round(ey));
      // On a halfway point either neighbour is acceptable.
      bool found = false;
      for (int ox = -1; ox <= 1; ++ox)
        for (int oy = -1; oy <= 1; ++oy) {
          // At a halfway value such as ey = 1.5, rounding gives row 2, yet row 1 is just as near.
          // Searching the neighbours finds the pixel whichever of the two the canvas chose.
          const int x = px + ox, y = py + oy;
          // A neighbour of a border pixel can lie outside the image and must be skipped before its
          // colour is read.
          if (x < 0 || y < 0 || x >= 40 || y >= 40) continue;
          if (std::abs(x - ex) <= 0.5 && std::abs(y - ey) <= 0.5 &&
              is_colour(c.image(), x, y, clBlack))
            found = true;
        }
      EXPECT_TRUE(found) << "step " << i;
    }
  }
}

// Clipping must not restart the stepping at the edge of the pane, or the pixels would shift
// against those of the full line. Each trial draws one line on a large canvas and again on a small
// one moved over it, then compares the part they share.
TEST(QImageCanvasLine, ClippedLinesKeepThePixelsOfTheWholeLine) {
  std::mt19937_64 rng = test_rng();
  constexpr int big = 1200, window_w = 37, window_h = 23;
  std::uniform_int_distribution<int> coordinate(0, big - 1);
  // Shared by all trials, so each trial has to erase its line before the next one starts.
  qimage_canvas whole(big, big);
  for (int trial = 0; trial < 200; ++trial) {
    const int x0 = coordinate(rng), y0 = coordinate(rng), x1 = coordinate(rng),
              y1 = coordinate(rng);
    // A window around a point of the line, often cut by both ends' sides.
    const double t = std::uniform_real_distribution<double>(0, 1)(rng);
    const int ox = static_cast<int>(x0 + t * (x1 - x0)) - window_w / 2;
    const int oy = static_cast<int>(y0 + t * (y1 - y0)) - window_h / 2;
    SCOPED_TRACE(testing::Message() << "(" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1
                                    << ") seen from (" << ox << ", " << oy << ")");
    whole.set_pen_colour(clBlack);
    whole.move_to(x0, y0);
    whole.line_to(x1, y1);
    qimage_canvas window(window_w, window_h);
    window.set_pen_colour(clBlack);
    // Pixel (ox, oy) of the large canvas is pixel (0, 0) of the window, so both ends are moved by
    // the same offset and often fall outside the window.
    window.move_to(x0 - ox, y0 - oy);
    window.line_to(x1 - ox, y1 - oy);
    art expected;
    // The window can hang over the border of the large canvas. Cells out there are expected white,
    // because both ends of the line, and with them its pixels, lie inside.
    for (int y = oy; y < oy + window_h; ++y) {
      std::string row;
      for (int x = ox; x < ox + window_w; ++x)
        row +=
            x >= 0 && y >= 0 && x < big && y < big ? pixel_letter(whole.image().pixel(x, y)) : '.';
      expected.push_back(row);
    }
    EXPECT_EQ(picture(window.image()), expected);
    // Erased in the same direction as it was drawn: the reverse line may choose other pixels at
    // halfway points and leave black ones behind.
    whole.set_pen_colour(clWhite);
    whole.move_to(x0, y0);
    whole.line_to(x1, y1);
  }
}

// Differences between these coordinates reach 2^32 - 1, more than an int holds, and walking so
// many steps one by one would take far too long. In the shallow case y rises by 3 over some two
// thousand million columns, so across the pane it is 3 after rounding.
TEST(QImageCanvasLine, EndsAtTheLimitsOfTheCoordinates) {
  struct far_case {
    const char* name;
    int x0, y0, x1, y1;
    art expected;
  };
  const far_case cases[] = {
      {"from the far right",
       INT_MAX,
       2,
       5,
       2,
       {"........", "........", "......KK", "........", "........"}},
      {"from the far left",
       INT_MIN,
       2,
       5,
       2,
       {"........", "........", "KKKKK...", "........", "........"}},
      {"diagonal from far below right",
       INT_MAX,
       INT_MAX,
       0,
       0,
       {"........", ".K......", "..K.....", "...K....", "....K..."}},
      {"shallow from the far left",
       INT_MIN,
       0,
       100,
       3,
       {"........", "........", "........", "KKKKKKKK", "........"}},
      {"steep from far above",
       3,
       INT_MIN,
       3,
       2,
       {"...K....", "...K....", "........", "........", "........"}},
      {"passing by", INT_MIN, -5, INT_MAX, -5, art(5, "........")},
      {"to the far corner",
       1,
       1,
       INT_MAX,
       INT_MAX,
       {"........", ".K......", "..K.....", "...K....", "....K..."}},
  };
  for (const far_case& k : cases) {
    SCOPED_TRACE(k.name);
    qimage_canvas c(8, 5);
    c.set_pen_colour(clBlack);
    c.move_to(k.x0, k.y0);
    c.line_to(k.x1, k.y1);
    EXPECT_EQ(picture(c.image()), k.expected);
  }
}

// Projects the point onto the line and clamps the position to the segment, so beyond an end the
// distance is to that end. For (33, 14) and the segment (5, 10) to (30, 10), t is 1.12, clamped to
// 1, and the result is hypot(3, 4) = 5. The two ends must differ, or the division is 0 by 0.
double distance_to_segment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

TEST(QImageCanvasLine, WidePensCoverTheLineAndItsEnds) {
  struct wide_case {
    int width;
    int x0, y0, x1, y1;
  };
  const wide_case cases[] = {
      {2, 5, 10, 30, 10}, {3, 5, 10, 30, 10}, {4, 30, 10, 5, 10}, {5, 10, 5, 10, 30},
      {2, 10, 30, 10, 5}, {3, 5, 5, 30, 30},  {2, 30, 5, 5, 20},  {3, 8, 30, 20, 3},
  };
  for (const wide_case& k : cases) {
    SCOPED_TRACE(testing::Message() << "width " << k.width << " (" << k.x0 << ", " << k.y0
                                    << ") to (" << k.x1 << ", " << k.y1 << ")");
    qimage_canvas c(40, 40);
    c.set_pen_colour(clBlack);
    c.set_pen_width(k.width);
    c.move_to(k.x0, k.y0);
    c.line_to(k.x1, k.y1);

    // A thin line between the same points gives the centre pixels that the wide line has to cover.
    // It omits its end pixel, which is why that one is checked separately.
    qimage_canvas centre(40, 40);
    centre.set_pen_colour(clBlack);
    centre.move_to(k.x0, k.y0);
    centre.line_to(k.x1, k.y1);
    for (const auto& [x, y] : painted(centre.image()))
      EXPECT_TRUE(is_colour(c.image(), x, y, clBlack)) << "centre pixel " << x << ", " << y;
    EXPECT_TRUE(is_colour(c.image(), k.x1, k.y1, clBlack)) << "the end pixel of a wide line";

    // The upper bound on the spread: half the width plus one pixel for rounding, so 2.5 for a pen
    // of width 3.
    for (const auto& [x, y] : painted(c.image()))
      EXPECT_LE(distance_to_segment(x, y, k.x0, k.y0, k.x1, k.y1), k.width / 2.0 + 1)
          << x << ", " << y;

    // Across the middle of a horizontal or vertical line the band is `width` thick.
    if (k.x0 == k.x1 || k.y0 == k.y1) {
      const int mx = (k.x0 + k.x1) / 2, my = (k.y0 + k.y1) / 2;
      int thickness = 0;
      // The scan reaches a full width to either side, so an even band, which cannot be centred on
      // a pixel, is still counted whole. It crosses at the middle, away from the rounded ends.
      for (int d = -k.width; d <= k.width; ++d)
        thickness += k.y0 == k.y1 ? is_colour(c.image(), mx, my + d, clBlack)
                                  : is_colour(c.image(), mx + d, my, clBlack);
      EXPECT_EQ(thickness, k.width);
    }
  }
}

// The band covers rows 1 to 3, and the ends reach one pixel past the points, from column 1 to 7.
// At this width the round ends still fill their corners, so the picture is a plain rectangle.
TEST(QImageCanvasLine, OddWidthIsCentredWithRoundEnds) {
  qimage_canvas c(9, 5);
  c.set_pen_colour(clBlack);
  c.set_pen_width(3);
  c.move_to(2, 2);
  c.line_to(6, 2);
  EXPECT_EQ(picture(c.image()),
            (art{".........", ".KKKKKKK.", ".KKKKKKK.", ".KKKKKKK.", "........."}));
}

TEST(QImageCanvasLine, WidePenFromFarAwayIsClipped) {
  qimage_canvas c(8, 5);
  c.set_pen_colour(clBlack);
  c.set_pen_width(3);
  c.move_to(INT_MIN, 2);
  c.line_to(INT_MAX, 2);
  EXPECT_EQ(picture(c.image()), (art{"........", "KKKKKKKK", "KKKKKKKK", "KKKKKKKK", "........"}));
}

// The second line must start at (6, 1), where the undrawn one ended. Had the pen stayed at (1, 1),
// a slanted line would appear instead of a vertical one.
TEST(QImageCanvasLine, ClearPenDrawsNoLineButMovesThePen) {
  qimage_canvas c(8, 5);
  c.set_pen_colour(clBlack);
  c.set_pen_style(5);
  c.move_to(1, 1);
  c.line_to(6, 1);
  c.set_pen_style(psSolid);
  c.line_to(6, 4);
  EXPECT_EQ(picture(c.image()), (art{"........", "......K.", "......K.", "......K.", "........"}));
}

// Widths of 0 and -3 act as 1, including the rule of thin lines that the end pixel, here (6, 1),
// stays unpainted.
TEST(QImageCanvasLine, WidthsBelowOneDrawThin) {
  for (const int width : {0, -3}) {
    qimage_canvas c(8, 3);
    c.set_pen_colour(clBlack);
    c.set_pen_width(width);
    c.move_to(1, 1);
    c.line_to(6, 1);
    EXPECT_EQ(picture(c.image()), (art{"........", ".KKKKK..", "........"})) << width;
  }
}

TEST(QImageCanvas, RefreshCallsTheHook) {
  qimage_canvas c(4, 4);
  // No hook is set yet, so this call has to return without doing harm, and it is not counted
  // below.
  c.refresh();
  int calls = 0;
  c.set_refresh_hook([&calls] { ++calls; });
  c.refresh();
  c.refresh();
  EXPECT_EQ(calls, 2);
}

// Runs a command through the shell and returns its standard output, or nothing when it fails.
std::optional<std::string> output_of(const std::string& command) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
  // A command that is not installed also ends here, since the shell then exits with a non-zero
  // status. Callers take the empty result as a cue to try another tool.
  if (pclose(pipe) != 0) return std::nullopt;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

class QImageCanvasSave : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so nothing is saved to a folder
    // that was never created.
    ASSERT_TRUE(dir.isValid());
    pane.set_pen_colour(clBlue);
    pane.set_brush_colour(clRed);
    // Covers columns 10 to 19 and rows 5 to 14: (10, 5) is pen, (15, 10) is brush, and (20, 15) is
    // the first white pixel past the corner. The bitmap test reads these points.
    pane.rectangle(10, 5, 20, 15);
  }
  std::filesystem::path file(const char* name) const {
    return std::filesystem::path(dir.path().toStdString()) / name;
  }
  QTemporaryDir dir;
  qimage_canvas pane{360, 200};
};

TEST_F(QImageCanvasSave, BitmapOpensInAnIndependentReader) {
  const std::filesystem::path bmp = file("Rsivia.bmp");
  pane.save_bmp(bmp);
  const std::string quoted = "'" + bmp.string() + "'";

  // The python3 found first on the path may lack PIL while the system one has it. An interpreter
  // that fails for either reason yields nothing and the next is tried.
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    const auto seen = output_of(
        std::string(python) +
        " -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]);" +
        " rgb = im.convert('RGB'); print(im.format, im.size[0], im.size[1], rgb.getpixel((0, 0))," +
        " rgb.getpixel((10, 5)), rgb.getpixel((15, 10)), rgb.getpixel((20, 15)))\" " + quoted);
    if (!seen) continue;
    EXPECT_EQ(*seen, "BMP 360 200 (255, 255, 255) (0, 0, 255) (255, 0, 0) (255, 255, 255)");
    return;
  }
  if (const auto seen = output_of("identify -format '%m %w %h' " + quoted)) {
    // ImageMagick may add a header version to the format name, so three letters are compared.
    EXPECT_EQ(seen->substr(0, 3), "BMP");
    EXPECT_NE(seen->find(" 360 200"), std::string::npos) << *seen;
    const auto colour = output_of("convert " + quoted + " -format '%[pixel:p{15,10}]' info:");
    ASSERT_TRUE(colour.has_value());
    // The same red can be reported by name or by its components, so both spellings are accepted.
    EXPECT_TRUE(*colour == "red" || *colour == "srgb(255,0,0)") << *colour;
    return;
  }
  // Without a reader nothing can be judged, so the test is reported as skipped instead of passed.
  GTEST_SKIP() << "neither Python with PIL nor ImageMagick is available";
}

TEST_F(QImageCanvasSave, PngKeepsEveryPixel) {
  const std::filesystem::path png = file("Rsivia.png");
  pane.save_png(png);
  const QImage back(QString::fromStdString(png.string()));
  ASSERT_FALSE(back.isNull());
  // PNG is lossless, so the whole picture can be compared, where the bitmap test samples single
  // points.
  EXPECT_EQ(picture(back), picture(pane.image()));
}

TEST_F(QImageCanvasSave, UnwritableFileThrowsWithItsName) {
  // file() only joins names and creates nothing, so the parent folder is missing and opening the
  // file must fail.
  const std::filesystem::path missing = file("no such folder") / "Rx.bmp";
  try {
    pane.save_bmp(missing);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    // The message has to name the file, so that a user can tell which picture was not saved.
    EXPECT_NE(std::string(e.what()).find("Rx.bmp"), std::string::npos) << e.what();
  }
  EXPECT_THROW(pane.save_png(file("no such folder") / "Rx.png"), std::runtime_error);
}
}  // namespace
