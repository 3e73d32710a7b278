// The mission loop a step at a time, for a caller that steps through a mission itself (the
// Python package's estimator); GO runs the same loop to its end. The inputs are read and
// checked whole before the first step.
#pragma once

#include <filesystem>
#include <ostream>

#include "mission/auv.h"
#include "mission/mission.h"
#include "observer/observer_file.h"

// The files of a mission, read and checked: the settings (with the run's overrides) and
// the map, and the samples.
struct mission_input {
  observer_file observer;
  auv vehicle;
  // Where the samples came from, as messages name it.
  std::filesystem::path data_path;
};

// Reads run.input_folder's observer.txt, applies run.overrides, and reads its data.txt.
// Throws as GO does (mission/mission.h) when they cannot be read, do not apply or hold
// fewer samples than the static phase needs.
mission_input load_mission(const run_record& run);

// Throws input_error naming input.data_path when the samples cannot fill the static phase,
// whose every step needs the time of the sample after it.
void check_sample_count(const mission_input& input);

class mission_driver {
 public:
  // Sets m.obs and m.vehicle up from input, with m.run's threads and rounding, writes the
  // log's first lines to log and tells status of the reading's warnings. input must have
  // passed check_sample_count.
  mission_driver(mission& m, mission_input input, std::ostream& log, mission_status& status,
                 localisation_view& view);

  // Localises the next sample, logs its estimate and reports it; false, doing nothing, once
  // the mission is over: every sample it localises done, or the estimate lost. Throws
  // estimate_error as GO does.
  bool step();
  bool finished() const;
  const run_summary& summary() const { return summary_; }
  // The mission time after the latest step, the time steps summed from sample 0.
  double time() const { return time_; }

 private:
  mission& m_;
  std::filesystem::path data_path_;
  std::ostream& log_;
  mission_status& status_;
  localisation_view& view_;
  run_summary summary_;
  double time_ = 0;
  double speed_ = 0;
  int next_ = 0;  // the sample the next step localises
};
