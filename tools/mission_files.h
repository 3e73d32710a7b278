// The three files of a simulated mission folder: observer.txt (the parameters and the
// map), data.txt (the samples) and truth.txt (the true pose at each sample). The texts
// carry the scenario's name and the seed in "%" comment lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/scenario.h"
#include "tools/simulation.h"

std::string observer_text(const scenario& s);
std::string data_text(const scenario& s, std::uint64_t seed, const simulated_mission& m);
std::string truth_text(const simulated_mission& m);

// How write_mission treats what is there: whether a mission's observer.txt or data.txt in
// the folder may be replaced, and the files read to make the mission, which never are.
struct mission_write {
  bool replace = false;
  std::vector<std::filesystem::path> inputs;
};

// Creates the folder if need be and puts the three files in it together, as a run puts its
// own (files/staged_output.h): created afresh, never through a link, moved in at the end,
// with the folder's lock held. Throws std::runtime_error when the folder holds a mission
// and how.replace is false, when a file would replace one of how.inputs, or when a file
// cannot be written; folder_busy when another run or tool holds the folder.
void write_mission(const std::filesystem::path& folder, const scenario& s, std::uint64_t seed,
                   const simulated_mission& m, const mission_write& how = {});
