// The raster back end of the panes: a pane painted into 32-bit pixels 0xFFRRGGBB, white
// until first drawn on, never antialiased, with the raster conventions of the classic
// Windows canvas the pictures were made on:
// - rectangle and ellipse corners come in either order; the larger column and row are
//   outside the shape;
// - a rectangle is the brush fill with a pen frame inside it, a frame as many pixels
//   thick as the pen is wide (the classic canvas centred wide frames on the edge);
// - a line of width 1 paints from its start pixel up to, not including, its end pixel,
//   the steps along the shorter axis rounded to the nearest pixel (halfway goes towards
//   the end); lines that leave the pane are clipped, however far their ends lie;
// - a wider pen paints the pixels whose centres lie within half its width of the segment
//   from start to end, round ends included, so it reaches past both end points; an even
//   width puts its extra row above and its extra column to the left of the line;
// - an ellipse is Qt's, filled with the brush and edged with a pen centred on its outline,
//   so a wide pen reaches outside the bounding box; ellipses two pixels thin or less are
//   solid in the pen colour;
// - pen style 5 draws no pen and brush style 1 no fill (the classic clear styles); every
//   other style is drawn solid.
// Everything but ellipses with a pen wider than one pixel is painted here without Qt, an
// ellipse with a one-pixel pen or none as Qt's raster engine traces it (its midpoint
// algorithm). The others go to other_ellipse(), which the QImage canvas paints with a
// QPainter; this class alone leaves them out and remembers that it did.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/raster_pane.h"

// What the bitmap files record: 100 dots per inch, what an image made without a screen
// records, so that the window and the command line save the same bytes.
inline constexpr int saved_dots_per_metre = 3937;

class raster_canvas : public raster_pane {
 public:
  // A pane of its own pixels.
  raster_canvas(int width, int height);

  void set_pen_colour(colour c) override;
  void set_pen_style(int style) override;
  void set_pen_width(int width) override;
  void set_brush_colour(colour c) override;
  void set_brush_style(int style) override;

  void rectangle(int left, int top, int right, int bottom) override;
  void ellipse(int left, int top, int right, int bottom) override;
  void move_to(int x, int y) override;
  void line_to(int x, int y) override;

  int client_width() const override { return width_; }
  int client_height() const override { return height_; }

  using raster_pane::save_bmp;
  using raster_pane::save_png;
  void save_bmp(const picture_file& file) const override;
  // The same pixels as the bitmap (app/png_file.h).
  void save_png(const picture_file& file) const override;

  // Whether an ellipse with these corners and pen is painted without Qt.
  static bool paints_ellipse(int left, int top, int right, int bottom, int pen_style,
                             int pen_width);
  // Whether an ellipse was left out for want of Qt.
  bool left_out_ellipses() const { return left_out_; }
  // The pixel at column x, row y, 0xFFRRGGBB.
  std::uint32_t pixel(int x, int y) const {
    return pixels_to_save()[static_cast<long long>(y) * width_ + x];
  }

 protected:
  struct pixels_elsewhere {};
  // Pixels a subclass owns, white to begin with, rows one after the other.
  raster_canvas(int width, int height, pixels_elsewhere);
  // The pixels, asked for before each shape is painted and when the pane is saved.
  virtual std::uint32_t* pixels_to_paint() { return own_pixels_.data(); }
  virtual const std::uint32_t* pixels_to_save() const { return own_pixels_.data(); }
  // An ellipse with a wide pen that is on the pane at least in part, corners in order.
  virtual void other_ellipse(long long left, long long top, long long right, long long bottom);

  std::uint32_t pen_colour() const { return pen_colour_; }
  std::uint32_t brush_colour() const { return brush_colour_; }
  int pen_width() const { return pen_width_; }
  bool pen_visible() const { return pen_visible_; }
  bool brush_visible() const { return brush_visible_; }

 private:
  struct point {
    long long x, y;
    bool operator==(const point&) const = default;
  };
  void fill(long long left, long long top, long long right, long long bottom, std::uint32_t c);
  void thin_line(point from, point to);
  void wide_line(point from, point to);
  void midpoint_ellipse(long long left, long long top, long long width, long long height);
  void ellipse_spans(long long x, long long y, long long length, long long left, long long top,
                     long long width, long long height);

  std::vector<std::uint32_t> own_pixels_;
  std::uint32_t* pixels_ = nullptr;  // while a shape is painted
  int width_, height_;
  std::uint32_t pen_colour_;
  std::uint32_t brush_colour_;
  int pen_width_ = 1;
  bool pen_visible_ = true;
  bool brush_visible_ = true;
  bool left_out_ = false;
  point position_{0, 0};
};
