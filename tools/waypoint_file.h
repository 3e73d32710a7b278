// A path file for the simulator: one waypoint "x y" per line in map units, lines whose
// first character is "%" and blank lines skipped, text after the two numbers ignored. The
// waypoints close a loop: the vehicle starts near the first, heading for the second, and
// after the last goes back to the first.
#pragma once

#include <filesystem>
#include <vector>

#include "tools/scenario.h"

// Throws std::runtime_error naming the file and the line of a line that does not start
// with two finite numbers, a file that cannot be read, or one with fewer than two
// waypoints.
std::vector<waypoint> read_waypoints(const std::filesystem::path& file);
