#include "app/qimage_canvas.h"

#include <QPainter>

qimage_canvas::qimage_canvas(int width, int height)
    : raster_canvas(width, height, pixels_elsewhere{}),
      image_(width, height, QImage::Format_RGB32) {
  image_.fill(Qt::white);
  // The resolution written into the files is fixed, whatever screen the program runs on, so
  // that the window and the command line save the same bytes.
  image_.setDotsPerMeterX(saved_dots_per_metre);
  image_.setDotsPerMeterY(saved_dots_per_metre);
}

// Rows of 32-bit pixels are never padded, so the image's rows follow one another.
std::uint32_t* qimage_canvas::pixels_to_paint() {
  // bits() detaches the image from any copy taken of it since.
  return reinterpret_cast<std::uint32_t*>(image_.bits());
}

const std::uint32_t* qimage_canvas::pixels_to_save() const {
  return reinterpret_cast<const std::uint32_t*>(image_.constBits());
}

void qimage_canvas::other_ellipse(long long left, long long top, long long right,
                                  long long bottom) {
  QPainter p(&image_);
  p.setRenderHint(QPainter::Antialiasing, false);
  if (pen_visible())
    p.setPen(QPen(QColor(pen_colour()), pen_width(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  else
    p.setPen(Qt::NoPen);
  p.setBrush(brush_visible() ? QBrush(QColor(brush_colour())) : QBrush(Qt::NoBrush));
  // A one-pixel pen on a rectangle of width w covers w + 1 columns.
  p.drawEllipse(QRectF(static_cast<double>(left), static_cast<double>(top),
                       static_cast<double>(right - left - 1),
                       static_cast<double>(bottom - top - 1)));
}

void qimage_canvas::refresh() {
  if (refresh_hook_) refresh_hook_();
}
