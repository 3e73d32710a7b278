// The nine panes as QImage canvases, for the window that shows them and for runs in the
// same process as Qt.
#pragma once

#include <array>
#include <memory>

#include "app/headless_run.h"
#include "app/qimage_canvas.h"

// In pane order, each of its pane's size and white until drawn on.
using pane_set = std::array<std::unique_ptr<qimage_canvas>, pane_count>;

pane_set make_panes();
pane_refs refs_of(const pane_set& panes);

// QImage canvases for a headless run in a process that links Qt.
class qimage_source : public raster_source {
 public:
  std::unique_ptr<raster_pane> make_pane(int width, int height) override;
};
