#include "app/window/pane_widget.h"

#include <QMouseEvent>
#include <QPainter>

pane_widget::pane_widget(live_pane& pane, QWidget* parent)
    : QWidget(parent),
      pane_(pane),
      shown_(pane.client_width(), pane.client_height(), QImage::Format_RGB32) {
  setFixedSize(pane.client_width(), pane.client_height());
  setAttribute(Qt::WA_OpaquePaintEvent);
  shown_.fill(Qt::white);
  sync();
}

bool pane_widget::sync() {
  if (!pane_.copy_if_changed(shown_)) return false;
  update();
  return true;
}

void pane_widget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, shown_);
}

void pane_widget::mousePressEvent(QMouseEvent* event) { event->accept(); }
