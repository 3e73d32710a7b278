// The files of one run, written under temporary names and moved to their final names
// together at the end, so that an output folder never mixes two runs. Most files are
// written in a folder of the run's own inside the output folder; a file that lives
// elsewhere is written beside its final name. Whatever has not been moved when the helper
// goes away is removed, and so is an output folder it created for a run that failed.
#pragma once

#include <filesystem>
#include <utility>
#include <vector>

class staged_output {
 public:
  // Creates the output folder when it is missing and the run's folder inside it; throws
  // std::runtime_error naming the folder when either cannot be made.
  explicit staged_output(const std::filesystem::path& output_folder);
  ~staged_output();
  staged_output(const staged_output&) = delete;
  staged_output& operator=(const staged_output&) = delete;

  // Where a file that is to replace name in the output folder is written: name inside the
  // run's folder.
  std::filesystem::path staged(const std::filesystem::path& name) const { return folder_ / name; }
  // A file written at written, to replace target at the commit.
  void add(std::filesystem::path written, std::filesystem::path target);
  // A file written at staged(name), to replace name in the output folder.
  void add(const std::filesystem::path& name) { add(staged(name), output_ / name); }

  // Moves the files in the order they were added, so that the last added appears last.
  // When a move fails, the files already moved are removed again and the error is thrown.
  void commit();

 private:
  void clean_up();

  std::filesystem::path output_, folder_;
  bool created_output_ = false;
  bool committed_ = false;
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moves_;
  std::size_t moved_ = 0;
};
