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
// The listed text of a slot, for a folder made in place (mkdtemp fills in a template listed
// before the folder exists, so that no moment passes with the folder made and not listed;
// a handler that reads a name half filled in removes at most an empty folder of this run's
// own prefix, which no other run makes); null for -1.
char* listed_run_path(int slot);
// Takes a path off the list.
void unlist_run_path(int slot);

// Removes every listed file, then every listed folder that is empty, the latest listed
// first; safe in a signal handler.
void remove_listed_run_paths();
