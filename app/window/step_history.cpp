/*
 * Keeps what the steps of a run did, so that they can be read from another thread while the run
 * goes. sample() empties pending_ and pending_pieces_, step_end() fills in the outcome, and
 * step_done() adds the step to steps_ and pieces_ under lock_. The reading methods take the same
 * lock and return copies. At most max_pieces_ pieces are held and the oldest go first, so an old
 * step keeps its numbers but can lose its paving.
 */
#include "app/window/step_history.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "observer/observer.h"

step_history::step_history(std::size_t max_pieces) : max_pieces_(max_pieces) {}

// Boxes count coordinates from 1, the arrays here from 0. A box of fewer than three coordinates is
// stored as empty in all three.
step_history::bounds step_history::bounds_of(const box& b) {
  bounds out;
  for (int k = 0; k < 3 && k < b.dim(); ++k) {
    out.empty[k] = b[k + 1].isempty;
    out.b[2 * k] = b[k + 1].inf;
    out.b[2 * k + 1] = b[k + 1].sup;
  }
  if (b.dim() < 3) out.empty = {true, true, true};
  return out;
}

box step_history::box_of(const bounds& b) {
  box out(3);
  for (int k = 0; k < 3; ++k)
    if (!b.empty[k]) out[k + 1] = interval(b.b[2 * k], b.b[2 * k + 1]);
  return out;
}

void step_history::piece_listener::piece_taken(const box& piece) {
  // The pane outlines a piece only when no coordinate of it is empty.
  if (!piece.is_empty())
    pieces_.push_back({piece[1].inf, piece[1].sup, piece[2].inf, piece[2].sup, false});
}

void step_history::piece_listener::piece_kept(const box& piece) {
  pieces_.push_back({piece[1].inf, piece[1].sup, piece[2].inf, piece[2].sup, true});
}

void step_history::sample(double, double) {
  pending_ = record{};
  pending_pieces_.clear();
}

void step_history::step_end(const observer& obs) {
  const step_outcome& outcome = obs.last_step;
  pending_.paved = outcome.paved;
  pending_.reset = outcome.reset;
  pending_.budget = outcome.budget;
  pending_.paving = outcome.paving;
  pending_.localised = bounds_of(outcome.localised);
  const int window_size = static_cast<int>(obs.window_range.size());
  pending_.outlier_rows.clear();
  // The window ends with this step's sample, which is the step's number.
  const int step = size();
  // In a window of 10 at step 24, place 2 is row 24 - 10 + 1 + 2 = 17. size() is this step's
  // number only until step_done adds the step.
  for (const int place : outcome.outliers)
    pending_.outlier_rows.push_back(step - window_size + 1 + place);
  const interval& r = obs.window_range.back();
  pending_.reading = {r.inf, r.sup, obs.window_beam.back()};
  if (!readings_known_) {
    // The first full window holds the readings of the steps that only filled it.
    const std::lock_guard<std::mutex> held(lock_);
    // With a window of 5 first full at step 4, j runs from 0 to 3 and fills steps 0 to 3; the last
    // place is this step's own, already in pending_. size() was called before the lock was taken,
    // as it locks the same mutex.
    for (int j = 0; j + 1 < window_size; ++j) {
      const int earlier = step - window_size + 1 + j;
      if (earlier >= 0 && earlier < static_cast<int>(steps_.size()))
        steps_[earlier].reading = {obs.window_range[j].inf, obs.window_range[j].sup,
                                   obs.window_beam[j]};
    }
    readings_known_ = true;
  }
}

void step_history::step_done(int sample, double time, const box& state) {
  pending_.sample = sample;
  pending_.time = time;
  pending_.state = bounds_of(state);
  const std::lock_guard<std::mutex> held(lock_);
  // Counts pieces over the whole run, dropped ones included, so the number stays valid when the
  // front is dropped. It has to be taken before the insert.
  pending_.first_piece = dropped_pieces_ + pieces_.size();
  pending_.piece_count = pending_pieces_.size();
  pieces_.insert(pieces_.end(), pending_pieces_.begin(), pending_pieces_.end());
  // With room for 100, two steps of 60 and 70 pieces start at 0 and 60; 30 are dropped here.
  while (pieces_.size() > max_pieces_) {
    pieces_.pop_front();
    ++dropped_pieces_;
  }
  resets_ += pending_.reset;
  steps_.push_back(std::move(pending_));
  pending_ = record{};
  pending_pieces_.clear();
}

int step_history::size() const {
  const std::lock_guard<std::mutex> held(lock_);
  return static_cast<int>(steps_.size());
}

int step_history::resets() const {
  const std::lock_guard<std::mutex> held(lock_);
  return resets_;
}

kept_step step_history::step(int k) const {
  const std::lock_guard<std::mutex> held(lock_);
  // at() throws std::out_of_range for a step that is not there; a negative k becomes a huge index
  // and throws too.
  const record& r = steps_.at(static_cast<std::size_t>(k));
  kept_step s;
  s.sample = r.sample;
  s.time = r.time;
  s.state = box_of(r.state);
  s.localised = box_of(r.localised);
  s.paved = r.paved;
  s.reset = r.reset;
  s.budget = r.budget;
  s.paving = r.paving;
  s.outlier_rows = r.outlier_rows;
  s.reading = r.reading;
  // A step that lost its first piece counts as having none, even if later ones remain. With 30
  // dropped, a step starting at 0 has lost its paving, while one starting at 60 is found at offset
  // 60 - 30 = 30.
  s.has_pieces = r.paved && r.first_piece >= dropped_pieces_;
  if (s.has_pieces) {
    const auto first =
        pieces_.begin() + static_cast<std::ptrdiff_t>(r.first_piece - dropped_pieces_);
    s.pieces.assign(first, first + static_cast<std::ptrdiff_t>(r.piece_count));
  }
  return s;
}

std::vector<kept_reading> step_history::window_of(int k, int window_size) const {
  const std::lock_guard<std::mutex> held(lock_);
  std::vector<kept_reading> window;
  if (k < 0 || k >= static_cast<int>(steps_.size()) || !steps_[k].paved) return window;
  // Oldest first: k = 7 with a window of 5 gives the readings of steps 3 to 7.
  for (int j = std::max(0, k - window_size + 1); j <= k; ++j) window.push_back(steps_[j].reading);
  return window;
}

std::vector<std::array<double, 2>> step_history::centres_up_to(int k) const {
  const std::lock_guard<std::mutex> held(lock_);
  std::vector<std::array<double, 2>> centres;
  const int last = std::min(k, static_cast<int>(steps_.size()) - 1);
  for (int j = 0; j <= last; ++j) {
    const record& r = steps_[j];
    if (!r.paved) continue;
    const box b = box_of(r.localised);
    centres.push_back({Center(b[1]), Center(b[2])});
  }
  return centres;
}

int step_history::step_at_time(double t) const {
  const std::lock_guard<std::mutex> held(lock_);
  int best = -1;
  double distance = INFINITY;
  for (int j = 0; j < static_cast<int>(steps_.size()); ++j) {
    const double d = std::fabs(steps_[j].time - t);
    // The strict comparison keeps the earlier of two equally near steps. Times 0, 0.1 and 0.2 with
    // t = 0.14 lie 0.14, 0.04 and 0.06 away, so step 1 is returned; without steps the result stays
    // -1.
    if (d < distance) best = j, distance = d;
  }
  return best;
}
