// What a localisation step reports as it goes, for whoever shows the run: the measured
// range of each sample, the pieces of the paving, and, once the window is full, the
// estimate, the trail, the window and the end of the step. Every report does nothing by
// default. The observer handed to a report is the one stepping, read only, as it stands.
#pragma once

#include "sets/paving.h"

class observer;

class localisation_view {
 public:
  virtual ~localisation_view() = default;

  // A sample arrived: its measured range, at the mission time before its step.
  virtual void sample(double /*elapsed_time*/, double /*range*/) {}
  // The paving of a full window reports its pieces here.
  virtual paving_view& paving() { return no_paving_view(); }
  // The paving kept something: obs.state is its hull, not yet predicted;
  // heading_reading is the sample's heading reading less the offset.
  virtual void estimate(const observer& /*obs*/, double /*heading_reading*/) {}
  // The trail has its newest entry, the estimate's centre and the range expected from it.
  virtual void trail(const observer& /*obs*/) {}
  // The window's measured ranges beside the trail's expected ones.
  virtual void window(const observer& /*obs*/) {}
  // Every step with a full window ends here, after the estimate or the restart from the
  // initial box, before the state is predicted to the next sample.
  virtual void step_end(const observer& /*obs*/) {}
};

// A view that ignores every report; it holds nothing, so every run may share it.
inline localisation_view& no_localisation_view() {
  static localisation_view none;
  return none;
}
