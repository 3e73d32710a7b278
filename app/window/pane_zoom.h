// What part of its world a pane shows on screen: its own ranges, or a part zoomed into with
// the wheel and moved with a drag. The saved bitmaps always hold the whole pane.
#pragma once

#include "plot/frames.h"

class pane_zoom {
 public:
  pane_zoom() = default;
  pane_zoom(const world_ranges& whole, int width, int height)
      : whole_(whole), view_(whole), width_(width), height_(height) {}

  const world_ranges& view() const { return view_; }
  bool zoomed() const { return !(view_ == whole_); }
  void reset() { view_ = whole_; }

  // Zooms by factor (above 1: closer) about the world point under the pixel (column, row).
  // No closer than a thousandth of the whole, and no further than the whole.
  void zoom_at(double column, double row, double factor) {
    const double x = view_.x_lo + (view_.x_hi - view_.x_lo) * column / width_;
    const double y = view_.y_hi - (view_.y_hi - view_.y_lo) * row / height_;
    const double whole_width = whole_.x_hi - whole_.x_lo;
    double scale = 1 / factor;
    const double width = (view_.x_hi - view_.x_lo) * scale;
    if (width > whole_width) scale = whole_width / (view_.x_hi - view_.x_lo);
    if (width < whole_width / 1000) scale = whole_width / 1000 / (view_.x_hi - view_.x_lo);
    view_ = {x - (x - view_.x_lo) * scale, x + (view_.x_hi - x) * scale,
             y - (y - view_.y_lo) * scale, y + (view_.y_hi - y) * scale};
    if (view_.x_hi - view_.x_lo >= whole_width) view_ = whole_;
  }

  // Moves what is shown with a drag of (columns, rows) pixels: the world follows the mouse.
  void pan_by(double columns, double rows) {
    const double dx = -(view_.x_hi - view_.x_lo) * columns / width_;
    const double dy = (view_.y_hi - view_.y_lo) * rows / height_;
    view_ = {view_.x_lo + dx, view_.x_hi + dx, view_.y_lo + dy, view_.y_hi + dy};
  }

  // The world x of a column of the pane, as shown.
  double x_at(double column) const {
    return view_.x_lo + (view_.x_hi - view_.x_lo) * column / width_;
  }
  // The column of a world x, as shown.
  double column_of(double x) const { return (x - view_.x_lo) / (view_.x_hi - view_.x_lo) * width_; }

 private:
  world_ranges whole_{0, 1, 0, 1}, view_{0, 1, 0, 1};
  int width_ = 1, height_ = 1;
};
