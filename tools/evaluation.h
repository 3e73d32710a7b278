// How well a log follows the true trajectory. The line of sample k holds the estimate at
// sample k while the window is still filling (k < window_size - 1) and the prediction for
// sample k + 1 once it is full, so it is compared with the truth at that sample. The
// estimator is blind to whole turns: a heading counts as inside when it lies in the
// interval up to a multiple of 2 pi.
#pragma once

#include <string>
#include <vector>

#include "tools/log_reader.h"
#include "tools/truth_file.h"

// The truth sample that the step's box should hold.
int truth_sample(const logged_step& step, int window_size);
// Whether heading + 2 pi n lies in the interval for some whole n.
bool heading_inside(const logged_interval& h, double heading);

struct width_summary {
  double median = 0, max = 0;
};

struct evaluation {
  int steps = 0, static_steps = 0, dynamic_steps = 0;
  int contained = 0;  // steps whose box holds the true pose
  int x_contained = 0, y_contained = 0, heading_contained = 0;
  int empty_steps = 0;
  int first_miss = -1;  // the sample of the first step that misses the truth, or -1
  // Widths over the non-empty steps with a full window; the boxes before the window
  // fills are the initial box narrowed by the heading reading only.
  int measured_steps = 0;
  width_summary x, y, heading;
  bool lost = false;
};

// Throws std::runtime_error when a step asks for a sample that the truth does not have.
evaluation evaluate(const mission_log& log, const std::vector<true_pose>& truth, int window_size);
std::string evaluation_table(const std::string& title, const evaluation& e);
