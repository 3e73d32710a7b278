// The intent record of a commit, which makes the moves of a run's files into their folder
// all or none even when the process is killed half-way: the record names every file that
// moves, and is written and synced in the run's folder before the first rename and removed
// after the last. Whoever next takes the folder's lock finds the run folder of a process
// that is gone and completes the moves it records, or puts the earlier files back when the
// record says the commit was being rolled back or a move cannot be made.
//
// A run folder holds new/ (the run's files, each to take a name in the folder it lies in)
// and, while a commit lasts, earlier/ (the files those names held) and the record: named
// `commit` while the files move in, renamed `rollback` once a move failed. Every step can
// be taken again after a kill: a file still in new/ has yet to move, one in earlier/ has
// yet to go back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A file of the commit: its name in the folder, and whether that name held a file when
// the record was written.
struct commit_entry {
  std::string name;
  bool had_earlier = false;
};

// The entries, with had_earlier as the folder shows it now.
std::vector<commit_entry> commit_entries(const std::filesystem::path& folder,
                                         const std::vector<std::string>& names);

// Writes the record into run_folder, its bytes synced to the disk before it takes its name
// and the first file moves. The renames and the record's removal are not synced: a process
// killed outright leaves them to the kernel all the same (which writes a folder's changes
// to its journal in order), and a record that a power cut brings back only makes the next
// writer take again the moves already made, which find nothing left to move.
void write_commit_record(const std::filesystem::path& run_folder,
                         const std::vector<commit_entry>& entries);

// Moves every entry's file from run_folder/new/ into folder, the earlier file first into
// run_folder/earlier/. Throws std::runtime_error naming the file that could not be moved
// in; the moves are then to be rolled back.
void move_in(const std::filesystem::path& run_folder, const std::filesystem::path& folder,
             const std::vector<commit_entry>& entries);

// Marks the record as rolled back and puts every earlier file back, in reverse order; a
// name that was free is freed again.
void roll_back(const std::filesystem::path& run_folder, const std::filesystem::path& folder,
               const std::vector<commit_entry>& entries);

// Removes the record once every file is in: the commit is done.
void remove_commit_record(const std::filesystem::path& run_folder);

// Completes or rolls back the commit that the record of run_folder (in folder) describes.
// Returns false, leaving the run folder alone, when its record cannot be read, since the
// earlier files it may hold are then not to be removed; true when there was no record or
// the commit was completed or rolled back.
bool recover_commit(const std::filesystem::path& run_folder, const std::filesystem::path& folder);

// For tests only: a function called at each step of every commit and recovery (0 before
// the record is written, then after the record and after each rename, the last once the
// record is gone), so that a test can kill the process at each step in turn. Null, the
// default, calls nothing.
using commit_step_hook = void (*)(int step);
void set_commit_step_hook_for_tests(commit_step_hook hook);
