// A pane that a run draws into on its own thread while the window shows it. The run's calls
// are recorded (plot/recorded_canvas.h), which is cheap and forgets whatever a later clear
// paints over, and handed over to the window after every step; the window paints what was
// handed over onto the pane's picture at the screen's pace, and a save paints what is left
// first. Painting the recorded
// shapes in order leaves the very pixels that drawing them at once would have, so the saved
// bitmap is that of any other run, and what shows at the end is what is saved. A shape is
// never shown half painted: the picture is painted and copied under the pane's lock.
#pragma once

#include <QImage>
#include <memory>
#include <mutex>

#include "app/qimage_canvas.h"
#include "plot/recorded_canvas.h"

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
  int client_width() const override { return width_; }
  int client_height() const override { return height_; }

  using raster_pane::save_bmp;
  using raster_pane::save_png;
  void save_bmp(const picture_file& file) const override;
  void save_png(const picture_file& file) const override;

  // Before a run, with no run going: the pane white again, with the settings of a fresh
  // pane, so that a run never draws over the picture of the one before.
  void start_afresh();

  // On the run's thread: hands what was drawn since the last time over to the window.
  void hand_over() const;

  // Paints what was handed over since the last time, then copies the picture into shown, an image
  // of the pane's size and format, when it changed since the last copy; returns whether it
  // copied.
  bool copy_if_changed(QImage& shown);

 private:
  struct settings {
    colour pen_colour = clBlack;
    colour brush_colour = clWhite;
    int pen_style = psSolid;
    int pen_width = 1;
    int brush_style = bsSolid;
    int x = 0, y = 0;  // the pen position
  };
  // Paints the shapes handed over onto the picture; paint_lock_ is held.
  void bring_up_to_date() const;
  std::unique_ptr<recorded_canvas> fresh_recording() const;

  int width_, height_;
  // The run's side, touched by its thread alone: the settings in force, and what was drawn
  // since the last hand-over.
  settings settings_;
  mutable std::unique_ptr<recorded_canvas> recorded_;
  // What was handed over and not painted yet.
  mutable std::mutex handed_lock_;
  mutable std::unique_ptr<recorded_canvas> handed_;
  // The picture's side.
  mutable std::mutex paint_lock_;
  mutable qimage_canvas picture_;
  mutable bool changed_ = true;
};
