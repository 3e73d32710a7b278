// The simulator from Python: a scenario of tavorin-simulate, or a map and a path of one's
// own, with the same options, simulated into a mission and its true trajectory, and
// written as a mission folder.
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "binding.h"
#include "mission/mission_driver.h"
#include "tools/mission_files.h"
#include "tools/scenario.h"
#include "tools/scenario_options.h"
#include "tools/simulation.h"

namespace {
// Holds the scenario after all changes were applied, not the named original, together with the
// seed, so that write describes the mission that was really simulated.
struct simulated {
  scenario recipe;
  std::uint64_t seed = 0;
  simulated_mission mission;
};

// The scenario of the options, each checked as tavorin-simulate checks it.
scenario recipe(const std::string& name, const std::optional<observer_map>& map,
                const std::optional<observer_settings>& settings,
                const std::vector<std::pair<double, double>>& path,
                const scenario_options& changes) {
  // An empty name starts from a default scenario, and a given name from a known one. The map, the
  // settings and the path then replace the scenario's own where given, and the single options are
  // applied on top of them.
  scenario s = name.empty() ? scenario{} : find_scenario(name);
  if (name.empty()) s.name = "custom";
  if (map) s.map = *map;
  if (settings) s.settings = *settings;
  // An empty path means that the scenario's own is kept; a given one replaces it whole and is not
  // appended.
  if (!path.empty()) {
    s.path.clear();
    for (const auto& [x, y] : path) s.path.push_back({x, y});
  }
  // Tested after the replacement, so it also catches a custom scenario for which no path was
  // given.
  if (s.path.size() < 2) throw std::invalid_argument("a path needs two waypoints or more");
  if (changes.drift < 0 || changes.drift > 1)
    throw std::invalid_argument("drift is a share of 0 to 1");
  apply_options(s, changes);
  // Comes last so that it judges the scenario with the final map, path and options.
  check_path(s);
  return s;
}

// Builds in memory what a replay takes, turning the list of samples into one vector per column.
mission_input input_of(const simulated& sim) {
  mission_input in;
  in.observer = {sim.recipe.settings, sim.recipe.map};
  // There is no file behind this mission, so a label takes the place of the path, such as
  // "simulated custom, seed 7".
  in.data_path = "simulated " + sim.recipe.name + ", seed " + std::to_string(sim.seed);
  auv& v = in.vehicle;
  for (const data_sample& d : sim.mission.samples) {
    v.time.push_back(d.time);
    v.depth.push_back(d.depth);
    v.beam.push_back(d.beam);
    v.range.push_back(d.range);
    v.heading.push_back(d.heading);
    v.turn_rate.push_back(d.turn_rate);
    v.propulsion.push_back(d.propulsion);
    v.extra.push_back(d.extra);
    // Numbers the samples from 1, as if each stood on its own line: the third is added when the
    // size is 2 and gets 3.
    v.line.push_back(static_cast<int>(v.line.size()) + 1);
  }
  // The count must agree with the length of the columns and be set before the check that follows.
  v.count = static_cast<int>(v.time.size());
  check_sample_count(in);
  return in;
}

// Uses the column order of read_truth, so the array can be passed to evaluate as the truth.
float_array truth_array(const simulated_mission& m) {
  float_array a({static_cast<py::ssize_t>(m.truth.size()), py::ssize_t{4}});
  auto out = a.mutable_unchecked<2>();
  for (std::size_t i = 0; i < m.truth.size(); ++i) {
    out(i, 0) = m.truth[i].time;
    out(i, 1) = m.truth[i].x;
    out(i, 2) = m.truth[i].y;
    out(i, 3) = m.truth[i].heading;
  }
  return a;
}
}  // namespace

void register_simulations(py::module_& m) {
  m.def("scenarios", [] {
    std::vector<std::pair<std::string, std::string>> all;
    for (const scenario& s : known_scenarios()) all.emplace_back(s.name, s.description);
    return all;
  });
  // The mission and the truth are built anew on each access, so changing a returned array leaves
  // the simulation as it was.
  py::class_<simulated>(m, "Simulated", "A simulated mission with its true trajectory.")
      .def_property_readonly("mission", &input_of)
      .def_property_readonly("truth", [](const simulated& s) { return truth_array(s.mission); })
      .def_property_readonly("name", [](const simulated& s) { return s.recipe.name; })
      .def_readonly("seed", &simulated::seed)
      .def(
          "write",
          [](const simulated& s, const std::filesystem::path& folder) {
            try {
              write_mission(folder, s.recipe, s.seed, s.mission);
            } catch (const std::runtime_error& e) {
              // Sets the Python error first, because error_already_set picks up the one that is
              // pending. A failed write thus reaches Python as an OSError instead of the
              // RuntimeError that pybind11 would raise.
              PyErr_SetString(PyExc_OSError, e.what());
              throw py::error_already_set();
            }
          },
          py::arg("folder"), "Writes observer.txt, data.txt and truth.txt into folder.");
  py::class_<scenario_options>(m, "ScenarioOptions",
                               "What a simulation changes of its scenario; a value left as it "
                               "is keeps the scenario's own.")
      .def(py::init<>())
      .def_readwrite("assignments", &scenario_options::assignments)
      .def_readwrite("still", &scenario_options::still)
      .def_readwrite("period", &scenario_options::period)
      .def_readwrite("jitter", &scenario_options::jitter)
      .def_readwrite("range_noise", &scenario_options::range_noise)
      .def_readwrite("heading_noise", &scenario_options::heading_noise)
      .def_readwrite("outliers", &scenario_options::outliers)
      .def_readwrite("drift", &scenario_options::drift)
      .def_readwrite("drift_hold", &scenario_options::drift_hold)
      .def_readwrite("clearance", &scenario_options::clearance);
  m.def(
      "simulate",
      [](const std::string& scenario_name, std::uint64_t seed, int samples,
         const std::optional<observer_map>& map, const std::optional<observer_settings>& settings,
         const std::vector<std::pair<double, double>>& path, const scenario_options& changes) {
        simulated s;
        s.recipe = recipe(scenario_name, map, settings, path, changes);
        s.seed = seed;
        // The arguments are C++ values by now and the recipe has passed its checks, so the
        // simulation can run without the GIL. It is held again before the result is converted for
        // Python.
        py::gil_scoped_release free;
        s.mission = simulate(s.recipe, seed, samples);
        return s;
      },
      py::arg("scenario"), py::arg("seed"), py::arg("samples"), py::arg("map"), py::arg("settings"),
      py::arg("path"), py::arg("changes"));
}
