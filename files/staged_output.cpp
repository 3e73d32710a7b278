#include "files/staged_output.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "files/commit_record.h"
#include "files/commit_section.h"
#include "files/run_files_registry.h"
#include "files/write_all.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* run_folder_prefix = ".tavorin-run-";

std::runtime_error file_error(const fs::path& file, const std::string& what, int error) {
  return std::runtime_error(file.string() + ": " + what + " (" + std::strerror(error) + ")");
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the process whose pid a run folder's name holds may still live.
bool owner_may_live(const std::string& name) {
  const char* digits = name.c_str() + std::strlen(run_folder_prefix);
  char* end = nullptr;
  const long pid = std::strtol(digits, &end, 10);
  if (end == digits || pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Removes the run folders in folder that were left by runs that are gone, once the commit
// each records is made good. Both the lock and the pid must say so: the pid covers the
// moment between making a folder and locking it, and a file system that keeps no locks;
// the lock covers a pid that was taken again, or one of a process in another pid
// namespace. A run folder whose record cannot be read stays, with the files it holds.
void remove_leftovers(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().native().rfind(run_folder_prefix, 0) == 0) found.push_back(*it);
  for (const fs::path& p : found) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    const bool unlocked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    if (unlocked && !owner_may_live(p.filename().native()) && recover_commit(p, folder))
      fs::remove_all(p, ec);
    ::close(fd);
  }
}
}  // namespace

staged_file::buffer::buffer(int fd) : fd_(fd) { setp(bytes_, bytes_ + sizeof bytes_); }

bool staged_file::buffer::write_out() {
  if (error_ == 0) error_ = write_all(fd_, pbase(), static_cast<std::size_t>(pptr() - pbase()));
  setp(bytes_, bytes_ + sizeof bytes_);
  return error_ == 0;
}

staged_file::buffer::int_type staged_file::buffer::overflow(int_type c) {
  if (!write_out()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
  return traits_type::not_eof(c);
}

int staged_file::buffer::sync() { return write_out() ? 0 : -1; }

staged_file::staged_file(int fd, fs::path target)
    : fd_(fd), target_(std::move(target)), buffer_(fd), stream_(&buffer_) {}

staged_file::~staged_file() {
  if (fd_ >= 0) ::close(fd_);
}

void staged_file::close() {
  if (fd_ < 0) return;
  stream_.flush();
  int error = buffer_.error();
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  if (error != 0) throw file_error(target_, "cannot be written", error);
}

// A folder of the run's own: new/ holds the files of the run, earlier/ the files they
// replace while the commit lasts.
struct staged_output::run_folder {
  fs::path path;
  fs::path parent;  // the folder it lies in
  int lock = -1;
  struct stat id {};                     // of the folder it lies in
  std::vector<folder_lock> parent_lock;  // for a folder other than the output folder
  std::vector<commit_entry> recorded;    // once the commit's record is written
  std::vector<int> listed;               // its paths' slots in files/run_files_registry.h

  fs::path fresh(const fs::path& name) const { return path / "new" / name; }
};

struct staged_output::entry {
  std::unique_ptr<staged_file> file;
  std::size_t folder;
  fs::path name, target;
};

struct staged_output::kept_file {
  fs::path path;
  std::string what;
  struct stat id {};
  bool there = false;
};

namespace {
// Makes a run folder in parent and takes its lock. A cleaner that took the lock of a
// folder just made, before its run did, removes it: the run then makes another. The folder
// and its new/ are listed for a second stop signal (files/run_files_registry.h) before
// they exist, so that the signal never finds one made and not listed.
void make_run_folder(const fs::path& parent, fs::path& made, int& lock, std::vector<int>& listed) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string name =
        (parent / (run_folder_prefix + std::to_string(::getpid()) + "-XXXXXX")).native();
    const int slot = list_run_path(name, true);
    char* const text = slot >= 0 ? listed_run_path(slot) : name.data();
    if (!::mkdtemp(text)) {
      const int error = errno;
      unlist_run_path(slot);
      throw std::system_error(error, std::generic_category());
    }
    name = text;
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const bool cleaner_has_it =
        fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    struct stat held {};
    struct stat named {};
    if (fd < 0 || cleaner_has_it || ::fstat(fd, &held) != 0 || ::lstat(name.c_str(), &named) != 0 ||
        !same_file(held, named)) {
      if (fd >= 0) ::close(fd);
      unlist_run_path(slot);
      continue;
    }
    const int fresh_slot = list_run_path(name + "/new", true);
    if (::mkdir((name + "/new").c_str(), 0700) != 0) {
      const int error = errno;
      ::close(fd);
      ::rmdir(name.c_str());
      unlist_run_path(fresh_slot);
      unlist_run_path(slot);
      throw std::system_error(error, std::generic_category());
    }
    made = name;
    lock = fd;
    listed = {slot, fresh_slot};
    return;
  }
  throw std::system_error(EAGAIN, std::generic_category());
}
}  // namespace

