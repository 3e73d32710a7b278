// The raster back end (app/raster_canvas.h) painting into a 32-bit QImage of the pane's
// size, which the window shows; ellipses with a wide pen go through a QPainter, made for
// the call. Its files are written as the raster back end writes them.
#pragma once

#include <QImage>
#include <filesystem>
#include <functional>

#include "app/raster_canvas.h"

class qimage_canvas : public raster_canvas {
 public:
  qimage_canvas(int width, int height);

  void refresh() override;

  const QImage& image() const { return image_; }
  // Called by refresh(); the window uses it to show the pane.
  void set_refresh_hook(std::function<void()> hook) { refresh_hook_ = std::move(hook); }

 protected:
  std::uint32_t* pixels_to_paint() override;
  const std::uint32_t* pixels_to_save() const override;
  void other_ellipse(long long left, long long top, long long right, long long bottom) override;

 private:
  QImage image_;
  std::function<void()> refresh_hook_;
};
