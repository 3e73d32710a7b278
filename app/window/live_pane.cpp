#include "app/window/live_pane.h"

#include <cstring>

live_pane::live_pane(int width, int height) : canvas_(width, height) {}

template <class Draw>
void live_pane::drawn(Draw&& draw) {
  const std::lock_guard<std::mutex> held(lock_);
  draw();
  changed_.store(true, std::memory_order_relaxed);
}

void live_pane::set_pen_colour(colour c) {
  drawn([&] { canvas_.set_pen_colour(c); });
}
void live_pane::set_pen_style(int style) {
  drawn([&] { canvas_.set_pen_style(style); });
}
void live_pane::set_pen_width(int width) {
  drawn([&] { canvas_.set_pen_width(width); });
}
void live_pane::set_brush_colour(colour c) {
  drawn([&] { canvas_.set_brush_colour(c); });
}
void live_pane::set_brush_style(int style) {
  drawn([&] { canvas_.set_brush_style(style); });
}
void live_pane::rectangle(int left, int top, int right, int bottom) {
  drawn([&] { canvas_.rectangle(left, top, right, bottom); });
}
void live_pane::ellipse(int left, int top, int right, int bottom) {
  drawn([&] { canvas_.ellipse(left, top, right, bottom); });
}
void live_pane::move_to(int x, int y) {
  drawn([&] { canvas_.move_to(x, y); });
}
void live_pane::line_to(int x, int y) {
  drawn([&] { canvas_.line_to(x, y); });
}

void live_pane::save_bmp(const picture_file& file) const {
  const std::lock_guard<std::mutex> held(lock_);
  canvas_.save_bmp(file);
}

void live_pane::save_png(const picture_file& file) const {
  const std::lock_guard<std::mutex> held(lock_);
  canvas_.save_png(file);
}

bool live_pane::copy_if_changed(QImage& shown) {
  if (!changed_.load(std::memory_order_relaxed)) return false;
  const std::lock_guard<std::mutex> held(lock_);
  // constBits() reads the canvas's pixels without detaching them from the run's thread.
  std::memcpy(shown.bits(), canvas_.image().constBits(),
              static_cast<std::size_t>(canvas_.image().sizeInBytes()));
  changed_.store(false, std::memory_order_relaxed);
  return true;
}
