// A pane of the window: shows its own copy of the pane's picture, which the window's timer
// brings up to date at the screen's pace while a run draws (sync), so that a run never waits
// for the screen and the screen never shows a shape half drawn. Clicks on a pane stay on the
// pane.
#pragma once

#include <QImage>
#include <QWidget>

#include "app/window/live_pane.h"

class pane_widget : public QWidget {
 public:
  pane_widget(live_pane& pane, QWidget* parent);

  // Takes the pane's picture when it changed and schedules a repaint; returns whether it did.
  bool sync();
  // What the widget shows.
  const QImage& shown() const { return shown_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  live_pane& pane_;
  QImage shown_;
};
