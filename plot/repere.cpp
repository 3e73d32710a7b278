/*
 * Maps world coordinates to pixels and draws lines, discs and boxes on the bound pane. The drawing
 * methods set the colours they need, pass their points through column() and row(), and truncate
 * the results with pixel(). The projection methods cut a box down to two coordinates and hand it
 * to draw_box() or draw_box_outline(), and the outline is made of four draw_line() calls.
 */
#include "plot/repere.h"

#include <cmath>

#include "interval/functions.h"

namespace {
// Pixel values are truncated toward zero; far-away values saturate instead of
// overflowing the integer.
int pixel(double v) { return saturate_to_int(std::trunc(v)); }

box projection(const box& b, int i, int j) {
  box p(2);
  p[1] = b[i];
  p[2] = b[j];
  return p;
}
}  // namespace

Repere::Repere(canvas& pane, double x_lo, double x_hi, double y_lo, double y_hi) {
  // The mapping divides by the width of the range, so equal ends are spread: 3 and 3 become [3,
  // 6].
  if (x_lo == x_hi) x_hi = 2 * x_lo;
  if (y_lo == y_hi) y_hi = 2 * y_lo;
  x_range = interval(x_lo, x_hi);
  y_range = interval(y_lo, y_hi);
  image = &pane;
}

Repere::mapping Repere::current_mapping() const {
  mapping m{};
  const double w = image->client_width();
  const double h = image->client_height();
  m.sx = static_cast<float>(w / Width(x_range));
  m.ox = static_cast<float>(-static_cast<double>(m.sx) * x_range.inf);
  // The negative scale turns the axis over: 400 rows over [-10, 10] give sy = -20 and oy = 200, so
  // 10 lands on row 0 and -10 on row 400.
  m.sy = static_cast<float>(h / (-Width(y_range)));
  m.oy = static_cast<float>(-static_cast<double>(m.sy) * y_range.sup);
  return m;
}

double Repere::column(double x) const {
  const mapping m = current_mapping();
  return static_cast<double>(m.sx) * x + static_cast<double>(m.ox);
}

double Repere::row(double y) const {
  const mapping m = current_mapping();
  return static_cast<double>(m.sy) * y + static_cast<double>(m.oy);
}

void Repere::refresh() { image->refresh(); }

void Repere::clear() {
  image->set_brush_colour(clWhite);
  image->set_pen_colour(clWhite);
  image->rectangle(0, 0, image->client_width(), image->client_height());
}

void Repere::draw_line(double x1, double y1, double x2, double y2, colour c, int pen_style,
                       int width) {
  image->set_pen_colour(c);
  image->set_pen_style(pen_style);
  image->set_pen_width(width);
  image->move_to(pixel(column(x1)), pixel(row(y1)));
  // The test below adds the two distances: an end at column 6000, row 5000 is left out.
  const double ex = column(x2);
  const double ey = row(y2);
  // Only the end is tested: a far end would make the back end draw a huge line.
  if (std::fabs(ex) + std::fabs(ey) < 10000) image->line_to(pixel(ex), pixel(ey));
  image->set_pen_width(1);
}

void Repere::draw_circle(double x, double y, double r, colour brush_colour, colour pen_colour,
                         int width) {
  image->set_pen_colour(pen_colour);
  image->set_brush_colour(brush_colour);
  image->set_pen_width(width);
  image->ellipse(pixel(column(x - r)), pixel(row(y - r)), pixel(column(x + r)), pixel(row(y + r)));
}

void Repere::draw_dot(double x, double y, colour c, double radius) {
  image->set_pen_colour(c);
  image->set_brush_colour(c);
  const double px = column(x);
  const double py = row(y);
  // The radius is added after the mapping, so the dot keeps its size in pixels at any scale.
  image->ellipse(pixel(px - radius), pixel(py - radius), pixel(px + radius), pixel(py + radius));
}

void Repere::draw_box(const box& b, colour brush_colour, colour pen_colour, int brush_style) {
  if (b.is_empty()) return;
  image->set_brush_style(brush_style);
  image->set_brush_colour(brush_colour);
  image->set_pen_colour(pen_colour);
  const interval& X = b[1];
  const interval& Y = b[2];
  // The smaller y has the larger row, so the bottom edge is passed first. A point at column 50,
  // row 80 gives (50, 80, 51, 79) and not a rectangle of no extent.
  image->rectangle(pixel(column(X.inf)), pixel(row(Y.inf)), pixel(column(X.sup) + 1),
                   pixel(row(Y.sup) - 1));
}

void Repere::draw_box_outline(const box& b, colour c, int pen_style, int width) {
  if (b.is_empty()) return;
  const interval& X = b[1];
  const interval& Y = b[2];
  // The four sides end at just two corners, (inf, sup) and (sup, inf), so draw_line's distance
  // test looks at those; each side is drawn or dropped by itself.
  draw_line(X.inf, Y.inf, X.inf, Y.sup, c, pen_style, width);
  draw_line(X.inf, Y.inf, X.sup, Y.inf, c, pen_style, width);
  draw_line(X.sup, Y.sup, X.inf, Y.sup, c, pen_style, width);
  draw_line(X.sup, Y.sup, X.sup, Y.inf, c, pen_style, width);
  refresh();
}

void Repere::draw_projection(const box& b, colour brush_colour, colour pen_colour, int brush_style,
                             int i, int j) {
  // Tested before projecting: an empty interval that is neither i nor j would be lost in the
  // projection, and the box would be drawn.
  if (b.is_empty()) return;
  draw_box(projection(b, i, j), brush_colour, pen_colour, brush_style);
}

void Repere::draw_projection_outline(const box& b, colour c, int pen_style, int i, int j,
                                     int width) {
  if (b.is_empty()) return;
  draw_box_outline(projection(b, i, j), c, pen_style, width);
}

void Repere::draw_box_around(double x, double y, colour c, double half_x, double half_y) {
  box b(2);
  b[1] = interval(x - half_x, x + half_x);
  b[2] = interval(y - half_y, y + half_y);
  draw_box_outline(b, c, psSolid, 1);
}
