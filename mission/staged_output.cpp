/*
 * Queues a run's written files, then renames them to their targets in one pass. moved_ marks how
 * far commit got, which tells clean_up which written files are left to remove.
 */
#include "mission/staged_output.h"

#include <unistd.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

staged_output::staged_output(const fs::path& output_folder) {
  std::error_code ec;
  created_output_ = fs::create_directories(output_folder, ec);
  if (ec)
    throw std::runtime_error(output_folder.string() + ": cannot be created (" + ec.message() + ")");
  output_ = output_folder;
  folder_ = output_folder / (".tavorin-run-" + std::to_string(::getpid()));
  fs::remove_all(folder_, ec);
  if (!fs::create_directory(folder_, ec) || ec) {
    const std::string why = ec ? ec.message() : "a leftover run folder is in the way";
    // No destructor runs for an object whose constructor throws, so the folders are removed here.
    clean_up();
    throw std::runtime_error(output_folder.string() + ": cannot be written (" + why + ")");
  }
}

staged_output::~staged_output() { clean_up(); }

void staged_output::add(fs::path written, fs::path target) {
  moves_.emplace_back(std::move(written), std::move(target));
}

void staged_output::commit() {
  try {
    for (; moved_ < moves_.size(); ++moved_)
      fs::rename(moves_[moved_].first, moves_[moved_].second);
    committed_ = true;
  } catch (...) {
    std::error_code ignored;
    for (std::size_t k = 0; k < moved_; ++k) fs::remove(moves_[k].second, ignored);
    throw;
  }
}

void staged_output::clean_up() {
  std::error_code ignored;
  // When the second of three moves fails, moved_ is 1, so entries 1 and 2 go.
  for (std::size_t k = moved_; k < moves_.size(); ++k) fs::remove(moves_[k].first, ignored);
  if (!folder_.empty()) fs::remove_all(folder_, ignored);
  // remove fails on a folder that still holds something, which then stays.
  if (created_output_ && !committed_) fs::remove(output_, ignored);
}
