/*
 * Paints a copy of a pane's picture, or another picture in its place, and turns mouse events into
 * callbacks. sync refreshes the copy; painting reads only the widget's own images, not the pane.
 */
#include "app/window/pane_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {
// A press that moves further than this is a drag, not a click.
constexpr int drag_start_pixels = 3;
}  // namespace

pane_widget::pane_widget(live_pane& pane, QWidget* parent)
    : QWidget(parent),
      pane_(pane),
      shown_(pane.client_width(), pane.client_height(), QImage::Format_RGB32) {
  setFixedSize(pane.client_width(), pane.client_height());
  // Qt then does not clear the background, so paintEvent has to cover the whole widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  shown_.fill(Qt::white);
  sync();
}

bool pane_widget::sync() {
  if (!pane_.copy_if_changed(shown_)) return false;
  // The copy is refreshed even behind another picture, so show_pane has the latest one; only the
  // repaint is spared.
  if (instead_.isNull()) update();
  return true;
}

void pane_widget::show_instead(const QImage& picture) {
  instead_ = picture;
  update();
}

void pane_widget::show_pane() {
  if (instead_.isNull()) return;
  instead_ = QImage();
  update();
}

void pane_widget::set_mark(int x) {
  if (x == mark_) return;
  mark_ = x;
  update();
}

void pane_widget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, displayed());
  if (mark_ >= 0 && mark_ < width()) {
    painter.setPen(QColor(255, 0, 255));
    painter.drawLine(mark_, 0, mark_, height() - 1);
  }
}

void pane_widget::mousePressEvent(QMouseEvent* event) {
  pressed_at_ = last_at_ = event->position().toPoint();
  dragging_ = false;
  event->accept();
}

void pane_widget::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPoint at = event->position().toPoint();
  // The distance is the sum of both axes: 2 right and 1 down make 3 and start a drag. last_at_ is
  // still the press point then, so the first call of dragged covers the whole way.
  if (!dragging_ && (at - pressed_at_).manhattanLength() < drag_start_pixels) return;
  dragging_ = true;
  if (dragged) dragged(at - last_at_);
  last_at_ = at;
  event->accept();
}

void pane_widget::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_ && event->button() == Qt::LeftButton && clicked)
    clicked(event->position().toPoint());
  dragging_ = false;
  event->accept();
}

void pane_widget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (double_clicked) double_clicked();
  event->accept();
}

void pane_widget::wheelEvent(QWheelEvent* event) {
  if (!wheel_turned) {
    event->ignore();
    return;
  }
  // One notch of a common wheel is 120, so 240 gives 2 steps and a finer 30 gives 0.25.
  wheel_turned(event->position().toPoint(), event->angleDelta().y() / 120.0);
  event->accept();
}
