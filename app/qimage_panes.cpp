/*
 * Makes the QImage canvases and lends them out as plain pointers, which stay usable only while the
 * pane_set that owns the canvases keeps them.
 */
#include "app/qimage_panes.h"

pane_set make_panes() {
  pane_set panes;
  for (int i = 0; i < pane_count; ++i)
    panes[i] = std::make_unique<qimage_canvas>(pane_layouts[i].width, pane_layouts[i].height);
  return panes;
}

pane_refs refs_of(const pane_set& panes) {
  pane_refs refs{};
  for (int i = 0; i < pane_count; ++i) refs[i] = panes[i].get();
  return refs;
}

std::unique_ptr<raster_pane> qimage_source::make_pane(int width, int height) {
  return std::make_unique<qimage_canvas>(width, height);
}
