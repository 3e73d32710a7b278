#include "app/window/pane_widget.h"

#include <QMouseEvent>
#include <QPainter>

pane_widget::pane_widget(qimage_canvas& canvas, QWidget* parent)
    : QWidget(parent), canvas_(canvas) {
  setFixedSize(canvas.client_width(), canvas.client_height());
  setAttribute(Qt::WA_OpaquePaintEvent);
  canvas_.set_refresh_hook([this] { repaint(); });
}

void pane_widget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, canvas_.image());
}

void pane_widget::mousePressEvent(QMouseEvent* event) { event->accept(); }
