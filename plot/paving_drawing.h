// A paving drawn into a position pane as it goes, x across and y up: the pane is refreshed
// when the paving starts, each piece is outlined in blue as it leaves the queue, each kept
// piece is filled red, and the result is outlined in green. Empty boxes draw nothing.
#pragma once

#include "plot/repere.h"
#include "sets/paving.h"

class paving_drawing : public paving_view {
 public:
  explicit paving_drawing(Repere& frame) : frame_(frame) {}

  void started(const box& start) override;
  void piece_taken(const box& piece) override;
  void piece_kept(const box& piece) override;
  void result(const box& hull) override;

 private:
  Repere& frame_;
};
