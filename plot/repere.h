// A plot frame: a rectangle of the world plane bound to one pane. The world-to-pixel
// mapping is recomputed at every operation from the pane's current size; x_range.inf
// maps to column 0, x_range.sup to column W, y_range.sup to row 0 and y_range.inf to
// row H, so the vertical axis points up. Operations never refresh the pane unless said.
#pragma once

#include "interval/interval.h"
#include "plot/canvas.h"
#include "sets/box.h"

class Repere {
 public:
  interval y_range;
  interval x_range;
  canvas* image = nullptr;  // not owned

  // Empty ranges and no pane: rebuild before drawing.
  Repere() = default;
  // Ends in either order; equal ends make the high end twice the low end.
  Repere(canvas& image, double x_lo, double x_hi, double y_lo, double y_hi);

  // Paints the whole pane white.
  void clear();
  // Sets the pen, moves to the start and draws to the end unless the end maps 10000
  // pixels or more away; the pen width is back at 1 afterwards.
  void draw_line(double x1, double y1, double x2, double y2, colour c, int pen_style, int width);
  // The ellipse inscribed in the mapped square of half-side r; leaves the pen width set.
  void draw_circle(double x, double y, double r, colour brush_colour, colour pen_colour, int width);
  // A filled disc of one colour, radius in pixels.
  void draw_dot(double x, double y, colour c, double radius);

  // A filled rectangle edged with the pen; its right and top edges are pushed out one
  // pixel so that the upper bounds are painted. Empty boxes are skipped; no refresh.
  void draw_box(const box& b, colour brush_colour, colour pen_colour, int brush_style);
  // The four sides, then a refresh; empty boxes are skipped without a refresh.
  void draw_box_outline(const box& b, colour c, int pen_style, int width);
  // The same for coordinates i (horizontal) and j (vertical) of a box of any dimension.
  void draw_projection(const box& b, colour brush_colour, colour pen_colour, int brush_style, int i,
                       int j);
  void draw_projection_outline(const box& b, colour c, int pen_style, int i, int j, int width);
  // Solid outline of width 1 of [x - half_x, x + half_x] by [y - half_y, y + half_y].
  void draw_box_around(double x, double y, colour c, double half_x, double half_y);

  // Unrounded pixel coordinates of a world point.
  double column(double x) const;
  double row(double y) const;

  void refresh();

 private:
  struct mapping {
    float sx, ox, sy, oy;
  };
  mapping current_mapping() const;
};
