// The files of one run, each created afresh in a folder of the run's own and moved to its
// final name at the commit, so that an output folder never mixes two runs and no file is
// ever written through a name or a link that was there before.
//
// The run takes the output folder's lock (files/folder_lock.h) before it writes anything
// there and holds it until it is gone: a second run into the same folder is refused at
// once. A file that lives elsewhere (a table) takes a shared lock on its folder.
//
// The run's folder, .tavorin-run-<pid>-XXXXXX with mode 0700, lies in the output folder,
// and, for a file that lives elsewhere, in that file's folder, so that every move is a
// rename within one file system. The commit replaces the earlier files as a whole: an
// intent record is synced before the first move (files/commit_record.h), each earlier file
// is moved aside into the run's folder before the new one takes its name, and when a move
// fails everything is moved back. A kill at any moment of it is made good by the next run
// into the folder, which completes the recorded moves (or rolls them back) before anything
// else; a stop signal that would end the process waits for the commit to end
// (files/commit_section.h). Whatever is not committed when the helper goes away is
// removed, and so is an output folder it created for a run that failed.
//
// A run holds a lock on each of its folders while it lives. A folder that no one holds and
// whose process is gone, left by a run that was killed, is removed by the next run that
// stages files beside it, once its recorded commit is made good.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "files/folder_lock.h"

// A file of the run, open for writing: either through stream() or, for a writer that
// writes the bytes itself, through fd(); not both.
class staged_file {
 public:
  staged_file(int fd, std::filesystem::path target);
  ~staged_file();
  staged_file(const staged_file&) = delete;
  staged_file& operator=(const staged_file&) = delete;

  // The name the file is to have, as messages give it.
  const std::filesystem::path& target() const { return target_; }
  int fd() const { return fd_; }
  // Buffered; what it cannot write shows when the file is closed.
  std::ostream& stream() { return stream_; }

  // Writes out what the stream holds and closes the file; throws std::runtime_error
  // naming target() when the file could not be written. Closing again does nothing.
  void close();

 private:
  class buffer : public std::streambuf {
   public:
    explicit buffer(int fd);
    int error() const { return error_; }

   protected:
    int_type overflow(int_type c) override;
    int sync() override;

   private:
    bool write_out();

    int fd_;
    int error_ = 0;  // errno of the first write that failed
    char bytes_[64 * 1024];
  };

  int fd_;
  std::filesystem::path target_;
  buffer buffer_;
  std::ostream stream_;
};

class staged_output {
 public:
  // Creates the output folder when it is missing, takes its lock, makes good what killed
  // runs left there and makes the run's folder inside it; throws folder_busy when another
  // run holds the folder, std::runtime_error naming the output folder when it cannot be
  // made or written.
  explicit staged_output(const std::filesystem::path& output_folder);
  // The same for a caller that holds the output folder's exclusive lock already and keeps
  // it after the commit (a sweep holds its output folder's for as long as it lives): the
  // lock is not taken again. Throws std::runtime_error naming the folder when held is not
  // the lock of output_folder.
  staged_output(const std::filesystem::path& output_folder, const folder_lock& held);
  ~staged_output();
  staged_output(const staged_output&) = delete;
  staged_output& operator=(const staged_output&) = delete;

  // A new empty file that is to replace name in the output folder.
  staged_file& create(const std::filesystem::path& name);
  // A new empty file that is to replace target, wherever it lies. Throws
  // std::runtime_error naming target when target is a folder, is already one of the run's
  // files, is one that the run must not replace (keep), or cannot be written.
  staged_file& create_at(const std::filesystem::path& target);

  // A file that no file of the run may replace, such as one of the run's inputs; what
  // says what it is ("the mission's data.txt, which the run reads"). Files already created are
  // checked too.
  void keep(const std::filesystem::path& file, const std::string& what);

  // Throws std::runtime_error naming the folder when a folder the run writes into was
  // removed since the run began, so that the run stops at once rather than at the commit.
  void check_folders() const;

  // Closes the files and moves them in, in the order they were created, so that the last
  // created appears last. When a file cannot be closed or moved in, the files already
  // moved are moved out again, the earlier ones are put back, and the error is thrown.
  void commit();

 private:
  struct run_folder;
  struct entry;
  struct kept_file;

  void lock_output_folder();
  std::size_t folder_for(const std::filesystem::path& parent, const std::filesystem::path& target);
  void check_kept(const std::filesystem::path& target) const;
  std::vector<std::size_t> commit_order() const;
  void move_in(std::size_t folder);
  void take_back(const std::vector<std::size_t>& folders);
  void clean_up();

  std::filesystem::path output_;
  std::vector<folder_lock> lock_;  // of the output folder, while the run lives
  int listed_output_ = -1;         // a folder it made, in files/run_files_registry.h
  std::vector<kept_file> kept_;
  bool created_output_ = false;
  bool committed_ = false;
  std::vector<run_folder> folders_;  // the first in the output folder
  std::vector<entry> entries_;
};
