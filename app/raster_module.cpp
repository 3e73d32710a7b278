/*
 * Turns the raster back end's shared library into a value that makes panes. Loading tries fixed
 * places in turn, binds the entry function and gathers each failure into one final message. A
 * source runs that search once, on its own thread, and hands each pane request the same result or
 * the same exception.
 */
#include "app/raster_module.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

raster_module raster_module::load(const fs::path& file) {
  // The module's own symbols stay its own; those of Qt are bound as they are first used.
  void* handle = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) throw std::runtime_error(std::string(::dlerror()));
  void* entry = ::dlsym(handle, raster_module_entry);
  if (!entry)
    throw std::runtime_error(file.string() + ": has no " + raster_module_entry + ": " +
                             ::dlerror());
  // Optional: a module without this symbol loads all the same. It runs before the module is
  // returned, so ahead of any pane made through it.
  if (void* prepare = ::dlsym(handle, raster_module_preparation))
    reinterpret_cast<void (*)()>(prepare)();
  return raster_module(reinterpret_cast<raster_module_maker>(entry));
}

raster_module raster_module::load() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw std::runtime_error("the running binary cannot be found: " + ec.message());
  const fs::path places[] = {
      self.parent_path() / TAVORIN_RASTER_MODULE,
      (self.parent_path() / TAVORIN_INSTALLED_RASTER_MODULE).lexically_normal(),
  };
  std::string failures;
  for (const fs::path& p : places) {
    if (!fs::exists(p)) {
      failures += "\n  " + p.string() + ": not there";
      continue;
    }
    try {
      return load(p);
    } catch (const std::runtime_error& e) {
      // A file that is there but cannot be loaded does not end the search; its reason joins the
      // list and the next place is tried.
      failures += std::string("\n  ") + e.what();
    }
  }
  throw std::runtime_error("the pictures cannot be drawn: the raster module " +
                           std::string(TAVORIN_RASTER_MODULE) + " was not loaded:" + failures);
}

std::unique_ptr<raster_pane> raster_module::make_pane(int width, int height) const {
  return std::unique_ptr<raster_pane>(make_(width, height));
}

void raster_module_source::prepare() {
  std::call_once(started_, [this] {
    module_ = std::async(std::launch::async, [] { return raster_module::load(); }).share();
  });
}

std::unique_ptr<raster_pane> raster_module_source::make_pane(int width, int height) {
  prepare();
  // Each caller waits on its own copy, since get() on one shared_future object from several
  // threads is not synchronised.
  const std::shared_future<raster_module> module = module_;
  return module.get().make_pane(width, height);
}
