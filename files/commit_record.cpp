/*
 * Swaps a set of new files into a folder by renames that a later process can finish or undo. The
 * caller lists the entries, writes the record, moves the files in and removes the record; after a
 * failed move it calls roll_back before the removal. recover_commit takes the same steps from the
 * record on disk, and where each file lies, in new/, in earlier/ or in the folder, tells it which
 * renames are still due.
 */
#include "files/commit_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "files/write_all.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* record_header = "tavorin-commit 1\n";
constexpr const char* committing = "commit";
constexpr const char* rolling_back = "rollback";

std::atomic<commit_step_hook> step_hook{nullptr};
std::atomic<int> steps_taken{0};

void step() {
  if (const commit_step_hook hook = step_hook.load()) hook(steps_taken++);
}

std::runtime_error file_error(const fs::path& file, const std::string& what, int error) {
  return std::runtime_error(file.string() + ": " + what + " (" + std::strerror(error) + ")");
}

// lstat does not follow links, so a dangling link counts as holding its name; a lookup that fails
// for any reason counts as absent.
bool is_there(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

// A name that stays inside its folder.
bool plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The entries of a record, or false when it is not one.
bool read_record(const fs::path& file, std::vector<commit_entry>& entries) {
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string header = record_header;
  if (!in.eof() && in.fail()) return false;
  if (text.compare(0, header.size(), header) != 0) return false;
  // After the 17-byte header, "+a.csv" starts at 17 and its null is at 23: the name takes 23 - 17
  // - 1 = 5 bytes and the next entry starts at 24. An entry without its null, as in a record cut
  // short, is refused.
  for (std::size_t at = header.size(); at < text.size();) {
    const std::size_t end = text.find('\0', at);
    if (end == std::string::npos || end == at) return false;
    const char flag = text[at];
    commit_entry e{text.substr(at + 1, end - at - 1), flag == '+'};
    if ((flag != '+' && flag != '-') || !plain_name(e.name)) return false;
    entries.push_back(std::move(e));
    at = end + 1;
  }
  return true;
}
}  // namespace

std::vector<commit_entry> commit_entries(const fs::path& folder,
                                         const std::vector<std::string>& names) {
  std::vector<commit_entry> entries;
  // Must look before the first move: afterwards a name that the run itself filled would count as
  // held, and roll_back would leave the new file there.
  for (const std::string& name : names)
    entries.push_back(commit_entry{name, is_there(folder / name)});
  return entries;
}

void write_commit_record(const fs::path& run_folder, const std::vector<commit_entry>& entries) {
  step();
  std::string text = record_header;
  for (const commit_entry& e : entries) {
    text += e.had_earlier ? '+' : '-';
    text += e.name;
    text += '\0';
  }
  const fs::path part = run_folder / "commit.part";
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw file_error(part, "cannot be written", errno);
  int error = write_all(fd, text.data(), text.size());
  if (error == 0 && ::fdatasync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  // The record takes the name that recover_commit looks for only when it is complete; an earlier
  // error leaves commit.part, which counts as no record.
  if (error == 0 && ::rename(part.c_str(), (run_folder / committing).c_str()) != 0) error = errno;
  if (error != 0) throw file_error(part, "cannot be written", error);
  step();
}

void move_in(const fs::path& run_folder, const fs::path& folder,
             const std::vector<commit_entry>& entries) {
  const fs::path earlier = run_folder / "earlier";
  if (::mkdir(earlier.c_str(), 0700) != 0 && errno != EEXIST)
    throw file_error(folder, "cannot be written", errno);
  for (const commit_entry& e : entries) {
    const fs::path fresh = run_folder / "new" / e.name;
    if (!is_there(fresh)) continue;  // moved in before a kill
    const fs::path target = folder / e.name;
    const fs::path aside = earlier / e.name;
    struct stat there {};
    const bool taken = ::lstat(target.c_str(), &there) == 0;
    const int looked = errno;
    if (!taken && looked != ENOENT) throw file_error(target, "cannot be replaced", looked);
    if (taken && S_ISDIR(there.st_mode))
      throw std::runtime_error(target.string() + ": is a folder, not a file");
    // A file already aside is the earlier one, saved before a kill; a second rename onto it would
    // destroy it.
    if (taken && !is_there(aside)) {
      if (::rename(target.c_str(), aside.c_str()) != 0)
        throw file_error(target, "cannot be replaced", errno);
      step();
    }
    if (::rename(fresh.c_str(), target.c_str()) != 0)
      throw file_error(target, "cannot be written", errno);
    step();
  }
}

void roll_back(const fs::path& run_folder, const fs::path& folder,
               const std::vector<commit_entry>& entries) {
  // Renamed before anything goes back, so that a kill from here on makes recover_commit undo the
  // moves and not finish them. On a repeat the old name is already gone, and the failed rename is
  // passed over.
  if (::rename((run_folder / committing).c_str(), (run_folder / rolling_back).c_str()) == 0) step();
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
    const fs::path target = folder / e->name;
    const fs::path fresh = run_folder / "new" / e->name;
    const fs::path aside = run_folder / "earlier" / e->name;
    // The earlier file takes its name back over the new one in a single rename, so that
    // the name is never missing; a name that was free is freed again.
    if (is_there(aside)) {
      if (::rename(aside.c_str(), target.c_str()) == 0) step();
    } else if (!e->had_earlier && !is_there(fresh) && is_there(target)) {
      // Say b was free and its new file moved in: new/b is missing and b is there, so b returns to
      // new/b. Had b held a file not yet moved aside, had_earlier would keep that file in place.
      if (::rename(target.c_str(), fresh.c_str()) == 0) step();
    }
  }
}

void remove_commit_record(const fs::path& run_folder) {
  ::unlink((run_folder / committing).c_str());
  ::unlink((run_folder / rolling_back).c_str());
  step();
}

bool recover_commit(const fs::path& run_folder, const fs::path& folder) {
  std::vector<commit_entry> entries;
  if (is_there(run_folder / rolling_back)) {
    if (!read_record(run_folder / rolling_back, entries)) return false;
    roll_back(run_folder, folder, entries);
    remove_commit_record(run_folder);
    return true;
  }
  if (!is_there(run_folder / committing)) return true;
  if (!read_record(run_folder / committing, entries)) return false;
  try {
    move_in(run_folder, folder, entries);
  } catch (const std::runtime_error&) {
    roll_back(run_folder, folder, entries);
  }
  // Comes last, since a kill before this leaves the record for the next recovery to repeat the
  // steps.
  remove_commit_record(run_folder);
  return true;
}

void set_commit_step_hook_for_tests(commit_step_hook hook) {
  steps_taken = 0;
  step_hook = hook;
}
