#include "app/estimate_table.h"

#include "interval/shortest_text.h"

void estimate_table::step_done(int sample, int count, double time, const box& state) {
  write_pending(false);
  // The static phase lasts window_size samples; the observer holds the run's value
  // from the first step on. Until the window is full a step does not predict, so its
  // box is still that of the sample it localised, at the time before its step.
  const int window_size = obs_.settings.window_size;
  const bool predicted = sample >= window_size - 1;
  std::string row = std::to_string(steps_++) + ',' + (sample < window_size ? "static" : "dynamic") +
                    ',' + std::to_string(sample) + ',' +
                    std::to_string(predicted ? sample + 1 : sample) + ',' +
                    shortest_text(predicted ? time : time_before_);
  for (int k = 1; k <= 3; ++k) {
    const interval& c = state[k];
    row += ',' + (c.isempty ? std::string() : shortest_text(c.inf)) + ',' +
           (c.isempty ? std::string() : shortest_text(c.sup));
  }
  pending_ = row;
  time_before_ = time;
  status_relay::step_done(sample, count, time, state);
}

void estimate_table::write_pending(bool lost) {
  if (pending_.empty()) return;
  out_ << pending_ << ',' << (lost ? '1' : '0') << '\n';
  pending_.clear();
}
