// One writer per folder: a run takes an exclusive lock on its output folder before it
// writes anything there and holds it through its commit, and a shared one on any other
// folder it puts a file in (a table beside the output folder), so that two runs may put
// tables into one folder but neither writes into a folder that a third run has as its
// output. The lock is flock(2) on the folder itself, so it leaves no file behind and goes
// with the process, however that ends. A folder that is held is refused at once.
#pragma once

#include <filesystem>
#include <stdexcept>

// A folder that another run holds.
class folder_busy : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class folder_lock {
 public:
  enum class kind { exclusive, shared };

  // Locks folder; throws folder_busy when another process holds it in a way that excludes
  // this lock, std::runtime_error naming the folder when it cannot be opened. On a file
  // system that keeps no locks the lock holds nothing, and the run goes on as before.
  folder_lock(const std::filesystem::path& folder, kind k);
  ~folder_lock();
  folder_lock(folder_lock&& other) noexcept;
  folder_lock& operator=(folder_lock&&) = delete;
  folder_lock(const folder_lock&) = delete;

  // The folder, open.
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};
