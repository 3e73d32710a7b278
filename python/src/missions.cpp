// The inputs of a mission: its settings (with the names of observer.txt), its map, and the
// mission itself, read from a folder or built from arrays, checked as a replay checks its
// files.
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "binding.h"
#include "mission/mission_driver.h"
#include "observer/map_contractors.h"
#include "observer/setting_assignment.h"
#include "observer/setting_limits.h"

// The first column sets the row count and the others are read to that same length, so they must be
// at least as long. The values are copied: two columns of 5 values give a new (5, 2) array, and an
// empty list gives (0, 0).
float_array columns_array(const std::vector<const std::vector<double>*>& columns) {
  const std::size_t rows = columns.empty() ? 0 : columns[0]->size();
  float_array a({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(columns.size())});
  auto out = a.mutable_unchecked<2>();
  for (std::size_t i = 0; i < rows; ++i)
    for (std::size_t c = 0; c < columns.size(); ++c) out(i, c) = (*columns[c])[i];
  return a;
}

namespace {
// Kept in the same order as the columns list in vehicle_of; a name out of place would put the
// wrong column in an error message.
const char* const sample_columns[] = {"time",    "depth",     "beam",       "range",
                                      "heading", "turn_rate", "propulsion", "extra"};

// The samples of an (n, 8) array, in the columns of data.txt, checked as the reading
// checks a file: every value a number. name stands for the file in messages.
auv vehicle_of(const float_array& samples, const std::filesystem::path& name) {
  if (samples.ndim() != 2 || samples.shape(1) != 8)
    throw std::invalid_argument(
        "samples: expected an array of shape (n, 8), the columns of data.txt: time depth beam "
        "range heading turn_rate propulsion extra");
  auto in = samples.unchecked<2>();
  auv v;
  std::vector<double>* columns[] = {&v.time,    &v.depth,     &v.beam,       &v.range,
                                    &v.heading, &v.turn_rate, &v.propulsion, &v.extra};
  for (py::ssize_t i = 0; i < samples.shape(0); ++i) {
    for (int c = 0; c < 8; ++c) {
      if (std::isnan(in(i, c)))
        throw input_error(name, static_cast<int>(i) + 1,
                          std::string(sample_columns[c]) + " (column " + std::to_string(c + 1) +
                              ") is nan, not a number");
      columns[c]->push_back(in(i, c));
    }
    v.line.push_back(static_cast<int>(i) + 1);
  }
  v.count = static_cast<int>(v.time.size());
  return v;
}

// settings_fault gives its finding as text, empty when there is none; pybind11 raises the
// exception in Python as ValueError.
void check_settings(const observer_settings& s) {
  const std::string fault = settings_fault(s);
  if (!fault.empty()) throw std::invalid_argument(fault);
}

void register_settings(py::module_& m) {
  // The names, the text form and the properties come from settings_in_file_order, so a new entry
  // in that table shows up in Python by itself. An entry points to either an int member or a
  // double member of the settings, and a non-null integer pointer selects the int.
  auto settings = py::class_<observer_settings>(
      m, "Settings",
      "The observer's settings, with the names of observer.txt's fields: lengths in map "
      "units, angles in radians, times in data.txt's unit, drifts per unit of time.");
  settings.def(py::init<>())
      .def_static(
          "names",
          [] {
            std::vector<std::string> names;
            for (const setting& s : settings_in_file_order) names.push_back(s.name);
            return names;
          },
          "Every setting's name, in file order.")
      .def(
          "assign",
          [](observer_settings& s, const std::string& assignment) {
            assign_setting(s, assignment);
          },
          py::arg("assignment"),
          "Sets one setting from NAME=VALUE, as tavorin --set does; raises ValueError, "
          "leaving the settings as they were, for an unknown name or a value not of its kind.")
      .def("fault", &settings_fault,
           "What is wrong with the settings, held to the limits of observer.txt; empty when "
           "nothing is.")
      .def("__eq__", [](const observer_settings& a, const observer_settings& b) { return a == b; })
      .def("__copy__", [](const observer_settings& s) { return s; })
      .def("__repr__", [](const observer_settings& s) {
        std::string text = "Settings(";
        for (const setting& field : settings_in_file_order) {
          text += std::string(text.back() == '(' ? "" : ", ") + field.name + "=";
          // Real values use Python's own float text because std::to_string keeps six decimals:
          // 1e-9 would read 0.000000.
          text += field.integer ? std::to_string(s.*(field.integer))
                                : py::repr(py::float_(s.*(field.real))).cast<std::string>();
        }
        return text + ")";
      });
  for (const setting& field : settings_in_file_order) {
    if (field.integer) {
      // Copied out so that the lambdas hold the member pointer itself and not the loop's
      // reference. The setters store a value without testing its limits; fault() and from_arrays
      // test them.
      const auto member = field.integer;
      settings.def_property(
          field.name, [member](const observer_settings& s) { return s.*member; },
          [member](observer_settings& s, int v) { s.*member = v; });
    } else {
      const auto member = field.real;
      settings.def_property(
          field.name, [member](const observer_settings& s) { return s.*member; },
          [member](observer_settings& s, double v) { s.*member = v; });
    }
  }
}

void register_map(py::module_& m) {
  // The segments and circles properties build new arrays at each read, so writing into one does
  // not change the map; add_segment and add_circle do.
  py::class_<observer_map>(m, "Map",
                           "The map: segments (x1, y1, x2, y2), seen from their left side by "
                           "the sonar, and circles (x, y, radius).")
      .def(py::init<>())
      .def("add_segment", &observer_map::add_segment, py::arg("x1"), py::arg("y1"), py::arg("x2"),
           py::arg("y2"))
      .def("add_circle", &observer_map::add_circle, py::arg("x"), py::arg("y"), py::arg("radius"))
      .def_property_readonly("segments",
                             [](const observer_map& map) {
                               return columns_array({&map.segment_x1, &map.segment_y1,
                                                     &map.segment_x2, &map.segment_y2});
                             })
      .def_property_readonly(
          "circles",
          [](const observer_map& map) {
            return columns_array({&map.circle_x, &map.circle_y, &map.circle_radius});
          })
      .def(
          "expected_range",
          [](const observer_map& map, double x, double y, double angle) {
            return expected_range(x, y, angle, map);
          },
          py::arg("x"), py::arg("y"), py::arg("angle"),
          "The distance from (x, y) along the direction angle to the nearest element, inf "
          "when it meets none.")
      .def("__eq__", [](const observer_map& a, const observer_map& b) { return a == b; });
}
}  // namespace

