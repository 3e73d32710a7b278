// The three files of a simulated mission folder: observer.txt (the parameters and the
// map), data.txt (the samples) and truth.txt (the true pose at each sample). The texts
// carry the scenario's name and the seed in "%" comment lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "tools/scenario.h"
#include "tools/simulation.h"

std::string observer_text(const scenario& s);
std::string data_text(const scenario& s, std::uint64_t seed, const simulated_mission& m);
std::string truth_text(const simulated_mission& m);

// Creates the folder if need be and replaces the three files in it; throws
// std::runtime_error when a file cannot be written.
void write_mission(const std::filesystem::path& folder, const scenario& s, std::uint64_t seed,
                   const simulated_mission& m);
