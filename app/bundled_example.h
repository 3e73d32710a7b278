// The example missions that come with the programs: beside an installed binary
// (../share/tavorin/examples), else in the source tree it was built from. Both programs
// run the bundled example when the working directory holds no mission.
#pragma once

#include <filesystem>
#include <string>

// Whether folder holds observer.txt or data.txt.
bool holds_mission_file(const std::filesystem::path& folder);

// The folder of the bundled example of that name, empty when it is not found.
std::filesystem::path find_example(const std::string& name);
