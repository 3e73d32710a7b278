/*
 * Reads the waypoints of a loop in file order and throws at the first bad line, so a caller gets
 * the whole path or none of it.
 */
#include "tools/waypoint_file.h"

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tools/number_text.h"

std::vector<waypoint> read_waypoints(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  std::vector<waypoint> points;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (is_skipped_line(line)) continue;
    double values[2];
    // read_numbers must come first: values is uninitialised until it succeeds.
    if (!read_numbers(line, values) || !std::isfinite(values[0]) || !std::isfinite(values[1]))
      throw std::runtime_error(file.string() + ":" + std::to_string(number) +
                               ": expected a waypoint, two finite numbers x y");
    points.push_back({values[0], values[1]});
  }
  // Counts waypoints, not lines: a header and one waypoint still fail here.
  if (points.size() < 2)
    throw std::runtime_error(file.string() + ": holds " + std::to_string(points.size()) +
                             " waypoints; a path needs two or more (x y, one a line)");
  return points;
}
