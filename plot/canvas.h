// The drawing surface of one pane. Pen and brush settings persist from one call to the
// next. Rectangles and ellipses take (left, top, right, bottom) with right and bottom
// exclusive; a line from the pen position to (x, y) does not paint its end pixel and
// leaves the pen there. Nothing is antialiased.
#pragma once

#include "plot/colours.h"

class canvas {
 public:
  virtual ~canvas() = default;

  virtual void set_pen_colour(colour c) = 0;
  virtual void set_pen_style(int style) = 0;
  virtual void set_pen_width(int width) = 0;
  virtual void set_brush_colour(colour c) = 0;
  virtual void set_brush_style(int style) = 0;

  virtual void rectangle(int left, int top, int right, int bottom) = 0;
  virtual void ellipse(int left, int top, int right, int bottom) = 0;
  virtual void move_to(int x, int y) = 0;
  virtual void line_to(int x, int y) = 0;

  virtual int client_width() const = 0;
  virtual int client_height() const = 0;
  // Shows the pane's current picture; a pane that nobody watches does nothing.
  virtual void refresh() {}
};
