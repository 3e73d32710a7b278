// The files and folders a run has staged, listed where a signal handler can reach them: a
// stop signal that ends the process at once (a second one, app/stop_signals.h) removes
// them first, so that a run ended that way leaves its output folder as it was, with no run
// folder behind. The commit's moves are never cut short this way: a signal during them is
// held (files/commit_section.h).
#pragma once

#include <filesystem>

// Lists a file or folder to remove; returns its slot, or -1 when the list is full (it then
// goes with the next run, as the folder of a killed run does).
int list_run_path(const std::filesystem::path& path, bool folder);
// Takes a path off the list.
void unlist_run_path(int slot);

// Removes every listed file, then every listed folder that is empty, the latest listed
// first; safe in a signal handler.
void remove_listed_run_paths();
