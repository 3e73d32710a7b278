// A pane that keeps its drawing for later: every shape is stored with the pen and brush
// settings in force, and replay() draws what is kept, in order, onto a fresh canvas of the
// same size, which then holds the picture direct drawing would have left. A shape is
// forgotten only when a later one is known to paint every pixel it painted:
// - a rectangle covering the whole pane with a solid brush (style 0) paints every pixel of
//   the pane, brush inside and pen frame or not, so everything before it goes;
// - a shape drawn again later with the same corners or ends and the same settings paints
//   the same pixels in the same colours, so its earlier copy goes.
// This relies on the back end painting opaque pixels whose places and colours depend on the
// call and the settings alone, never on what the pane held. A fresh pane is white with a
// solid black pen one pixel wide and a solid white brush.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plot/canvas.h"

class recorded_canvas : public canvas {
 public:
  recorded_canvas(int width, int height);

  void set_pen_colour(colour c) override { settings_.pen_colour = c; }
  void set_pen_style(int style) override { settings_.pen_style = style; }
  void set_pen_width(int width) override { settings_.pen_width = width; }
  void set_brush_colour(colour c) override { settings_.brush_colour = c; }
  void set_brush_style(int style) override { settings_.brush_style = style; }

  void rectangle(int left, int top, int right, int bottom) override;
  void ellipse(int left, int top, int right, int bottom) override;
  void move_to(int x, int y) override {
    pen_x_ = x;
    pen_y_ = y;
  }
  void line_to(int x, int y) override;

  int client_width() const override { return width_; }
  int client_height() const override { return height_; }

  // The settings in force.
  int pen_style() const { return settings_.pen_style; }
  int pen_width() const { return settings_.pen_width; }

  // Draws the kept shapes onto target, a fresh white canvas of this one's size, and leaves
  // it with this canvas's settings and pen position.
  void replay(canvas& target);
  // The shapes kept so far.
  std::size_t size() const { return shapes_.size(); }
  // The rectangles so far that covered the whole pane with a solid brush. Once there is
  // one, the kept shapes hold the whole picture, whatever the pane held before.
  std::size_t covers() const { return covers_; }

 private:
  struct pen_and_brush {
    colour pen_colour = clBlack;
    colour brush_colour = clWhite;
    std::int32_t pen_style = psSolid;
    std::int32_t pen_width = 1;
    std::int32_t brush_style = bsSolid;
    friend bool operator==(const pen_and_brush&, const pen_and_brush&) = default;
  };
  enum class shape_kind : std::int32_t { rectangle, ellipse, line };
  // a, b, c, d: the corners as given, or a line's start and end.
  struct shape {
    shape_kind kind;
    std::int32_t a, b, c, d;
    pen_and_brush settings;
    friend bool operator==(const shape&, const shape&) = default;
  };
  static_assert(sizeof(shape) == 10 * sizeof(std::int32_t), "hashed word by word, no padding");

  void add(shape_kind kind, int a, int b, int c, int d);
  // Drops every shape that a later copy of itself paints over.
  void forget_repeats();

  int width_, height_;
  pen_and_brush settings_;
  int pen_x_ = 0, pen_y_ = 0;
  std::vector<shape> shapes_;
  std::size_t covers_ = 0;
  // The size at which the repeats are next looked for.
  std::size_t next_sweep_;
};
