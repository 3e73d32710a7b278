// The true pose of a simulated vehicle at every sample of its data file: one line
// "time x y heading" per sample, after a "%" header line. The heading is not wrapped:
// it is the motion model's heading, which whole turns carry beyond plus or minus pi.
#pragma once

#include <filesystem>
#include <ostream>
#include <vector>

struct true_pose {
  double time = 0;
  double x = 0, y = 0, heading = 0;
};

// Writes every value as the shortest text that reads back as the same double.
void write_truth(std::ostream& out, const std::vector<true_pose>& truth);
// Skips "%" lines and blank lines; throws std::runtime_error naming the file and line
// of a line that does not start with four numbers, or a file that cannot be read.
std::vector<true_pose> read_truth(const std::filesystem::path& file);
