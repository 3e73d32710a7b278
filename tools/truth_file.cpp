/*
 * Writes true poses as text, one line each, and reads them back in file order, so the first pose
 * line becomes element 0 whatever header stands above it.
 */
#include "tools/truth_file.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include "tools/number_text.h"

truth_error::truth_error(const std::filesystem::path& file, int line, const std::string& what)
    : std::runtime_error(file.string() + (line > 0 ? ":" + std::to_string(line) : "") + ": " +
                         what),
      file_(file),
      line_(line) {}

void write_truth(std::ostream& out, const std::vector<true_pose>& truth) {
  out << "% time x y heading\n";
  for (const true_pose& p : truth)
    out << shortest_text(p.time) << ' ' << shortest_text(p.x) << ' ' << shortest_text(p.y) << ' '
        << shortest_text(p.heading) << '\n';
}

std::vector<true_pose> read_truth(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw truth_error(file, 0, "cannot be read");
  std::vector<true_pose> truth;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (is_skipped_line(line)) continue;
    double values[4];
    if (!read_numbers(line, values)) throw truth_error(file, number, "expected time x y heading");
    truth.push_back({values[0], values[1], values[2], values[3]});
  }
  return truth;
}
