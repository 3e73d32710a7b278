/*
 * Opens the folder and ties an flock to that descriptor, so that closing it gives the lock up; a
 * moved-from object holds -1 and closes nothing.
 */
#include "files/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

folder_lock::folder_lock(const std::filesystem::path& folder, kind k) {
  const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
  fd_ = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0)
    throw std::runtime_error(where.string() + ": cannot be written (" + std::strerror(errno) + ")");
  const int how = (k == kind::exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  int result = 0;
  do result = ::flock(fd_, how);
  while (result != 0 && errno == EINTR);
  // Only EWOULDBLOCK means a rival holder; after any other failure the descriptor stays open
  // without a lock, and fd() still gives the folder.
  if (result == 0 || errno != EWOULDBLOCK) return;
  ::close(fd_);
  fd_ = -1;
  throw folder_busy(where.string() +
                    ": another run (or a Tavorin tool) is writing into this folder; try again "
                    "once it has ended");
}

folder_lock::~folder_lock() {
  if (fd_ >= 0) ::close(fd_);
}

folder_lock::folder_lock(folder_lock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
