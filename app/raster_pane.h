// A pane of the raster back end as the replay sees it: a canvas whose picture can be saved.
// The command line gets its Qt panes from a module it loads only when a picture needs Qt,
// so this interface is all it knows of them.
#pragma once

#include <filesystem>

#include "plot/canvas.h"

// A new empty file open for writing, that a picture is saved into: the run creates its
// files itself, so no picture is ever written through a name that was there before. name
// is the file as messages give it.
struct picture_file {
  int fd;
  std::filesystem::path name;
};

class raster_pane : public canvas {
 public:
  // Throw std::runtime_error naming the file when the picture cannot be written; the file
  // stays open.
  virtual void save_bmp(const picture_file& file) const = 0;
  virtual void save_png(const picture_file& file) const = 0;

  // The same into the file at path, created or emptied; a link there is not followed.
  void save_bmp(const std::filesystem::path& path) const;
  void save_png(const std::filesystem::path& path) const;
};
