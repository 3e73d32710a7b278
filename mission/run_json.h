// run.json: what made a run, written beside its info.txt. It names the build (version and
// commit), the command line, the working directory, the host and the time the run started,
// the SHA-256 of the mission's observer.txt and data.txt, the run record whole (the mission
// and output folders as absolute paths, the overrides, the threads asked for, the rounding,
// the window and the outputs), the settings the run ran on, the threads it used, and its
// counts. The record is enough to make the run again (read_run_json), and a replay of it on
// the same files gives the same log.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "mission/mission.h"
#include "mission/run_record.h"
#include "observer/observer_settings.h"

inline constexpr const char* run_json_name = "run.json";

// What a run knows of itself when it starts, beyond its record.
struct run_provenance {
  std::string started;  // UTC, as "2026-11-01T09:30:00Z"
  std::string host;
  std::filesystem::path working_directory;
  // Empty for a file that cannot be read, which the run then refuses by itself.
  std::string observer_sha256, data_sha256;
};

// Now, this host, the working directory and the hashes of run.input_folder's two files.
run_provenance provenance_of(const run_record& run);

// The text of run.json, with the settings the run ran on, the threads it used and its
// counts.
std::string run_json_text(const run_record& run, const run_provenance& provenance,
                          const observer_settings& settings, int threads_used,
                          const run_summary& summary);

// A run.json read back: the record it holds, its paths absolute, and the hashes of the two
// files the run read.
struct recorded_run {
  run_record run;
  std::string observer_sha256, data_sha256;
};

// Throws input_error naming the file and what it lacks: a file that cannot be read, that is
// not JSON, or whose record lacks a field or holds one of the wrong kind.
recorded_run read_run_json(const std::filesystem::path& file);

// The record to replay: the recorded one, on input_folder and into output_folder when they
// are not empty. With a new output folder, each table goes into it: to the same place
// relative to it when it lay in the recorded output folder, else under its own name.
// Throws std::runtime_error naming the file when observer.txt or data.txt of the mission
// folder differs from the one the run read, since the replay would not be the same.
run_record record_to_replay(const recorded_run& recorded, const std::filesystem::path& input_folder,
                            const std::filesystem::path& output_folder);

// The SHA-256 of a file's bytes in hexadecimal; empty when it cannot be read.
std::string sha256_of_file(const std::filesystem::path& file);
