// One replay of a recorded mission: the nine plot frames, the observer and the vehicle
// record, and the driver GO that runs the mission on them and writes its log.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "mission/auv.h"
#include "observer/data_file.h"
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
  // A line of data.txt that was read leniently (observer/data_file.h): each is told once,
  // after the files are read and before the first step.
  virtual void warn(const input_warning& /*warning*/) {}
};

struct run_summary {
  int samples = 0;  // samples in data.txt
  int static_steps = 0;
  int dynamic_steps = 0;
  bool lost = false;  // the run ended with "No solution"
  // Lines of data.txt the reading repaired or that the model does not expect; the log is
  // the same as without them.
  std::vector<input_warning> warnings;
};

struct mission {
  frame_set frames;  // bound to panes by the caller before a run
  observer obs;
  auv vehicle;
  // Threads that share the contractions of each level of a paving; 0 takes the cores
  // available. The log and the drawing are the same for every count.
  int threads = 1;
  // When given, the run uses these settings in place of those of observer.txt (whose map
  // it still reads); the caller has checked them.
  std::optional<observer_settings> settings;
  // Every step with outward rounding, so that each box encloses what exact arithmetic would
  // give, and each bound logged rounded outward at the log's digits (interval/rounding.h).
  bool guaranteed = false;
};

// A step left a nan in the estimate, which it would then log at every step: the values
// of the two files, each a number, gave none there (an infinity less an infinity, say).
// Names data.txt and the line of the sample whose step it was.
class estimate_error : public input_error {
 public:
  using input_error::input_error;
};

// Runs the whole mission of input_folder (observer.txt and data.txt) and writes the log,
// the text of info.txt, to log, in the classic locale; the steps are drawn into the frames
// that are bound to panes. Both files are read and checked before anything is logged or
// drawn: bad input throws input_error naming the file and the line. A step that leaves a
// nan in the estimate throws estimate_error before its line is logged. m.guaranteed picks the
// rounding of the steps and of the log.
run_summary GO(mission& m, const std::filesystem::path& input_folder, std::ostream& log,
               mission_status& status);
