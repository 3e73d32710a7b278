// One replay of a recorded mission: the nine plot frames, the observer and the vehicle
// record, and the driver GO that runs the mission on them and writes the log "info.txt".
#pragma once

#include <filesystem>
#include <string>

#include "mission/auv.h"
#include "observer/observer.h"
#include "plot/frames.h"

// Where the driver tells how the run goes: the window shows it in its status field,
// the command line in its progress line.
class mission_status {
 public:
  virtual ~mission_status() = default;
  // repaint: the text should reach the screen at once (the run blocks the event loop).
  virtual void show(const std::string& text, bool repaint) = 0;
  // After every step: the sample just localised, the number of samples, the mission
  // time and the state box after the step.
  virtual void step_done(int /*sample*/, int /*count*/, double /*time*/, const box& /*state*/) {}
  virtual char decimal_point() const { return '.'; }
};

struct mission_paths {
  std::filesystem::path input_folder = ".";   // observer.txt and data.txt
  std::filesystem::path output_folder = ".";  // info.txt
};

struct run_summary {
  int samples = 0;  // samples in data.txt
  int static_steps = 0;
  int dynamic_steps = 0;
  bool lost = false;  // the run ended with "No solution"
};

struct mission {
  frame_set frames;  // bound to panes by the caller before a run
  observer obs;
  auv vehicle;
};

// Runs the whole mission. Both files are read and checked before the log is touched,
// so bad input (input_error) leaves an earlier info.txt as it was; the log is written to
// a temporary file that replaces info.txt only once the run is complete.
run_summary GO(mission& m, const mission_paths& paths, mission_status& status);
