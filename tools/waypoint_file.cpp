#include "tools/waypoint_file.h"

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/number_text.h"

std::vector<waypoint> read_waypoints(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  std::vector<waypoint> points;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '%' || line.find_first_not_of(" \t\r") == std::string::npos)
      continue;
    double values[2];
    std::string_view rest(line);
    for (double& v : values) {
      const auto start = rest.find_first_not_of(" \t");
      std::size_t used = 0;
      if (start == std::string_view::npos || !read_number(rest.substr(start), v, used) ||
          !std::isfinite(v))
        throw std::runtime_error(file.string() + ":" + std::to_string(number) +
                                 ": expected a waypoint, two finite numbers x y");
      rest = rest.substr(start + used);
    }
    points.push_back({values[0], values[1]});
  }
  if (points.size() < 2)
    throw std::runtime_error(file.string() + ": holds " + std::to_string(points.size()) +
                             " waypoints; a path needs two or more (x y, one a line)");
  return points;
}
