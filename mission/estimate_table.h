// The tables of a run's estimates (tavorin --csv, and --smooth for the smoothed boxes): a
// header line, then one row per logged estimate, in the log's order, comma separated, "."
// as the decimal point whatever the locale.
//
// Columns: step counts the estimates from 0; localised_row is the sample of data.txt that
// the step localised (what the log's "i=" shows), both counted from 0 over the sample
// lines; data_row is the sample whose pose the box bounds: localised_row while the window
// fills, localised_row + 1 from the step that fills it on, since the box is then predicted
// to the next sample; time is the mission time of data_row (the time steps summed from
// sample 0). lost is 1 on the row after which the run wrote "No solution", else 0. Numbers
// are the shortest text that reads back as the same double; an empty coordinate has empty
// fields.
//
// Then what the step did: paved is 1 when the window was full and the step paved; splits,
// budget, contractions and pieces are the paving's splits, its budget of splits, the calls
// of the contraction and the pieces kept (all 0 when it did not pave); outliers the data
// rows of the window readings it left out, separated by ";" (empty for none); reset is 1 when
// the paving kept nothing and the state restarted from the initial box. With step times,
// wall_time_s follows: the step's wall time in seconds. tavorin_version, the last, names the
// build on every row ("0.1.0+48e77b0c1a2b", files/build_version.h), so that the table stays
// plain CSV that readers by column name take as before.
#pragma once

#include <chrono>
#include <ostream>
#include <vector>

#include "mission/mission.h"
#include "observer/smoothing.h"

inline constexpr const char* estimate_table_header =
    "step,phase,localised_row,data_row,time,x_inf,x_sup,y_inf,y_sup,heading_inf,heading_sup,"
    "lost,paved,splits,budget,contractions,pieces,outliers,reset";
inline constexpr const char* step_time_column = "wall_time_s";
inline constexpr const char* version_column = "tavorin_version";

struct estimate_row {
  int step = 0;
  bool dynamic = false;
  int localised_row = 0;
  int data_row = 0;
  double time = 0;
  box state = box(3);
  bool lost = false;
  bool paved = false;
  int budget = 0;
  paving_counts paving;
  std::vector<int> outlier_rows;  // data rows, oldest first
  bool reset = false;
  double wall_time = 0;  // seconds
};

// The text of a step's outliers in the tables: the data rows separated by ";".
std::string outlier_rows_text(const std::vector<int>& rows);

// Keeps the row of every step, and what smoothing takes of the step, then passes the step
// on.
class estimate_recorder : public status_relay {
 public:
  // obs is the observer of the run, which holds the window's size from the first step on.
  // With step_times each row gets its step's wall time: from the driver's status text
  // before the step, shown once a step, to the step's end.
  estimate_recorder(mission_status& next, const observer& obs, bool step_times = false)
      : status_relay(next), obs_(obs), step_times_(step_times) {}

  void show(const std::string& text, bool repaint) override;
  void step_done(int sample, int count, double time, const box& state) override;
  // The run is over; lost: it ended with "No solution".
  void finish(bool lost);

  const std::vector<estimate_row>& rows() const { return rows_; }
  const std::vector<localised_step>& steps() const { return steps_; }

 private:
  const observer& obs_;
  bool step_times_;
  std::chrono::steady_clock::time_point step_start_;
  std::vector<estimate_row> rows_;
  std::vector<localised_step> steps_;
  double time_before_ = 0;
};

// The header, then a line for each row; with step_times, the wall times too.
void write_estimate_table(std::ostream& out, const std::vector<estimate_row>& rows,
                          bool step_times = false);

// The rows with each box narrowed by the later steps (observer/smoothing.h): a row holds
// the smoothed box of the step that localised its data_row, where there is one that
// segment's smoothing reached, else its own box. steps go with rows one for one.
std::vector<estimate_row> smoothed_rows(const std::vector<estimate_row>& rows,
                                        const std::vector<localised_step>& steps,
                                        const observer_settings& s, const observer_map& map,
                                        bool guaranteed);
