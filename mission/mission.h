// One replay of a recorded mission: the run record, the observer and the vehicle record, and
// the driver GO that runs the mission on them, writes its log and reports each step to a
// view, which whoever shows the run draws from.
#pragma once

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "interval/shortest_text.h"
#include "mission/auv.h"
#include "mission/run_record.h"
#include "observer/data_file.h"
#include "observer/localisation_view.h"
#include "observer/observer.h"

// The dynamic phase stops this many samples before the end of data.txt: the samples after
// it only give the time steps of those before them.
inline constexpr int samples_left_at_end = 10;
// The run is lost, and stops with "No solution", once the widest side of the estimate is
// wider than this.
inline constexpr double lost_width = 5;
// What is wider than lost_width, in a summary's words.
inline std::string wider_than_lost_text() {
  return "the estimate grew wider than " + shortest_text(lost_width);
}

// The samples a run of count samples localises, with windows of window_size: every one but
// the last samples_left_at_end, and at least the static window.
inline int localised_samples(int count, int window_size) {
  return std::max(count - samples_left_at_end, window_size);
}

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

// A status that shows nothing.
class silent_status : public mission_status {
 public:
  void show(const std::string&, bool) override {}
};

// A status that passes every report on to the next one: the base of those that add
// something to some reports.
class status_relay : public mission_status {
 public:
  explicit status_relay(mission_status& next) : next_(next) {}

  void show(const std::string& text, bool repaint) override { next_.show(text, repaint); }
  void step_done(int sample, int count, double time, const box& state) override {
    next_.step_done(sample, count, time, state);
  }
  char decimal_point() const override { return next_.decimal_point(); }
  void warn(const input_warning& w) override { next_.warn(w); }

 private:
  mission_status& next_;
};

struct run_summary {
  int samples = 0;  // samples in data.txt
  int static_steps = 0;
  int dynamic_steps = 0;
  bool lost = false;  // the run ended with "No solution"
  // Steps whose paving kept nothing, so that the state restarted from the initial box: the
  // readings, the model and the bounds allow no pose there. lost_on_reset: the last step
  // was one, and the initial box is what grew too wide.
  int resets = 0;
  bool lost_on_reset = false;
  // Lines of data.txt the reading repaired or that the model does not expect; the log is
  // the same as without them.
  std::vector<input_warning> warnings;
};

// The counts of a run as summaries give them: "25 samples, 3 static and 12 dynamic steps",
// and ", 2 resets" when there were any.
std::string counts_text(const run_summary& s);
// Why a lost run was lost: "the estimate grew wider than 5", or that no pose was found and
// the initial box the state restarted from is wider than that.
std::string lost_text(const run_summary& s);

struct mission {
  run_record run;
  // As the run left them.
  observer obs;
  auv vehicle;
};

// A step left a nan in the estimate, which it would then log at every step: the values
// of the two files, each a number, gave none there (an infinity less an infinity, say).
// Names data.txt and the line of the sample whose step it was.
class estimate_error : public input_error {
 public:
  using input_error::input_error;
};

// Runs the whole mission of m.run.input_folder (observer.txt with m.run's overrides, and
// data.txt) and writes the log, the text of info.txt, to log, in the classic locale; each
// step is reported to view. Both files are read and checked before anything is logged or
// reported: bad input throws input_error naming the file and the line, an override that
// does not apply std::runtime_error (mission/effective_observer.h). A step that leaves a nan
// in the estimate throws estimate_error before its line is logged. m.run.guaranteed picks
// the rounding of the steps and of the log, m.run.threads the threads of the pavings.
run_summary GO(mission& m, std::ostream& log, mission_status& status,
               localisation_view& view = no_localisation_view());