// Makes the output folder when it is missing and takes its lock. A run that made the
// folder and failed removes it, under its lock: the folder is then made again and locked
// afresh, so that a run never writes into a folder that is gone.
void staged_output::lock_output_folder() {
  for (int attempt = 0;; ++attempt) {
    std::error_code ec;
    // Listed before it is made, as the run folders are; a folder that was there is not.
    struct stat there {};
    if (listed_output_ < 0 && ::stat(output_.c_str(), &there) != 0 && errno == ENOENT)
      listed_output_ = list_run_path(output_, true);
    created_output_ = fs::create_directories(output_, ec);
    if (!created_output_) {
      unlist_run_path(listed_output_);
      listed_output_ = -1;
    }
    if (ec) throw file_error(output_, "cannot be created", ec.value());
    try {
      lock_.emplace_back(output_, folder_lock::kind::exclusive);
    } catch (const folder_busy&) {
      created_output_ = false;
      unlist_run_path(listed_output_);
      listed_output_ = -1;
      throw;
    } catch (const std::runtime_error&) {
      if (attempt < 16 && !fs::exists(output_, ec)) continue;
      throw;
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(lock_.front().fd(), &held) == 0 && ::stat(output_.c_str(), &named) == 0 &&
        same_file(held, named))
      return;
    lock_.clear();
    if (attempt >= 16) throw file_error(output_, "cannot be written", ENOENT);
  }
}

staged_output::staged_output(const fs::path& output_folder) : output_(output_folder) {
  lock_output_folder();
  try {
    folder_for(output_folder, output_folder);
  } catch (...) {
    clean_up();
    throw;
  }
}

staged_output::staged_output(const fs::path& output_folder, const folder_lock& held)
    : output_(output_folder) {
  struct stat locked {};
  struct stat named {};
  if (held.fd() < 0 || ::fstat(held.fd(), &locked) != 0 || ::stat(output_.c_str(), &named) != 0 ||
      !same_file(locked, named))
    throw std::runtime_error(output_.string() + ": is not the folder whose lock is held");
  try {
    folder_for(output_folder, output_folder);
  } catch (...) {
    clean_up();
    throw;
  }
}

staged_output::~staged_output() { clean_up(); }

std::size_t staged_output::folder_for(const fs::path& parent, const fs::path& target) {
  const fs::path where = parent.empty() ? fs::path(".") : parent;
  struct stat id {};
  if (::stat(where.c_str(), &id) != 0) throw file_error(target, "cannot be written", errno);
  if (!S_ISDIR(id.st_mode)) throw file_error(target, "cannot be written", ENOTDIR);
  for (std::size_t k = 0; k < folders_.size(); ++k)
    if (same_file(folders_[k].id, id)) return k;

  run_folder f;
  f.id = id;
  f.parent = where;
  // The output folder's lock is taken first, by the constructor.
  if (!folders_.empty()) f.parent_lock.emplace_back(where, folder_lock::kind::shared);
  remove_leftovers(where);
  try {
    make_run_folder(where, f.path, f.lock, f.listed);
  } catch (const std::system_error& e) {
    throw file_error(target, "cannot be written", e.code().value());
  }
  folders_.push_back(std::move(f));
  return folders_.size() - 1;
}

staged_file& staged_output::create(const fs::path& name) { return create_at(output_ / name); }

