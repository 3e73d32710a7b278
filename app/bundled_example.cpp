/*
 * Searches beside the running binary first, then in the source tree, and takes the first folder
 * that holds both mission files.
 */
#include "app/bundled_example.h"

#include <system_error>
#include <vector>

namespace fs = std::filesystem;

bool holds_mission_file(const fs::path& folder) {
  return fs::exists(folder / "observer.txt") || fs::exists(folder / "data.txt");
}

fs::path find_example(const std::string& name) {
  std::vector<fs::path> places;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  // When the link cannot be read, this place is skipped and the search goes on.
  if (!ec) places.push_back(self.parent_path() / ".." / "share" / "tavorin" / "examples" / name);
  places.push_back(fs::path(TAVORIN_SOURCE_EXAMPLES) / name);
  for (const fs::path& p : places)
    if (fs::exists(p / "observer.txt") && fs::exists(p / "data.txt")) return p.lexically_normal();
  return {};
}
