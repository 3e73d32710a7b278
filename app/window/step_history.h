// What the window keeps of each step of a run, to show any step again while the run is
// paused or once it is over: the step's sample and time, its logged and localised boxes,
// its reading, what its paving did and the pieces it drew on the paving pane. It hears the
// run as a localisation view and as the steps the run's status tells, on the run's thread,
// and hands copies out to the window's thread.
//
// Memory stays small on long missions: a step keeps its boxes as bounds alone and its
// pieces as their x and y, and the pieces of all steps together are capped; past the cap
// the oldest steps' pieces give way (their boxes, readings and counts stay).
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "observer/localisation_view.h"
#include "sets/paving.h"

// A piece of a paving as the paving pane draws it: its x and y, outlined as it left the
// queue, or filled as kept.
struct drawn_piece {
  double x_lo, x_hi, y_lo, y_hi;
  bool kept;
};

// A range reading of the window: the range with its error, and the beam.
struct kept_reading {
  double range_lo = 0, range_hi = 0, beam = 0;
};

// A step as the window shows it again.
struct kept_step {
  int sample = 0;
  double time = 0;     // the mission time after the step, where the panes drew it
  box state = box(3);  // the box logged, predicted to the next sample once the window is full
  box localised =
      box(3);  // at the sample's time: the paving's hull, or the initial box after a reset
  bool paved = false;
  bool reset = false;
  int budget = 0;
  paving_counts paving;
  std::vector<int> outlier_rows;  // data rows
  kept_reading reading;
  // Whether the pieces were kept: false for a step that did not pave, or whose pieces gave
  // way to later ones.
  bool has_pieces = false;
  std::vector<drawn_piece> pieces;  // in the order they were drawn
};

class step_history : public localisation_view {
 public:
  // At most max_pieces pieces of all steps together.
  explicit step_history(std::size_t max_pieces = default_max_pieces);

  // The run's side.
  void sample(double elapsed_time, double range) override;
  paving_view& paving() override { return pieces_heard_; }
  void step_end(const observer& obs) override;
  // After every step, with what the run's status is told.
  void step_done(int sample, double time, const box& state);

  // The window's side.
  int size() const;
  // Throws std::out_of_range beyond size().
  kept_step step(int k) const;
  // The window of readings of step k, oldest first: those of the window_size steps up to k
  // (fewer at the start).
  std::vector<kept_reading> window_of(int k, int window_size) const;
  // The centres of the localised boxes of the paved steps up to k, where the trace pane
  // marked them.
  std::vector<std::array<double, 2>> centres_up_to(int k) const;
  // The step whose time lies closest to t; -1 when there is none yet.
  int step_at_time(double t) const;
  int resets() const;

  static constexpr std::size_t default_max_pieces = std::size_t{1} << 20;

 private:
  struct bounds {
    std::array<double, 6> b{};
    std::array<bool, 3> empty{};
  };
  static bounds bounds_of(const box& b);
  static box box_of(const bounds& b);

  struct record {
    int sample = 0;
    double time = 0;
    bounds state, localised;
    bool paved = false, reset = false;
    int budget = 0;
    paving_counts paving;
    std::vector<int> outlier_rows;
    kept_reading reading;
    std::size_t first_piece = 0, piece_count = 0;  // first_piece counts from the run's first
  };

  class piece_listener : public paving_view {
   public:
    explicit piece_listener(std::vector<drawn_piece>& pieces) : pieces_(pieces) {}
    void piece_taken(const box& piece) override;
    void piece_kept(const box& piece) override;

   private:
    std::vector<drawn_piece>& pieces_;
  };

  // The step going, touched by the run's thread alone.
  record pending_;
  std::vector<drawn_piece> pending_pieces_;
  piece_listener pieces_heard_{pending_pieces_};
  bool readings_known_ = false;

  mutable std::mutex lock_;
  std::size_t max_pieces_;
  std::vector<record> steps_;
  std::deque<drawn_piece> pieces_;
  std::size_t dropped_pieces_ = 0;      // pieces given way, from the run's first
  std::vector<kept_reading> readings_;  // one per step, by sample
  int resets_ = 0;
};
