// A pane of the window: shows its own copy of the pane's picture, which the window's timer
// brings up to date at the screen's pace while a run draws (sync), so that a run never waits
// for the screen and the screen never shows a shape half drawn. It can show another picture
// instead (a kept step's, or the pane zoomed into), and a mark across it at a chosen time;
// both are on screen only, and shown() stays the pane's picture, which its bitmap holds.
// Clicks on a pane stay on the pane; the wheel, drags, double-clicks and clicks are told to
// whoever wants them.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>

#include "app/window/live_pane.h"

class pane_widget : public QWidget {
 public:
  pane_widget(live_pane& pane, QWidget* parent);

  // Takes the pane's picture when it changed and schedules a repaint; returns whether it did.
  bool sync();
  // The pane's picture as the run drew it.
  const QImage& shown() const { return shown_; }
  // What the widget shows on screen: the pane's picture or the one shown instead, without
  // the mark.
  const QImage& displayed() const { return instead_.isNull() ? shown_ : instead_; }

  // Shows picture, of the pane's size, in place of the pane's picture until show_pane().
  void show_instead(const QImage& picture);
  void show_pane();
  bool showing_instead() const { return !instead_.isNull(); }
  // A vertical mark at column x, or none for a negative x.
  void set_mark(int x);

  // Wheel turns (the steps, positive away from the user) and drags by pixels, at a point of
  // the pane; a double-click; a click (a press and release without a drag).
  std::function<void(QPoint at, double steps)> wheel_turned;
  std::function<void(QPoint by)> dragged;
  std::function<void()> double_clicked;
  std::function<void(QPoint at)> clicked;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  live_pane& pane_;
  QImage shown_;
  QImage instead_;
  int mark_ = -1;
  QPoint pressed_at_, last_at_;
  bool dragging_ = false;
};
