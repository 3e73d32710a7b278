// A pane of the window: shows the picture of its off-screen canvas, repainted at once
// whenever the canvas is refreshed (a run blocks the event loop, so nothing else would
// bring the drawing to the screen). Clicks on a pane stay on the pane.
#pragma once

#include <QWidget>

#include "app/qimage_canvas.h"

class pane_widget : public QWidget {
 public:
  pane_widget(qimage_canvas& canvas, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  qimage_canvas& canvas_;
};