staged_file& staged_output::create_at(const fs::path& target) {
  const fs::path name = target.filename();
  if (name.empty() || name == "." || name == "..")
    throw std::runtime_error(target.string() + ": is a folder, not a file");
  struct stat there {};
  if (::lstat(target.c_str(), &there) == 0 && S_ISDIR(there.st_mode))
    throw std::runtime_error(target.string() + ": is a folder, not a file");
  check_kept(target);
  const std::size_t folder = folder_for(target.parent_path(), target);
  for (const entry& e : entries_)
    if (e.folder == folder && e.name == name)
      throw std::runtime_error(target.string() + ": is already one of the run's files");

  const fs::path fresh = folders_[folder].fresh(name);
  folders_[folder].listed.push_back(list_run_path(fresh, false));
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) throw file_error(target, "cannot be written", errno);
  entries_.push_back({std::make_unique<staged_file>(fd, target), folder, name, target});
  return *entries_.back().file;
}

void staged_output::keep(const fs::path& file, const std::string& what) {
  kept_file k{file, what};
  k.there = ::stat(file.c_str(), &k.id) == 0;
  kept_.push_back(k);
  for (const entry& e : entries_) check_kept(e.target);
}

// A kept file is known by its inode when it is there, else by its folder and name.
void staged_output::check_kept(const fs::path& target) const {
  struct stat id {};
  const bool there = ::stat(target.c_str(), &id) == 0;
  std::error_code ec;
  for (const kept_file& k : kept_) {
    if (there != k.there) continue;
    const bool same = there ? same_file(id, k.id)
                            : fs::weakly_canonical(target, ec) == fs::weakly_canonical(k.path, ec);
    if (same) throw std::runtime_error(target.string() + ": is " + k.what + "; name another file");
  }
}

void staged_output::check_folders() const {
  for (const run_folder& f : folders_) {
    struct stat held {};
    if (::fstat(f.lock, &held) == 0 && held.st_nlink == 0)
      throw std::runtime_error(f.parent.string() +
                               ": the folder was removed while the run went on; nothing of the "
                               "run was written");
  }
}

// The folders in the order their files move in: those of files that live elsewhere first,
// the output folder last, so that its info.txt is the last name to change.
std::vector<std::size_t> staged_output::commit_order() const {
  std::vector<std::size_t> order;
  for (std::size_t k = 1; k < folders_.size(); ++k) order.push_back(k);
  order.push_back(0);
  return order;
}

void staged_output::move_in(std::size_t folder) {
  run_folder& f = folders_[folder];
  std::vector<std::string> names;
  for (const entry& e : entries_)
    if (e.folder == folder) names.push_back(e.name.native());
  if (names.empty()) return;
  const std::vector<commit_entry> entries = commit_entries(f.parent, names);
  write_commit_record(f.path, entries);
  f.recorded = entries;
  ::move_in(f.path, f.parent, entries);
}

void staged_output::take_back(const std::vector<std::size_t>& folders) {
  for (auto k = folders.rbegin(); k != folders.rend(); ++k) {
    run_folder& f = folders_[*k];
    if (f.recorded.empty()) continue;
    roll_back(f.path, f.parent, f.recorded);
    remove_commit_record(f.path);
    f.recorded.clear();
  }
}

void staged_output::commit() {
  check_folders();
  for (entry& e : entries_) e.file->close();
  // A second stop signal waits until the last move is made and the run folders are gone.
  const commit_section section;
  const std::vector<std::size_t> order = commit_order();
  try {
    for (const std::size_t k : order) move_in(k);
  } catch (...) {
    take_back(order);
    throw;
  }
  for (const std::size_t k : order)
    if (!folders_[k].recorded.empty()) remove_commit_record(folders_[k].path);
  committed_ = true;
  clean_up();
}

void staged_output::clean_up() {
  entries_.clear();
  std::error_code ignored;
  for (run_folder& f : folders_) {
    for (const int slot : f.listed) unlist_run_path(slot);
    fs::remove_all(f.path, ignored);
    if (f.lock >= 0) ::close(f.lock);
  }
  folders_.clear();
  unlist_run_path(listed_output_);
  listed_output_ = -1;
  if (created_output_ && !committed_) fs::remove(output_, ignored);
  lock_.clear();
}
