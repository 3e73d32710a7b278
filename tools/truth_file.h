// The true pose of a simulated vehicle at every sample of its data file: one line
// "time x y heading" per sample, after a "%" header line. The heading is not wrapped:
// it is the motion model's heading, which whole turns carry beyond plus or minus pi.
#pragma once

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

struct true_pose {
  double time = 0;
  double x = 0, y = 0, heading = 0;
};

// A truth file that cannot be read (line 0), or a line of it that holds no pose; the
// message names the file and the line.
class truth_error : public std::runtime_error {
 public:
  truth_error(const std::filesystem::path& file, int line, const std::string& what);
  const std::filesystem::path& file() const { return file_; }
  int line() const { return line_; }

 private:
  std::filesystem::path file_;
  int line_;
};

// Writes every value as the shortest text that reads back as the same double.
void write_truth(std::ostream& out, const std::vector<true_pose>& truth);
// Skips "%" lines and blank lines; throws truth_error naming the file and line of a line
// that does not start with four numbers, or a file that cannot be read.
std::vector<true_pose> read_truth(const std::filesystem::path& file);
