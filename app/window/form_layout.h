// Where the form puts its panes: the layout of the form the window comes from, each pane
// with a band above it for its title. scripts/check_screen_panes.py finds the panes on a
// screenshot by these places.
#pragma once

#include <QPoint>
#include <QSize>
#include <algorithm>
#include <array>

#include "plot/frames.h"

// Pane positions in the window, in pane order, each below its title.
inline constexpr std::array<QPoint, pane_count> pane_positions = {{
    {8, 20},
    {8, 460},
    {376, 20},
    {376, 332},
    {376, 401},
    {376, 470},
    {376, 539},
    {376, 608},
    {8, 240},
}};
inline constexpr std::array<const char*, pane_count> pane_titles = {{
    "Paving of the position (x, y): Rsivia",
    "Trail of poses and beams: Rchenille",
    "Beam diagram, in the vehicle's frame: Rdiagramme",
    "Range d against time: Rd",
    "x against time: Rx",
    "y against time: Ry",
    "Heading against time: Rtheta",
    "Speed v (nothing drawn): Rv",
    "Trace of the positions: Rxy",
}};
// The title's band above each pane.
inline constexpr int title_height = 15;
// The margin the panes keep from the content's right and bottom edges, as from its left.
inline constexpr int content_margin = 8;
// Large enough for every pane whole.
inline QSize content_size() {
  int width = 0, height = 0;
  for (int i = 0; i < pane_count; ++i) {
    width = std::max(width, pane_positions[i].x() + pane_layouts[i].width);
    height = std::max(height, pane_positions[i].y() + pane_layouts[i].height);
  }
  return {width + content_margin, height + content_margin};
}
