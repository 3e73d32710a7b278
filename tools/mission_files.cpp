/*
 * Renders a simulated mission as the texts of its three files and puts them in a folder together.
 * write_mission first names the input files that must be kept, then looks for an earlier mission,
 * and only then fills the staged files. The commit stands last, so an exception on the way skips
 * it.
 */
#include "tools/mission_files.h"

#include <sys/stat.h>

#include <sstream>
#include <stdexcept>

#include "files/staged_output.h"
#include "observer/observer_file.h"
#include "tools/number_text.h"

std::string observer_text(const scenario& s) {
  return observer_file_text(s.settings, s.map, "scenario " + s.name + ": " + s.description);
}

std::string data_text(const scenario& s, std::uint64_t seed, const simulated_mission& m) {
  std::ostringstream out;
  // Names the columns in the order the loop below writes them; the two must change together.
  out << "% time depth beam range heading turn_rate propulsion extra\n";
  out << "% scenario " << s.name << " seed " << seed << "\n";
  // The fixed decimals are those the simulation rounded each reading to, so every value
  // reads back as the double the trajectory was computed with.
  for (const data_sample& d : m.samples)
    out << fixed_text(d.time, column_decimals::time) << ' '
        << fixed_text(d.depth, column_decimals::depth) << ' ' << shortest_text(d.beam) << ' '
        << fixed_text(d.range, column_decimals::range) << ' '
        << fixed_text(d.heading, column_decimals::heading) << ' '
        << fixed_text(d.turn_rate, column_decimals::turn_rate) << ' '
        << fixed_text(d.propulsion, column_decimals::propulsion) << ' ' << shortest_text(d.extra)
        << "\n";
  return out.str();
}

std::string truth_text(const simulated_mission& m) {
  std::ostringstream out;
  write_truth(out, m.truth);
  return out.str();
}

void write_mission(const std::filesystem::path& folder, const scenario& s, std::uint64_t seed,
                   const simulated_mission& m, const mission_write& how) {
  staged_output staged(folder);
  for (const std::filesystem::path& input : how.inputs)
    staged.keep(input, "a file the simulation reads");
  // Only observer.txt and data.txt mark a mission: a truth.txt on its own does not stop the write.
  if (!how.replace) {
    for (const char* name : {"observer.txt", "data.txt"}) {
      struct stat there {};
      // lstat looks at the name itself, so a link counts as present even when its target is gone.
      if (::lstat((folder / name).c_str(), &there) == 0)
        throw std::runtime_error((folder / name).string() +
                                 ": holds a mission already, which is left as it is; pass "
                                 "--force to replace it");
    }
  }
  staged.create("observer.txt").stream() << observer_text(s);
  staged.create("data.txt").stream() << data_text(s, seed, m);
  staged.create("truth.txt").stream() << truth_text(m);
  staged.commit();
}
