// What one run is asked to do, in one record: the mission and where its outputs go, the
// settings it overrides, how the estimator runs, and the outputs it writes. A run that is
// made again (to draw what the first one left undrawn) is given the same record whole, so
// that the two cannot differ in a field one of them forgot.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "mission/step_list.h"

struct run_record {
  std::filesystem::path input_folder = ".";   // observer.txt and data.txt
  std::filesystem::path output_folder = ".";  // info.txt and the pictures; made when missing

  // NAME=VALUE overrides of observer.txt's settings, applied in order
  // (mission/effective_observer.h). With any given, the run also writes the file it ran on
  // beside the log.
  std::vector<std::string> overrides;

  // Threads that share the contractions of each level of a paving; 0 takes the cores
  // available. The log and the pictures are the same for every count.
  int threads = 0;
  // Every step with outward rounding, so that each box encloses what exact arithmetic would
  // give, and each bound logged rounded outward at the log's digits (interval/rounding.h).
  bool guaranteed = false;
  // The window carries the drift bounds (observer::sound_window); unset, it does so with
  // guaranteed, whose promise names the drifts, and not without.
  std::optional<bool> sound_window;

  // The outputs beside info.txt.
  bool draw = true;              // false: no panes and no pictures, the log alone
  bool png = false;              // PNG copies of the nine bitmaps, same base names
  std::filesystem::path csv;     // the table of estimates; empty for none
  std::filesystem::path smooth;  // the same table with the smoothed boxes; empty for none

  // The command line that asked for the run, for its record (mission/run_json.h); empty
  // for a run of the window.
  std::vector<std::string> command;
  // What each step did, for the tables and the window: the readings each paving left out are
  // worked out when this is set or a table is asked for (one more contraction a step); the
  // tables get each step's wall time with step_times, which differs from run to run.
  bool outliers = false;
  bool step_times = false;
  // The kept pieces of the pavings of paving_steps (every step when empty) as a table;
  // empty for none.
  std::filesystem::path paving;
  std::vector<step_span> paving_steps;
  // The panes' world ranges fitted to the map and to the mission's duration, instead of the
  // fixed ones (plot/frames.h).
  bool fit = false;
};

// Whether the run's window carries the drift bounds.
inline bool carries_drift(const run_record& run) {
  return run.sound_window.value_or(run.guaranteed);
}
