// tavorin-simulate: writes a simulated mission (observer.txt, data.txt and truth.txt)
// for a named scenario, or for a map read from an observer.txt and a path read from a
// waypoint file, and a seed, with the settings overridden by --set and the sensors and
// timing by their options. The path is checked before anything is simulated, the whole
// mission before anything is written. Exits with 2 on a usage error or a value out of its
// range and with 1 when it cannot simulate or write the mission.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/build_version.h"
#include "interval/shortest_text.h"
#include "mission/mission.h"
#include "observer/observer_file.h"
#include "observer/setting_assignment.h"
#include "observer/setting_limits.h"
#include "tools/map_file.h"
#include "tools/map_options.h"
#include "tools/mission_files.h"
#include "tools/scenario.h"
#include "tools/scenario_options.h"
#include "tools/simulation.h"
#include "tools/waypoint_file.h"

namespace {
// What the command line asks for. A value left as it is here keeps the scenario's own: no
// name (a map and a path of one's own), 0 samples (about 60 time units).
struct simulate_options {
  std::string name;
  std::uint64_t seed = 0;
  std::string out;
  int samples = 0;
  std::string observer_file, map_file, path_file;
  map_options map;
  std::vector<double> map_offset;
  scenario_options changes;  // of the settings, the sensors, the timing and the drift
  bool force = false;
};

// The options that choose the mission: the scenario or the map and path that replace its
// own, the seed, the folder and the number of samples; the scenarios are listed in the
// help's footer.
void add_mission_options(CLI::App& app, simulate_options& o) {
  std::vector<std::string> names;
  std::string description = "Scenarios:";
  for (const scenario& s : known_scenarios()) {
    names.push_back(s.name);
    description += "\n  " + s.name + ": " + s.description;
  }
  app.footer(description);
  app.add_option("--scenario", o.name, "scenario name (required unless --map and --path are given)")
      ->check(CLI::IsMember(names));
  app.add_option("--map", o.map_file,
                 "a map in place of the scenario's: an observer.txt (whose settings are taken "
                 "too, unless --observer is given) or a GeoJSON, GeoPackage, Shapefile or DXF file")
      ->type_name("FILE")
      ->check(CLI::ExistingFile);
  app.add_option("--observer", o.observer_file,
                 "an observer.txt whose settings (and map, unless --map is given) replace the "
                 "scenario's")
      ->type_name("FILE")
      ->check(CLI::ExistingFile);
  add_map_file_options(app, o.map, o.map_offset);
  app.add_option("--path", o.path_file,
                 "a waypoint file (one \"x y\" a line, a closed loop) in place of the scenario's "
                 "path")
      ->type_name("FILE")
      ->check(CLI::ExistingFile);
  // The digits alone: an unsigned option would otherwise take "-1" as 2^64 - 1.
  const CLI::Validator whole_number(
      [](std::string& text) {
        const bool digits =
            !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        return digits ? std::string() : "expects a whole number of 0 or more, not " + text;
      },
      "UINT");
  app.add_option("--seed", o.seed, "seed of the random generator")->required()->check(whole_number);
  app.add_option("--out", o.out, "folder that receives the three files")->required();
  app.add_flag("--force", o.force,
               "replace the observer.txt and data.txt of a mission already in --out (without it, "
               "such a folder is refused)");
  app.add_option("--samples", o.samples, "number of samples (default: about 60 time units)")
      ->check(CLI::PositiveNumber);
}

// The options of the sensors, of the timing and of the settings.
void add_sensor_options(CLI::App& app, simulate_options& o) {
  app.add_option("--still", o.changes.still,
                 "samples the vehicle holds still for at the start (default and least: "
                 "window_size)")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  app.add_option("--period", o.changes.period, "mean time between samples (default 0.14)")
      ->type_name("T")
      ->check(CLI::Range(0.005, 100.0));
  app.add_option("--jitter", o.changes.jitter,
                 "the time between samples varies by at most this either way (default 0.03)")
      ->type_name("T")
      ->check(CLI::Range(0.0, 100.0));
  app.add_option("--range-noise", o.changes.range_noise,
                 "largest error of a range reading (default 0.8 range_error; at most "
                 "range_error)")
      ->type_name("R")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--heading-noise", o.changes.heading_noise,
                 "largest error of a heading reading, radians (default 0.8 heading_error; at "
                 "most heading_error)")
      ->type_name("H")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--outliers", o.changes.outliers,
                 "chance that a sample's range is wrong, 0 to 1, while every window keeps "
                 "fewer than outlier_count of them (default: the scenario's)")
      ->type_name("P")
      ->check(CLI::Range(0.0, 1.0));
  app.add_option("--drift", o.changes.drift,
                 "the truth drifts off the motion model by up to this share of the drift bounds "
                 "x_noise, y_noise and heading_noise, 0 to 1 (default 0: no drift)")
      ->type_name("SHARE")
      ->check(CLI::Range(0.0, 1.0));
  app.add_option("--drift-hold", o.changes.drift_hold,
                 "with --drift, the whole share with a sign held for N samples at a time, the "
                 "drift that leaves a window the furthest (default 0: a random walk, a fresh "
                 "draw every sample)")
      ->type_name("N")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--clearance", o.changes.clearance,
                 "the least distance the vehicle keeps from walls and pillars, or the "
                 "simulation is refused (default 0.5)")
      ->type_name("D")
      ->check(CLI::Range(0.0, 100.0));
  app.add_option("--set", o.changes.assignments,
                 "override one of the scenario's settings, NAME=VALUE with the names of "
                 "observer.txt (repeatable; the vehicle holds still for window_size samples)")
      ->allow_extra_args(false)
      ->type_name("NAME=VALUE");
}

