// The recorded mission, read from the data file and handed out one sample at a time in
// file order. A sample line holds time, depth (unused), beam angle, range, heading
// reading, turn rate, propulsion and one extra column; a line that lacks columns repeats
// the previous line's values for them, and every line delivered makes a sample. Values
// are read as "%lf" scans them; a value that reads as nan is then refused.
#pragma once

#include <filesystem>
#include <vector>

#include "observer/data_file.h"

class auv {
 public:
  std::vector<double> beam, range, extra, propulsion, heading, turn_rate, time;
  std::vector<double> depth;  // read and kept, but no step uses it
  std::vector<int> line;      // the data file's line of each sample
  // Lines the reading repaired or that the model does not expect (observer/data_file.h).
  std::vector<input_warning> warnings;
  int cursor = 0;  // the next sample to hand out
  int count = 0;

  auv() = default;
  // Throws input_error when the file cannot be read, its first sample lacks a column or a
  // value reads as nan.
  explicit auv(const std::filesystem::path& file);

  // Hands out sample cursor, with dt the time to the next sample's stamp. Throws
  // std::out_of_range when the sample has no successor.
  void next_sample(double& range, double& beam, double& heading, double& extra, double& propulsion,
                   double& turn_rate, double& dt);
};
