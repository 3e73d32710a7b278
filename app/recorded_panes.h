// The nine panes of a run without a window: recorded as the run draws (plot/recorded_canvas.h)
// and painted into raster panes once it is over, so that only what shows at the end is
// painted. A pane that the run wipes at every step is not even drawn in the middle of the
// run: after two steps in a row that each covered it whole, its frame is unbound, and it is
// bound again, to a fresh recording, for the last two steps. Its recording then holds the
// whole picture only if those steps covered it again; complete() tells whether every pane
// holds its whole picture, and when it does not (a run lost early, a pane no longer wiped),
// the run is to be replayed once more with every pane recorded throughout.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "app/raster_pane.h"
#include "plot/frames.h"
#include "plot/recorded_canvas.h"

class recorded_panes {
 public:
  // Binds frame i to pane i with the world ranges of ranges[i], as every run starts. With
  // skip_wiped false every pane stays bound and recorded throughout. wants_qt is called
  // whenever a pane records an ellipse that app/raster_canvas.h cannot paint.
  recorded_panes(bool skip_wiped, std::function<void()> wants_qt,
                 const frame_ranges& ranges = default_ranges());
  ~recorded_panes();
  recorded_panes(const recorded_panes&) = delete;
  recorded_panes& operator=(const recorded_panes&) = delete;

  // The frames bound to the panes, which the run draws into.
  frame_set& frames() { return frames_; }

  // After the step that localised sample, of count samples, with windows of window_size.
  void step_done(int sample, int count, int window_size);

  // Whether every pane holds its whole picture.
  bool complete() const;

  // Paints pane i onto target, a fresh white pane of its size.
  void paint(int i, raster_pane& target);

 private:
  void bind(int i);

  class watched_canvas;

  frame_set frames_;
  frame_ranges ranges_;
  bool skip_wiped_;
  std::function<void()> wants_qt_;
  std::array<std::unique_ptr<watched_canvas>, pane_count> panes_;
  // Per pane: full covers seen at the last step, steps in a row that covered it, and
  // whether it was left undrawn for a while.
  std::array<std::size_t, pane_count> covers_seen_{};
  std::array<int, pane_count> wiped_steps_{};
  std::array<bool, pane_count> skipped_{};
};