void register_missions(py::module_& m) {
  // Settings and Map are registered first so that pybind11 can show their Python names in
  // MissionInput's signatures. The settings and map properties of MissionInput return copies, so
  // changing one in Python leaves the checked input as it was.
  register_settings(m);
  register_map(m);
  py::class_<mission_input>(m, "MissionInput",
                            "A mission's settings, map and samples, read and checked.")
      .def_static(
          "load",
          [](const std::filesystem::path& folder, const std::vector<std::string>& overrides) {
            run_record run;
            run.input_folder = folder;
            run.overrides = overrides;
            try {
              return load_mission(run);
            } catch (const input_error&) {
              // Passed on as it is, ahead of the wider handler: a fault in an input file keeps its
              // own type, while other runtime errors become invalid_argument, seen in Python as
              // ValueError.
              throw;
            } catch (const std::runtime_error& e) {
              // An override that is not a setting, or breaks a limit.
              throw std::invalid_argument(e.what());
            }
          },
          py::arg("folder"), py::arg("overrides") = std::vector<std::string>{},
          "Reads folder/observer.txt, applies the NAME=VALUE overrides, and reads "
          "folder/data.txt.")
      .def_static(
          "from_arrays",
          [](const observer_settings& settings, const observer_map& map, const float_array& samples,
             const std::filesystem::path& name) {
            // Settings are checked before the samples are read, so a bad setting is the one
            // reported when both are wrong. The sample count comes last because its check takes
            // the finished input.
            check_settings(settings);
            // name serves twice: in the error messages of vehicle_of and as the data path, which
            // the source property returns.
            mission_input input{{settings, map}, vehicle_of(samples, name), name};
            check_sample_count(input);
            return input;
          },
          py::arg("settings"), py::arg("map"), py::arg("samples"), py::arg("name"))
      .def_property_readonly("settings",
                             [](const mission_input& in) { return in.observer.settings; })
      .def_property_readonly("map", [](const mission_input& in) { return in.observer.map; })
      .def_property_readonly("source", [](const mission_input& in) { return in.data_path; })
      .def_property_readonly(
          "samples",
          [](const mission_input& in) {
            // The columns stand in the order from_arrays expects, so this array can be passed back
            // to it.
            const auv& v = in.vehicle;
            return columns_array({&v.time, &v.depth, &v.beam, &v.range, &v.heading, &v.turn_rate,
                                  &v.propulsion, &v.extra});
          })
      .def_property_readonly("lines", [](const mission_input& in) { return in.vehicle.line; })
      .def_property_readonly("warnings", [](const mission_input& in) {
        // Each warning is turned into text here, so Python gets a list of plain strings in the
        // order they are stored.
        std::vector<std::string> texts;
        for (const input_warning& w : in.vehicle.warnings) texts.push_back(w.text());
        return texts;
      });
}
