// The record of the set-membership estimator: its settings and map, the initial box, the
// current state box (x, y, heading), the sliding window of the last window_size samples,
// the trail of estimated poses with their expected ranges, and the elapsed mission time.
// Copying an observer copies everything; it holds nothing that belongs to a display.
#pragma once

#include <deque>
#include <filesystem>
#include <vector>

#include "interval/interval.h"
#include "observer/localisation_view.h"
#include "observer/observer_map.h"
#include "observer/observer_settings.h"
#include "sets/box.h"

// What the latest localisation step did, for whoever keeps a record of the run.
struct step_outcome {
  // The state at the sample's time, before any prediction to the next sample: the paving's
  // hull, the initial box after a restart, or the narrowed state while the window fills.
  box localised = box(3);
  bool paved = false;  // the window was full, and the state was paved
  bool reset = false;  // the paving kept nothing, and the state restarted from the initial box
  // The paving's budget of splits and what it did; 0 when the step did not pave.
  int budget = 0;
  paving_counts paving;
  // With observer::find_outliers, the window's readings that the relaxed intersection left
  // out, by their place in the window (0 the oldest): those whose narrowed box misses the
  // contraction of the paving's hull. None after a restart, or when the step did not pave.
  std::vector<int> outliers;
};

class observer {
 public:
  observer_settings settings;
  observer_map map;
  double elapsed_time = 0;

  box initial_box = box(3);

  // The window, oldest sample first; all five always have the same length.
  // Contiguous, since every contraction reads them over and over; they slide once a step.
  std::vector<double> window_dt, window_turn_rate, window_speed, window_beam;
  std::vector<interval> window_range;

  // Midpoints of the estimate after each successful localisation, oldest first, with the
  // beam of that sample and the range expected along it; at most window_size + 1 entries.
  std::deque<double> trail_x, trail_y, trail_heading, trail_beam, trail_range;

  box state = box(3);
  step_outcome last_step;

  // Threads that share the contractions of each level of a paving; the estimate is the
  // same for every count. contract() may be called from several threads at once.
  int threads = 1;

  // Outward rounding in every step (interval/rounding.h): each box is then an enclosure of
  // what exact arithmetic would give. Off, the steps round to nearest, as they always have.
  bool guaranteed = false;

  // The window carries the drift bounds: every step of the state contraction over the
  // window adds them, back and forth, and a state that is not predicted to the next sample
  // (the window not yet full) gets them at the next one. The truth then stays in every box
  // whenever the readings and the drift respect their bounds. Off, the window follows the
  // motion model alone, as it always has, and only the prediction adds the drift.
  bool sound_window = false;

  // Every paving step then works out its outliers (step_outcome::outliers), at the cost of
  // one more contraction over the window; the estimate is the same either way.
  bool find_outliers = false;

  // No settings, no map; state and initial box of dimension 3, empty.
  observer() = default;
  // The initial box is built from the settings; the state stays empty until reset().
  observer(const observer_settings& settings, observer_map map);
  // Loads observer.txt; throws input_error naming the file and line at fault.
  explicit observer(const std::filesystem::path& file);

  // The initial box from x_min .. heading_max, bounds in either order.
  void build_initial_box();

  // Empties the trail and restarts the state from the initial box; keeps the window.
  void reset();

  // The vehicle held still: turn rate and speed 0, the static bisection budget. The view
  // hears what each step does, for whoever shows the run.
  void static_step(double range, double beam, double heading, double dt,
                   localisation_view& view = no_localisation_view());
  void dynamic_step(double turn_rate, double speed, double range, double beam, double heading,
                    double dt, localisation_view& view = no_localisation_view());
  void localise(double turn_rate, double speed, double range, double beam, double heading,
                double dt, int budget, localisation_view& view = no_localisation_view());

  // Narrows a pose box at the time of the newest window sample to the poses that agree
  // with at least window_size - outlier_count of the window's range readings. Needs a
  // full window.
  void contract(box& X) const;

  // Appends a pose of the estimate to the trail, with its beam and the range expected along
  // it; the oldest entry goes first once the trail holds more than window_size.
  void record_trail(double x, double y, double heading, double beam);
};
