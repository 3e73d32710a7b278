// A pane that a run draws into on its own thread while the window shows it: every call goes
// to a QImage canvas under the pane's lock, and the window takes a copy of the picture under
// the same lock, so that it never shows a shape half painted. The pane remembers whether it
// was drawn on since the last copy, so that only panes that changed are copied and repainted.
#pragma once

#include <QImage>
#include <atomic>
#include <mutex>

#include "app/qimage_canvas.h"

class live_pane : public raster_pane {
 public:
  live_pane(int width, int height);

  void set_pen_colour(colour c) override;
  void set_pen_style(int style) override;
  void set_pen_width(int width) override;
  void set_brush_colour(colour c) override;
  void set_brush_style(int style) override;
  void rectangle(int left, int top, int right, int bottom) override;
  void ellipse(int left, int top, int right, int bottom) override;
  void move_to(int x, int y) override;
  void line_to(int x, int y) override;
  int client_width() const override { return canvas_.client_width(); }
  int client_height() const override { return canvas_.client_height(); }

  using raster_pane::save_bmp;
  using raster_pane::save_png;
  void save_bmp(const picture_file& file) const override;
  void save_png(const picture_file& file) const override;

  // Copies the picture into shown, an image of the pane's size and format, when it was drawn
  // on since the last copy; returns whether it copied.
  bool copy_if_changed(QImage& shown);

 private:
  template <class Draw>
  void drawn(Draw&& draw);

  mutable std::mutex lock_;
  qimage_canvas canvas_;
  std::atomic<bool> changed_{true};
};
