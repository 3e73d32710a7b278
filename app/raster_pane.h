// A pane of the raster back end as the replay sees it: a canvas whose picture can be saved.
// The command line gets its Qt panes from a module it loads only when a picture needs Qt,
// so this interface is all it knows of them.
#pragma once

#include <filesystem>

#include "plot/canvas.h"

class raster_pane : public canvas {
 public:
  // Throw std::runtime_error naming the file when the picture cannot be written.
  virtual void save_bmp(const std::filesystem::path& file) const = 0;
  virtual void save_png(const std::filesystem::path& file) const = 0;
};
