// The raster back end as a module that the command line loads at run time, so that a run
// that draws nothing never loads Qt and one that draws can load it while the estimator
// runs. The module exports a C function, raster_module_entry, that makes a fresh white
// pane of the given size, and may export raster_module_preparation, which load() calls
// to have the back end's first-use set-up done at once.
#pragma once

#include <filesystem>
#include <future>
#include <memory>
#include <mutex>

#include "app/headless_run.h"
#include "app/raster_pane.h"

inline constexpr const char* raster_module_entry = "tavorin_make_raster_pane";
inline constexpr const char* raster_module_preparation = "tavorin_prepare_raster";
using raster_module_maker = raster_pane* (*)(int width, int height);

class raster_module {
 public:
  // The module beside the running binary, else where it is installed beside a binary of
  // the same prefix. Throws std::runtime_error naming the places tried and what failed.
  static raster_module load();
  static raster_module load(const std::filesystem::path& file);

  // Safe to call from several threads at once. The module stays loaded until the process
  // ends, so that the panes it made can always be destroyed.
  std::unique_ptr<raster_pane> make_pane(int width, int height) const;

 private:
  explicit raster_module(raster_module_maker make) : make_(make) {}
  raster_module_maker make_;
};

// The module as a source of panes for a headless run, loaded on a thread of its own from
// the first prepare() on, so that it loads while the mission runs.
class raster_module_source : public raster_source {
 public:
  void prepare() override;
  std::unique_ptr<raster_pane> make_pane(int width, int height) override;

 private:
  std::once_flag started_;
  std::shared_future<raster_module> module_;
};
