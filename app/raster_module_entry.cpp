// The functions the raster module exports; everything else in it stays hidden.
#include <QCoreApplication>
#include <QStringList>

#include "app/qimage_canvas.h"

extern "C" __attribute__((visibility("default"))) raster_pane* tavorin_make_raster_pane(
    int width, int height) {
  return new qimage_canvas(width, height);
}

// The pictures need nothing but what QtGui holds, so no plugin is ever looked for (Qt
// would otherwise load every plugin it might use on whatever thread first paints, with no
// application to own them). Then an ellipse with a wide pen, so that the paint engine's
// first-use set-up is done by whoever loads the module.
extern "C" __attribute__((visibility("default"))) void tavorin_prepare_raster() {
  QCoreApplication::setLibraryPaths(QStringList());
  qimage_canvas pane(8, 8);
  pane.set_pen_width(2);
  pane.ellipse(0, 0, 8, 8);
}
