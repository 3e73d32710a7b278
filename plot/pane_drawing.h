// A run drawn into the nine frames of the mission's panes as it goes: the measured ranges,
// the paving, the estimate with its direction rays, the trail of poses with their beams,
// the beam diagram, the trace of positions and the time series. Frames that are not bound
// to a pane are left out. It only reads what the observer reports.
#pragma once

#include "observer/localisation_view.h"
#include "observer/observer.h"
#include "plot/frames.h"
#include "plot/paving_drawing.h"

class pane_drawing : public localisation_view {
 public:
  explicit pane_drawing(frame_set& frames);

  // A black dot on the range pane.
  void sample(double elapsed_time, double range) override;
  // Into the position pane.
  paving_view& paving() override;
  // The trail pane cleared, then rays from the estimate's centre along its heading (purple)
  // and along its heading less the reading (fuchsia), and the same two from (1, 1) along
  // that difference and along the reading (green).
  void estimate(const observer& obs, double heading_reading) override;
  // The map on the trail pane, a grey box at the expected range on the range pane, then
  // every pose of the trail with its beam, the newest in red and the others in green.
  void trail(const observer& obs) override;
  // The diagram pane cleared, then in the vehicle's frame each window reading as a thick red
  // beam to its lower bound and a thin one to its upper bound, and the trail's expected
  // beams in green.
  void window(const observer& obs) override;
  // The map and a grey mark at the state's centre on the trace pane, the position pane
  // cleared to the map for the next paving, and the state's intervals on the x, y and
  // heading panes.
  void step_end(const observer& obs) override;

 private:
  Repere* frame(pane_index i) const;

  frame_set& frames_;
  paving_drawing paving_;
};
