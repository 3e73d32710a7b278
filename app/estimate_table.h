// The table of estimates (tavorin --csv): a header line, then one row per logged estimate,
// in the log's order, comma separated, "." as the decimal point whatever the locale.
//
// Columns: step counts the estimates from 0; localised_row is the sample of data.txt that
// the step localised (what the log's "i=" shows), both counted from 0 over the sample
// lines; data_row is the sample whose pose the box bounds: localised_row while the window
// fills, localised_row + 1 from the step that fills it on, since the box is then predicted
// to the next sample; time is the mission time of data_row (the time steps summed from
// sample 0). lost is 1 on the row after which the run wrote "No solution", else 0. Numbers
// are the shortest text that reads back as the same double; an empty coordinate has empty
// fields.
#pragma once

#include <ostream>
#include <string>

#include "mission/mission.h"

inline constexpr const char* estimate_table_header =
    "step,phase,localised_row,data_row,time,x_inf,x_sup,y_inf,y_sup,heading_inf,heading_sup,"
    "lost";

// Writes one row of the table per step, then passes the step on. A row waits for the next
// step, or for finish, to know whether the run was lost after it. The header is written
// by whoever opens the table.
class estimate_table : public status_relay {
 public:
  // obs is the observer of the run, whose settings hold the window's size from the first
  // step on.
  estimate_table(mission_status& next, std::ostream& out, const observer& obs)
      : status_relay(next), out_(out), obs_(obs) {}

  void step_done(int sample, int count, double time, const box& state) override;

  // The last row, with whether the run ended with "No solution".
  void finish(bool lost) { write_pending(lost); }

 private:
  void write_pending(bool lost);

  std::ostream& out_;
  const observer& obs_;
  std::string pending_;
  int steps_ = 0;
  double time_before_ = 0;
};
