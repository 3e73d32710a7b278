// Views that pass every report on to two others, so that a run can be drawn and recorded at
// once. The paving view of a localisation tee is asked of both at every paving, since a
// view may change the one it hands out from one step to the next.
#pragma once

#include "observer/localisation_view.h"
#include "sets/paving.h"

class paving_tee : public paving_view {
 public:
  paving_tee(paving_view& first, paving_view& second) : first_(&first), second_(&second) {}

  void started(const box& start) override {
    first_->started(start);
    second_->started(start);
  }
  void piece_taken(const box& piece) override {
    first_->piece_taken(piece);
    second_->piece_taken(piece);
  }
  void piece_kept(const box& piece) override {
    first_->piece_kept(piece);
    second_->piece_kept(piece);
  }
  void result(const box& hull) override {
    first_->result(hull);
    second_->result(hull);
  }

 private:
  paving_view* first_;
  paving_view* second_;
};

class localisation_tee : public localisation_view {
 public:
  localisation_tee(localisation_view& first, localisation_view& second)
      : first_(first), second_(second), pavings_(no_paving_view(), no_paving_view()) {}

  void sample(double elapsed_time, double range) override {
    first_.sample(elapsed_time, range);
    second_.sample(elapsed_time, range);
  }
  paving_view& paving() override {
    pavings_ = paving_tee(first_.paving(), second_.paving());
    return pavings_;
  }
  void estimate(const observer& obs, double heading_reading) override {
    first_.estimate(obs, heading_reading);
    second_.estimate(obs, heading_reading);
  }
  void trail(const observer& obs) override {
    first_.trail(obs);
    second_.trail(obs);
  }
  void window(const observer& obs) override {
    first_.window(obs);
    second_.window(obs);
  }
  void step_end(const observer& obs) override {
    first_.step_end(obs);
    second_.step_end(obs);
  }

 private:
  localisation_view& first_;
  localisation_view& second_;
  paving_tee pavings_;
};
