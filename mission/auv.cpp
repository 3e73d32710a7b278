/*
 * Turns a mission data file into parallel vectors, one entry per sample, and hands the samples out
 * through a cursor. The constructor works line by line: it scans up to eight numbers, refuses a
 * short first sample or a nan, notes doubtful rows as warnings, then appends the row to every
 * column. next_sample reads those columns at one shared index, so they must stay equally long and
 * count must match them.
 */
#include "mission/auv.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "interval/shortest_text.h"
#include "observer/data_file.h"

namespace {
const char* const column_names[] = {"time",    "depth",     "beam",       "range",
                                    "heading", "turn_rate", "propulsion", "extra"};

// What the lenient reading repairs, and what the model does not expect: a sample line
// that is short of numbers or holds a word (the columns from there on keep the previous
// line's values), an infinite value, a time that stands still or goes backwards. n values
// were read, the scan stopping at stop; previous_time is that of the sample before.
void note_doubtful_row(data_file& file, int n, const char* stop, const double (&c)[8],
                       const double* previous_time) {
  if (n < 8) {
    const char* word = stop;
    while (*word == ' ' || *word == '\t' || *word == '\r' || *word == '\n') ++word;
    // Column n, counted from 0, is the first one not read: at n = 3 the warning names range as
    // column 4 and says that columns 4 to 8 keep their values.
    const std::string kept =
        n == 0 ? "every column keeps" : "columns " + std::to_string(n + 1) + " to 8 keep";
    if (*word != '\0') {
      std::size_t length = std::strcspn(word, " \t\r\n");
      if (length > 20) length = 20;
      file.warn(std::string(column_names[n]) + " (column " + std::to_string(n + 1) + ") is \"" +
                std::string(word, length) + "\", not a number; " + kept +
                " the previous line's values");
    } else {
      file.warn("holds " + std::to_string(n) + " of the 8 numbers of a sample; " + kept +
                " the previous line's values");
    }
  }
  for (int k = 0; k < n; ++k)
    if (std::isinf(c[k]))
      file.warn(std::string(column_names[k]) + " (column " + std::to_string(k + 1) + ") is " +
                (c[k] > 0 ? "inf" : "-inf") + ", which no step can use");
  // With n = 0 the time in c[0] is still the previous line's own, and comparing it would report a
  // standstill on top of the warning above.
  if (previous_time != nullptr && n >= 1) {
    if (c[0] == *previous_time)
      file.warn("the time stands still at " + shortest_text(c[0]) +
                ": the sample before gets a time step of 0");
    else if (c[0] < *previous_time)
      file.warn("the time goes backwards, from " + shortest_text(*previous_time) + " to " +
                shortest_text(c[0]) + ": the sample before gets a negative time step");
  }
}
}  // namespace

auv::auv(const std::filesystem::path& path) {
  data_file file(path);
  char buffer[256];
  // The columns live across lines: a short line keeps the earlier values.
  double c[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  while (file.read_data_line(buffer)) {
    const char* stop = nullptr;
    const int n = scan_reals(buffer, c, 8, stop);
    // The first sample has no earlier line to fill its gaps; without this stop the zeros that c
    // starts with would pass for readings.
    if (time.empty() && n < 8) {
      const std::string needs =
          "eight numbers: time depth beam range heading turn_rate propulsion extra (found " +
          std::to_string(n) + ")";
      if (file.continues_comment())
        file.fail(
            "is a comment longer than 255 characters: its characters after the 255th "
            "are read as a line of their own, here as the first sample, which needs " +
            needs + "; keep comment lines within 255 characters");
      file.fail("the first sample needs " + needs);
    }
    // Columns from n on hold values that passed this test on an earlier line.
    for (int k = 0; k < n; ++k)
      if (std::isnan(c[k]))
        file.fail(std::string(column_names[k]) + " (column " + std::to_string(k + 1) +
                  ") is nan, not a number");
    // Called before the row is appended, while time.back() is still the sample before.
    note_doubtful_row(file, n, stop, c, time.empty() ? nullptr : &time.back());
    depth.push_back(c[1]);
    beam.push_back(c[2]);
    range.push_back(c[3]);
    extra.push_back(c[7]);
    propulsion.push_back(c[6]);
    heading.push_back(c[4]);
    turn_rate.push_back(c[5]);
    time.push_back(c[0]);
    line.push_back(file.line());
  }
  count = static_cast<int>(time.size());
  warnings = file.warnings();
}

void auv::next_sample(double& range_out, double& beam_out, double& heading_out, double& extra_out,
                      double& propulsion_out, double& turn_rate_out, double& dt) {
  const int k = cursor;
  // The last sample serves only to end the step before it: with count = 5 the cursor hands out
  // samples 0 to 3 and throws at 4 without moving on, and an empty mission throws at once.
  if (k < 0 || k + 1 >= count)
    throw std::out_of_range("sample " + std::to_string(k) +
                            " has no successor to give its time step");
  range_out = range[k];
  beam_out = beam[k];
  heading_out = heading[k];
  extra_out = extra[k];
  propulsion_out = propulsion[k];
  turn_rate_out = turn_rate[k];
  dt = time[k + 1] - time[k];
  ++cursor;
}