// Reads the command line into o. Returns the exit code when the run stops there: 0 after
// --help or --version, 2 after a usage error, with its message.
std::optional<int> read_command_line(int argc, char** argv, simulate_options& o) {
  CLI::App app{"Writes a simulated mission with its true trajectory."};
  add_mission_options(app, o);
  add_sensor_options(app, o);
  app.set_version_flag("--version", version_line("tavorin-simulate"));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }
  if (o.name.empty() && ((o.map_file.empty() && o.observer_file.empty()) || o.path_file.empty())) {
    std::cerr << "tavorin-simulate: --scenario is required unless --path and --map (or "
                 "--observer) are given\nRun with --help for more information.\n";
    return 2;
  }
  take_map_offset(o.map, o.map_offset);
  return std::nullopt;
}

// The named scenario, or a custom one, with the map and the path read from their files in
// place of its own. Throws std::runtime_error naming the file and line at fault.
scenario load_scenario(const simulate_options& o) {
  scenario s = o.name.empty() ? scenario{} : find_scenario(o.name);
  if (o.name.empty()) {
    s.name = "custom";
    s.description = "";
  }
  const mission_sources sources =
      read_mission_sources(o.observer_file, o.map_file, o.map, {s.settings, s.map});
  s.settings = sources.file.settings;
  s.map = sources.file.map;
  if (!o.map_file.empty() || !o.observer_file.empty())
    s.description =
        "map " + std::filesystem::path(o.map_file.empty() ? o.observer_file : o.map_file)
                     .filename()
                     .string();
  if (!o.path_file.empty()) {
    s.path = read_waypoints(o.path_file);
    s.description += (s.description.empty() ? "" : ", ") + std::string("path ") +
                     std::filesystem::path(o.path_file).filename().string();
  }
  return s;
}

// Checks the path, simulates the whole mission, then writes its three files and says what
// was written. A path at fault is named by its file, or by the scenario it belongs to.
void simulate_and_write(const scenario& s, const simulate_options& o) {
  try {
    check_path(s);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error((o.path_file.empty() ? "scenario " + s.name : o.path_file) + ": " +
                             e.what());
  }
  const simulated_mission m = simulate(s, o.seed, o.samples);
  mission_write how;
  how.replace = o.force;
  for (const std::string& input : {o.map_file, o.path_file})
    if (!input.empty()) how.inputs.emplace_back(input);
  write_mission(o.out, s, o.seed, m, how);
  // The replay logs every sample but the last few.
  const std::size_t left = samples_left_at_end;
  const std::size_t logged = m.samples.size() > left ? m.samples.size() - left : 0;
  std::cout << s.name << " seed " << o.seed << ": " << m.samples.size()
            << " samples, the log reaches t = " << m.samples[logged].time << ", written to "
            << o.out << "\n";
}
}  // namespace

int main(int argc, char** argv) {
  simulate_options options;
  if (const std::optional<int> stop = read_command_line(argc, argv, options)) return *stop;
  try {
    scenario s = load_scenario(options);
    apply_options(s, options.changes);
    simulate_and_write(s, options);
  } catch (const std::invalid_argument& e) {
    // An option or setting out of its range.
    std::cerr << "tavorin-simulate: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "tavorin-simulate: " << e.what() << "\n";
    return 1;
  }
}
