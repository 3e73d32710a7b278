// What the window's panes show of a run beyond the run's own drawing: the latest paving on
// the paving pane while the run goes, the step chosen in the run bar (or by a click on a
// time pane) with its paving, its box on the trace pane, its window of readings on the beam
// diagram and a mark at its time on the time panes, and the paving and trace panes zoomed
// into (the wheel) and moved (a drag; a double-click shows the whole pane again). All of it
// is on screen only: the panes' pictures, and the bitmaps saved from them, are the run's.
#pragma once

#include <QString>
#include <array>
#include <memory>

#include "app/window/pane_widget.h"
#include "app/window/pane_zoom.h"
#include "app/window/run_bar.h"
#include "app/window/step_history.h"
#include "observer/observer_map.h"
#include "plot/frames.h"

class run_inspector {
 public:
  run_inspector(std::array<pane_widget*, pane_count> panes, run_bar& bar);

  // A run starts on this map and these ranges, with windows of window_size; its steps go
  // into history.
  void start(std::shared_ptr<step_history> history, observer_map map, const frame_ranges& ranges,
             int window_size);
  // At the screen's pace: follows the run's steps.
  void tick(bool running);
  // The step to show, or -1 for what the run shows.
  void choose(int step);
  int chosen() const { return chosen_; }
  // The text of a step for the run bar.
  QString step_text(const kept_step& s) const;

 private:
  // Shows on each pane what the state asks for: the chosen step, else while the run goes the
  // latest paving, else the pane's picture, zoomed into where it is.
  void refresh_paving();
  void refresh_trace();
  void refresh_chosen_only();
  void wire_zoom(int pane);
  void wire_time_pane(int pane);

  std::array<pane_widget*, pane_count> panes_;
  run_bar& bar_;
  std::shared_ptr<step_history> history_;
  observer_map map_;
  frame_ranges ranges_ = default_ranges();
  std::array<pane_zoom, pane_count> zoom_;
  int window_size_ = 0;
  int chosen_ = -1;
  int steps_seen_ = -1;
  int latest_paving_ = -1;  // while the run goes, the latest step that paved
  bool running_ = false;
};
