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

// The median, the 90th percentile (the smallest width that at least nine tenths of the
// widths do not pass) and the largest.
struct width_summary {
  double median = 0, p90 = 0, max = 0;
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

// The steps one by one as CSV: the columns of tavorin's estimate table (step, phase,
// localised_row, data_row, time, the bounds, lost), with time the truth's time of data_row,
// then the true pose at data_row, whether each coordinate and the whole pose lie in the box
// (1 or 0) and the widths. Numbers are the shortest text that reads back as the same
// double; an empty coordinate leaves its bounds and width empty. From a table of estimates
// that says what each step did, its columns follow (step_diagnostics_header, and
// wall_time_s when it has them), as the estimate table writes them; the build
// (tavorin_version) comes last.
inline constexpr const char* step_table_header =
    "step,phase,localised_row,data_row,time,x_inf,x_sup,y_inf,y_sup,heading_inf,heading_sup,"
    "lost,true_x,true_y,true_heading,x_inside,y_inside,heading_inside,inside,x_width,y_width,"
    "heading_width";
inline constexpr const char* step_diagnostics_header =
    "paved,splits,budget,contractions,pieces,outliers,reset";
// Throws as evaluate does.
std::string step_table(const mission_log& log, const std::vector<true_pose>& truth,
                       int window_size);
