#include "app/qimage_canvas.h"

#include <QPainter>
#include <algorithm>
#include <stdexcept>

namespace {
QColor to_qcolor(colour c) { return QColor(red_of(c), green_of(c), blue_of(c)); }

// Corners may come in either order; the larger column and row are exclusive.
QRect exclusive_rect(int left, int top, int right, int bottom) {
  const int l = std::min(left, right), r = std::max(left, right);
  const int t = std::min(top, bottom), b = std::max(top, bottom);
  return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

void save_as(const QImage& image, const std::filesystem::path& file, const char* format) {
  if (!image.save(QString::fromStdString(file.string()), format))
    throw std::runtime_error(file.string() + ": cannot be written");
}
}  // namespace

qimage_canvas::qimage_canvas(int width, int height)
    : image_(width, height, QImage::Format_RGB32),
      pen_(QColor(0, 0, 0)),
      brush_(QColor(255, 255, 255)) {
  image_.fill(Qt::white);
  pen_.setWidth(1);
  pen_.setCapStyle(Qt::FlatCap);
  pen_.setJoinStyle(Qt::MiterJoin);
}

void qimage_canvas::set_pen_colour(colour c) { pen_.setColor(to_qcolor(c)); }
void qimage_canvas::set_pen_style(int style) {
  pen_.setStyle(style == 0 ? Qt::SolidLine : Qt::NoPen);
}
void qimage_canvas::set_pen_width(int width) { pen_.setWidth(std::max(width, 1)); }
void qimage_canvas::set_brush_colour(colour c) { brush_.setColor(to_qcolor(c)); }
void qimage_canvas::set_brush_style(int style) {
  brush_.setStyle(style == 0 ? Qt::SolidPattern : Qt::NoBrush);
}

void qimage_canvas::rectangle(int left, int top, int right, int bottom) {
  const QRect r = exclusive_rect(left, top, right, bottom);
  if (r.isEmpty()) return;
  QPainter p(&image_);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(r, brush_);
  if (pen_.style() != Qt::NoPen) {
    // The pen runs along the inside of the rectangle.
    QPen inside = pen_;
    inside.setWidth(1);
    p.setPen(inside);
    p.setBrush(Qt::NoBrush);
    for (int k = 0; k < pen_.width() && r.width() > 2 * k && r.height() > 2 * k; ++k)
      p.drawRect(r.adjusted(k, k, -k - 1, -k - 1));
  }
}

void qimage_canvas::ellipse(int left, int top, int right, int bottom) {
  const QRect r = exclusive_rect(left, top, right, bottom);
  if (r.isEmpty()) return;
  QPainter p(&image_);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(pen_);
  p.setBrush(brush_);
  p.drawEllipse(r.adjusted(0, 0, -1, -1));
}

void qimage_canvas::move_to(int x, int y) { position_ = QPoint(x, y); }

void qimage_canvas::line_to(int x, int y) {
  const QPoint end(x, y);
  if (end != position_) {
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(pen_);
    p.drawLine(position_, end);
  }
  position_ = end;
}

void qimage_canvas::refresh() {
  if (refresh_hook_) refresh_hook_();
}

void qimage_canvas::save_bmp(const std::filesystem::path& file) const {
  save_as(image_, file, "BMP");
}

void qimage_canvas::save_png(const std::filesystem::path& file) const {
  save_as(image_, file, "PNG");
}
