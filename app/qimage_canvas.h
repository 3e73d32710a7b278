// The one real drawing back end: a pane painted into a QImage of the pane's size, white
// until first drawn on, with QPainter and no antialiasing. It keeps the raster
// conventions of the canvas interface (right and bottom exclusive, no end pixel on
// lines) and saves as a Windows bitmap that any image reader opens.
#pragma once

#include <QImage>
#include <QPen>
#include <QBrush>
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
  QImage image_;
  QPen pen_;
  QBrush brush_;
  QPoint position_;
  std::function<void()> refresh_hook_;
};
