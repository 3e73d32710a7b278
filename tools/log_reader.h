// Reading the log info.txt back: one step per estimate line, with the sample it belongs
// to. Static lines carry no index and stand for samples 0, 1, ... in order; dynamic lines
// carry "i=<k>". Each coordinate is "EmptyInterval", a lone number (both bounds equal)
// or "[lo, hi] ". A final "No solution" marks a lost run.
#pragma once

#include <array>
#include <filesystem>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

struct logged_interval {
  double lo = 0, hi = 0;
  bool empty = true;
  double width() const { return empty ? -1 : hi - lo; }
};

// What a step did, from a table of estimates that has the columns (mission/estimate_table.h).
struct step_diagnostics {
  bool paved = false;
  int splits = 0, budget = 0, contractions = 0, pieces = 0;
  std::vector<int> outliers;  // data rows
  bool reset = false;
  double wall_time = 0;  // seconds, from a table with wall_time_s
};

struct logged_step {
  int sample = 0;
  bool dynamic = false;
  logged_interval x, y, heading;
  step_diagnostics did;  // from a table that has its columns
  // From a table that has them: the step's number, the sample its box bounds and that
  // sample's mission time (mission/estimate_table.h).
  int step = 0;
  int data_row = 0;
  double time = 0;
  bool empty() const { return x.empty || y.empty || heading.empty; }
};

struct mission_log {
  std::vector<logged_step> steps;
  bool lost = false;
  bool diagnosed = false;  // every step's diagnostics were read
  bool timed = false;      // and its wall time
  bool placed = false;     // every step's number, data row and time were read
};

// A line that is none of the log's forms; names the line, counted from 1.
class log_error : public std::runtime_error {
 public:
  log_error(int line, const std::string& what);
  int line() const { return line_; }
  // What was expected, without the line.
  const std::string& reason() const { return reason_; }

 private:
  int line_;
  std::string reason_;
};

mission_log parse_log(std::istream& in);
// Throws std::runtime_error when the file cannot be read, log_error for bad content.
mission_log read_log(const std::filesystem::path& file);

// The same steps from a table of estimates (tavorin --csv or --smooth), read by the names
// of its header's columns: phase, localised_row, the six bounds (both empty for an empty
// coordinate) and lost, which marks a lost run on its last row; when the table has them, the
// columns of what each step did (paved, splits, budget, contractions, pieces, outliers,
// reset, and wall_time_s), and step, data_row and time. Other columns are left out.
mission_log parse_estimate_table(std::istream& in);
// A log or a table of estimates, told apart by the first line: a table's header begins with
// "step,phase,". Throws as read_log does, naming the file.
mission_log read_estimates(const std::filesystem::path& file);

// The table of tavorin --paving (mission/paving_table.h) read back: each step that has
// rows, in the order of its first row, with its kept pieces in the order they were kept,
// each as x_inf, x_sup, y_inf, y_sup, heading_inf, heading_sup. The columns are read by
// the names of the header's; a row's piece must count the step's pieces from 0.
struct paved_step {
  int step = 0;
  std::vector<std::array<double, 6>> pieces;
};
std::vector<paved_step> parse_paving_table(std::istream& in);
// Throws as read_log does, naming the file.
std::vector<paved_step> read_paving_table(const std::filesystem::path& file);
