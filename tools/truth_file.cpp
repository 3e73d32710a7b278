#include "tools/truth_file.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include "tools/number_text.h"

void write_truth(std::ostream& out, const std::vector<true_pose>& truth) {
  out << "% time x y heading\n";
  for (const true_pose& p : truth)
    out << shortest_text(p.time) << ' ' << shortest_text(p.x) << ' ' << shortest_text(p.y) << ' '
        << shortest_text(p.heading) << '\n';
}

std::vector<true_pose> read_truth(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  std::vector<true_pose> truth;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (is_skipped_line(line)) continue;
    double values[4];
    if (!read_numbers(line, values))
      throw std::runtime_error(file.string() + ":" + std::to_string(number) +
                               ": expected time x y heading");
    truth.push_back({values[0], values[1], values[2], values[3]});
  }
  return truth;
}
