// A canvas that paints nothing and records every call, each with the pen and brush
// settings in force once the call was made; lines are recorded with the pen position
// they start from. Its size can be changed between calls like a resized pane.
#pragma once

#include <ostream>
#include <vector>

#include "plot/canvas.h"

struct canvas_settings {
  colour pen_colour = clBlack;
  int pen_style = psSolid;
  int pen_width = 1;
  colour brush_colour = clWhite;
  int brush_style = bsSolid;
  friend bool operator==(const canvas_settings&, const canvas_settings&) = default;
};

enum class canvas_op {
  pen_colour,
  pen_style,
  pen_width,
  brush_colour,
  brush_style,
  rectangle,
  ellipse,
  move_to,
  line_to,
  refresh
};

// a to d hold the arguments: one value for a setting, the corners of a rectangle or an
// ellipse, the point of move_to, and start then end of line_to.
struct canvas_call {
  canvas_op op;
  long long a = 0, b = 0, c = 0, d = 0;
  canvas_settings settings;
  friend bool operator==(const canvas_call&, const canvas_call&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const canvas_call& k) {
  static const char* const names[] = {"pen_colour",  "pen_style", "pen_width", "brush_colour",
                                      "brush_style", "rectangle", "ellipse",   "move_to",
                                      "line_to",     "refresh"};
  return os << names[static_cast<int>(k.op)] << "(" << k.a << ", " << k.b << ", " << k.c << ", "
            << k.d << ") pen " << std::hex << k.settings.pen_colour << std::dec << " style "
            << k.settings.pen_style << " width " << k.settings.pen_width << " brush " << std::hex
            << k.settings.brush_colour << std::dec << " style " << k.settings.brush_style;
}

class recording_canvas : public canvas {
 public:
  recording_canvas(int width, int height) : width_(width), height_(height) {}

  void set_pen_colour(colour c) override { record(canvas_op::pen_colour, settings.pen_colour = c); }
  void set_pen_style(int s) override { record(canvas_op::pen_style, settings.pen_style = s); }
  void set_pen_width(int w) override { record(canvas_op::pen_width, settings.pen_width = w); }
  void set_brush_colour(colour c) override {
    record(canvas_op::brush_colour, settings.brush_colour = c);
  }
  void set_brush_style(int s) override { record(canvas_op::brush_style, settings.brush_style = s); }

  void rectangle(int l, int t, int r, int b) override { record(canvas_op::rectangle, l, t, r, b); }
  void ellipse(int l, int t, int r, int b) override { record(canvas_op::ellipse, l, t, r, b); }
  void move_to(int x, int y) override {
    pen_x = x;
    pen_y = y;
    record(canvas_op::move_to, x, y);
  }
  void line_to(int x, int y) override {
    record(canvas_op::line_to, pen_x, pen_y, x, y);
    pen_x = x;
    pen_y = y;
  }
  void refresh() override { record(canvas_op::refresh); }

  int client_width() const override { return width_; }
  int client_height() const override { return height_; }
  void resize(int width, int height) {
    width_ = width;
    height_ = height;
  }

  // The calls that put pixels on the pane, in order.
  std::vector<canvas_call> shapes() const {
    std::vector<canvas_call> s;
    for (const canvas_call& k : calls)
      if (k.op == canvas_op::rectangle || k.op == canvas_op::ellipse || k.op == canvas_op::line_to)
        s.push_back(k);
    return s;
  }
  int count(canvas_op op) const {
    int n = 0;
    for (const canvas_call& k : calls) n += k.op == op;
    return n;
  }

  std::vector<canvas_call> calls;
  canvas_settings settings;
  int pen_x = 0, pen_y = 0;

 private:
  void record(canvas_op op, long long a = 0, long long b = 0, long long c = 0, long long d = 0) {
    calls.push_back({op, a, b, c, d, settings});
  }

  int width_, height_;
};

// Expected shapes, with the settings they must be drawn with.
inline canvas_call line_call(int x1, int y1, int x2, int y2, canvas_settings s) {
  return {canvas_op::line_to, x1, y1, x2, y2, s};
}
inline canvas_call rectangle_call(int l, int t, int r, int b, canvas_settings s) {
  return {canvas_op::rectangle, l, t, r, b, s};
}
inline canvas_call ellipse_call(int l, int t, int r, int b, canvas_settings s) {
  return {canvas_op::ellipse, l, t, r, b, s};
}
