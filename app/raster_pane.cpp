/*
 * Wraps saving by path around saving to an open descriptor: the file is opened and closed here,
 * and a failure of either is thrown with the path and the system's reason.
 */
#include "app/raster_pane.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {
template <class Save>
void save_at(const std::filesystem::path& path, Save&& save) {
  const auto fail = [&path](int error) {
    throw std::runtime_error(path.string() + ": cannot be written (" + std::strerror(error) + ")");
  };
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) fail(errno);
  try {
    save(picture_file{fd, path});
  } catch (...) {
    ::close(fd);
    throw;
  }
  // Some file systems report a failed write only at close, so its result counts too.
  if (::close(fd) != 0) fail(errno);
}
}  // namespace

void raster_pane::save_bmp(const std::filesystem::path& path) const {
  save_at(path, [this](const picture_file& f) { save_bmp(f); });
}

void raster_pane::save_png(const std::filesystem::path& path) const {
  save_at(path, [this](const picture_file& f) { save_png(f); });
}
