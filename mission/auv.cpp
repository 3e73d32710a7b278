#include "mission/auv.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "observer/data_file.h"

namespace {
const char* const column_names[] = {"time",    "depth",     "beam",       "range",
                                    "heading", "turn_rate", "propulsion", "extra"};
}  // namespace

auv::auv(const std::filesystem::path& path) {
  data_file file(path);
  char buffer[256];
  // The columns live across lines: a short line keeps the earlier values.
  double c[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  while (file.read_data_line(buffer)) {
    const int n = scan_reals(buffer, c, 8);
    if (time.empty() && n < 8)
      file.fail(
          "the first sample needs eight numbers: time depth beam range heading "
          "turn_rate propulsion extra (found " +
          std::to_string(n) + ")");
    for (int k = 0; k < n; ++k)
      if (std::isnan(c[k]))
        file.fail(std::string(column_names[k]) + " (column " + std::to_string(k + 1) +
                  ") is nan, not a number");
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
}

void auv::next_sample(double& range_out, double& beam_out, double& heading_out, double& extra_out,
                      double& propulsion_out, double& turn_rate_out, double& dt) {
  const int k = cursor;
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
