// Fuzzes the reading of data.txt into the vehicle record. Every input is either refused
// with an input_error that names the file and a line it has, or read into columns that all
// hold one value per sample, none of them nan, each sample on a line at or after the one
// before (a line longer than a piece gives several samples). An empty file, or one of
// comments, reads no sample, which the mission driver refuses. Handing the samples out in
// order then gives each but the last, and refuses the last, which has no successor.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "fuzz_folder.h"
#include "input_error_check.h"
#include "mission/auv.h"

namespace {
void check_columns(const auv& vehicle, int file_lines) {
  const std::size_t n = vehicle.time.size();
  for (const auto* column : {&vehicle.time, &vehicle.beam, &vehicle.range, &vehicle.extra,
                             &vehicle.propulsion, &vehicle.heading, &vehicle.turn_rate}) {
    if (column->size() != n) {
      std::fprintf(stderr, "a column of %zu values beside %zu time stamps\n", column->size(), n);
      std::abort();
    }
    for (double v : *column) {
      if (std::isnan(v)) {
        std::fprintf(stderr, "a sample read as nan\n");
        std::abort();
      }
    }
  }
  if (vehicle.line.size() != n) {
    std::fprintf(stderr, "%zu line numbers for %zu samples\n", vehicle.line.size(), n);
    std::abort();
  }
  for (std::size_t k = 0; k < n; ++k) {
    const int earlier = k == 0 ? 1 : vehicle.line[k - 1];
    if (vehicle.line[k] < earlier || vehicle.line[k] > file_lines) {
      std::fprintf(stderr, "sample %zu on line %d, after line %d, in a file of %d lines\n", k,
                   vehicle.line[k], earlier, file_lines);
      std::abort();
    }
  }
  if (vehicle.count != static_cast<int>(n) || vehicle.cursor != 0) {
    std::fprintf(stderr, "%zu samples read, count %d, cursor %d\n", n, vehicle.count,
                 vehicle.cursor);
    std::abort();
  }
}

void check_samples(auv vehicle) {
  double range, beam, heading, extra, propulsion, turn_rate, dt;
  for (int k = 0; k + 1 < vehicle.count; ++k)
    vehicle.next_sample(range, beam, heading, extra, propulsion, turn_rate, dt);
  try {
    vehicle.next_sample(range, beam, heading, extra, propulsion, turn_rate, dt);
  } catch (const std::out_of_range&) {
    return;
  }
  std::fprintf(stderr, "the last of %d samples was handed out\n", vehicle.count);
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz_folder folder("data_file");
  const std::filesystem::path file = folder.write("data.txt", data, size);
  try {
    const auv vehicle(file);
    check_columns(vehicle, line_count(data, size));
    check_samples(vehicle);
  } catch (const input_error& e) {
    check_refusal(e, {{file, line_count(data, size)}});
  }
  return 0;
}
