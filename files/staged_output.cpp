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

// Removes the run folders in folder that were left by runs that are gone. Both the lock and
// the pid must say so: the pid covers the moment between making a folder and locking it,
// and a file system that keeps no locks; the lock covers a pid that was taken again, or
// one of a process in another pid namespace.
void remove_leftovers(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().native().rfind(run_folder_prefix, 0) == 0) found.push_back(*it);
  for (const fs::path& p : found) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    const bool unlocked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    if (unlocked && !owner_may_live(p.filename().native())) fs::remove_all(p, ec);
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
  int lock = -1;
  struct stat id {};  // of the folder it lies in
  bool has_earlier = false;

  fs::path fresh(const fs::path& name) const { return path / "new" / name; }
  fs::path earlier(const fs::path& name) const { return path / "earlier" / name; }
};

struct staged_output::entry {
  std::unique_ptr<staged_file> file;
  std::size_t folder;
  fs::path name, target;
  bool moved_aside = false;  // the earlier target is in the run folder's earlier/
  bool moved_in = false;
};

namespace {
// Makes a run folder in parent and takes its lock. A cleaner that took the lock of a
// folder just made, before its run did, removes it: the run then makes another.
void make_run_folder(const fs::path& parent, fs::path& made, int& lock) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string name =
        (parent / (run_folder_prefix + std::to_string(::getpid()) + "-XXXXXX")).native();
    if (!::mkdtemp(name.data())) throw std::system_error(errno, std::generic_category());
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    const bool cleaner_has_it = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    struct stat held {};
    struct stat named {};
    if (cleaner_has_it || ::fstat(fd, &held) != 0 || ::lstat(name.c_str(), &named) != 0 ||
        !same_file(held, named)) {
      ::close(fd);
      continue;
    }
    if (::mkdir((name + "/new").c_str(), 0700) != 0) {
      const int error = errno;
      ::close(fd);
      ::rmdir(name.c_str());
      throw std::system_error(error, std::generic_category());
    }
    made = name;
    lock = fd;
    return;
  }
  throw std::system_error(EAGAIN, std::generic_category());
}
}  // namespace

staged_output::staged_output(const fs::path& output_folder) : output_(output_folder) {
  std::error_code ec;
  created_output_ = fs::create_directories(output_folder, ec);
  if (ec) throw file_error(output_folder, "cannot be created", ec.value());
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

  remove_leftovers(where);
  run_folder f;
  f.id = id;
  try {
    make_run_folder(where, f.path, f.lock);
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
  const std::size_t folder = folder_for(target.parent_path(), target);
  for (const entry& e : entries_)
    if (e.folder == folder && e.name == name)
      throw std::runtime_error(target.string() + ": is already one of the run's files");

  const fs::path fresh = folders_[folder].fresh(name);
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) throw file_error(target, "cannot be written", errno);
  entries_.push_back({std::make_unique<staged_file>(fd, target), folder, name, target});
  return *entries_.back().file;
}

void staged_output::move_in(entry& e) {
  run_folder& f = folders_[e.folder];
  struct stat there {};
  if (::lstat(e.target.c_str(), &there) == 0) {
    if (S_ISDIR(there.st_mode))
      throw std::runtime_error(e.target.string() + ": is a folder, not a file");
    if (!f.has_earlier) {
      if (::mkdir((f.path / "earlier").c_str(), 0700) != 0)
        throw file_error(e.target, "cannot be replaced", errno);
      f.has_earlier = true;
    }
    if (::rename(e.target.c_str(), f.earlier(e.name).c_str()) != 0)
      throw file_error(e.target, "cannot be replaced", errno);
    e.moved_aside = true;
  } else if (errno != ENOENT) {
    throw file_error(e.target, "cannot be replaced", errno);
  }
  if (::rename(f.fresh(e.name).c_str(), e.target.c_str()) != 0)
    throw file_error(e.target, "cannot be written", errno);
  e.moved_in = true;
}

void staged_output::take_back() {
  for (auto e = entries_.rbegin(); e != entries_.rend(); ++e) {
    // The earlier file takes its name back over the new one in a single rename, so that
    // the name is never missing; a name that was free is freed again.
    const run_folder& f = folders_[e->folder];
    if (e->moved_aside) {
      if (::rename(f.earlier(e->name).c_str(), e->target.c_str()) == 0)
        e->moved_aside = e->moved_in = false;
    } else if (e->moved_in && ::rename(e->target.c_str(), f.fresh(e->name).c_str()) == 0) {
      e->moved_in = false;
    }
  }
}

void staged_output::commit() {
  for (entry& e : entries_) e.file->close();
  try {
    for (entry& e : entries_) move_in(e);
  } catch (...) {
    take_back();
    throw;
  }
  committed_ = true;
}

void staged_output::clean_up() {
  entries_.clear();
  std::error_code ignored;
  for (run_folder& f : folders_) {
    fs::remove_all(f.path, ignored);
    if (f.lock >= 0) ::close(f.lock);
  }
  folders_.clear();
  if (created_output_ && !committed_) fs::remove(output_, ignored);
}
