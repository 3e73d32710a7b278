// The one real drawing back end: a pane painted into a 32-bit QImage of the pane's size,
// white until first drawn on, never antialiased. It keeps the raster conventions of the
// canvas interface, which are those of the classic Windows canvas the pictures were made on:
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
// Rectangles and lines, which the paving draws by the thousand, are written straight into
// the image; only ellipses go through a QPainter, made for the call.
#pragma once

#include <QImage>
#include <QPoint>
#include <filesystem>
#include <functional>

#include "plot/canvas.h"

class qimage_canvas : public canvas {
 public:
  qimage_canvas(int width, int height);

  void set_pen_colour(colour c) override;
  void set_pen_style(int style) override;
  void set_pen_width(int width) override;
  void set_brush_colour(colour c) override;
  void set_brush_style(int style) override;

  void rectangle(int left, int top, int right, int bottom) override;
  void ellipse(int left, int top, int right, int bottom) override;
  void move_to(int x, int y) override;
  void line_to(int x, int y) override;

  int client_width() const override { return image_.width(); }
  int client_height() const override { return image_.height(); }
  void refresh() override;

  const QImage& image() const { return image_; }
  // Called by refresh(); the window uses it to show the pane.
  void set_refresh_hook(std::function<void()> hook) { refresh_hook_ = std::move(hook); }

  // Throws std::runtime_error naming the file when the image cannot be written.
  void save_bmp(const std::filesystem::path& file) const;
  void save_png(const std::filesystem::path& file) const;

 private:
  void fill(long long left, long long top, long long right, long long bottom, QRgb c);
  void thin_line(QPoint from, QPoint to);
  void wide_line(QPoint from, QPoint to);

  QImage image_;
  QRgb pen_colour_;
  QRgb brush_colour_;
  int pen_width_ = 1;
  bool pen_visible_ = true;
  bool brush_visible_ = true;
  QPoint position_;
  std::function<void()> refresh_hook_;
};
