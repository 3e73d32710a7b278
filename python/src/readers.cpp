// The readers of the files of a mission and of a run, through the C++ readers the programs
// use, and the evaluation of boxes against a true trajectory.
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <stdexcept>
#include <vector>

#include "binding.h"
#include "observer/observer_file.h"
#include "tools/evaluation.h"
#include "tools/log_reader.h"
#include "tools/truth_file.h"

namespace {
logged_interval logged(const float_array& boxes, py::ssize_t i, int k) {
  auto in = boxes.unchecked<3>();
  logged_interval c;
  if (std::isnan(in(i, k, 0)) && std::isnan(in(i, k, 1))) return c;
  c.empty = false;
  c.lo = in(i, k, 0);
  c.hi = in(i, k, 1);
  return c;
}

// The steps of a run given by its columns: the localised rows, the phases, the boxes
// (steps, 3, 2) and whether the run was lost.
mission_log log_of(const std::vector<int>& localised_row, const std::vector<bool>& dynamic,
                   const float_array& boxes, bool lost) {
  if (boxes.ndim() != 3 || boxes.shape(1) != 3 || boxes.shape(2) != 2 ||
      static_cast<std::size_t>(boxes.shape(0)) != localised_row.size() ||
      dynamic.size() != localised_row.size())
    throw std::invalid_argument(
        "expected as many localised rows and phases as boxes, and boxes of shape (steps, 3, 2)");
  mission_log log;
  for (std::size_t i = 0; i < localised_row.size(); ++i) {
    logged_step s;
    s.sample = localised_row[i];
    s.dynamic = dynamic[i];
    s.x = logged(boxes, static_cast<py::ssize_t>(i), 0);
    s.y = logged(boxes, static_cast<py::ssize_t>(i), 1);
    s.heading = logged(boxes, static_cast<py::ssize_t>(i), 2);
    log.steps.push_back(s);
  }
  log.lost = lost;
  return log;
}

std::vector<true_pose> poses_of(const float_array& truth) {
  if (truth.ndim() != 2 || truth.shape(1) != 4)
    throw std::invalid_argument("expected a truth of shape (samples, 4): time x y heading");
  auto in = truth.unchecked<2>();
  std::vector<true_pose> poses;
  for (py::ssize_t i = 0; i < truth.shape(0); ++i)
    poses.push_back({in(i, 0), in(i, 1), in(i, 2), in(i, 3)});
  return poses;
}

py::dict log_columns(const mission_log& log) {
  std::vector<int> sample;
  std::vector<bool> dynamic;
  float_array boxes({static_cast<py::ssize_t>(log.steps.size()), py::ssize_t{3}, py::ssize_t{2}});
  auto out = boxes.mutable_unchecked<3>();
  for (std::size_t i = 0; i < log.steps.size(); ++i) {
    const logged_step& s = log.steps[i];
    sample.push_back(s.sample);
    dynamic.push_back(s.dynamic);
    const logged_interval* c[] = {&s.x, &s.y, &s.heading};
    for (int k = 0; k < 3; ++k) {
      out(i, k, 0) = c[k]->empty ? std::nan("") : c[k]->lo;
      out(i, k, 1) = c[k]->empty ? std::nan("") : c[k]->hi;
    }
  }
  py::dict d;
  d["localised_row"] = py::array(py::cast(sample));
  d["dynamic"] = py::array(py::cast(dynamic));
  d["boxes"] = boxes;
  d["lost"] = log.lost;
  return d;
}
}  // namespace

void register_readers(py::module_& m) {
  m.def(
      "read_observer",
      [](const std::filesystem::path& path) {
        observer_file f = read_observer_file(path);
        return py::make_tuple(f.settings, f.map);
      },
      py::arg("path"), "The settings and the map of an observer.txt.");
  m.def(
      "read_estimates",
      [](const std::filesystem::path& path) { return log_columns(read_estimates(path)); },
      py::arg("path"),
      "The steps of an info.txt or of a table of estimates: localised rows, phases, boxes.");
  m.def(
      "read_truth",
      [](const std::filesystem::path& path) {
        const std::vector<true_pose> poses = read_truth(path);
        float_array a({static_cast<py::ssize_t>(poses.size()), py::ssize_t{4}});
        auto out = a.mutable_unchecked<2>();
        for (std::size_t i = 0; i < poses.size(); ++i) {
          out(i, 0) = poses[i].time;
          out(i, 1) = poses[i].x;
          out(i, 2) = poses[i].y;
          out(i, 3) = poses[i].heading;
        }
        return a;
      },
      py::arg("path"), "A truth.txt as an array of shape (samples, 4): time x y heading.");

  py::class_<width_summary>(m, "Widths")
      .def_readonly("median", &width_summary::median)
      .def_readonly("p90", &width_summary::p90)
      .def_readonly("max", &width_summary::max);
  py::class_<evaluation>(m, "Evaluation", "How well the boxes of a run hold the true pose.")
      .def_readonly("steps", &evaluation::steps)
      .def_readonly("contained", &evaluation::contained)
      .def_readonly("x_contained", &evaluation::x_contained)
      .def_readonly("y_contained", &evaluation::y_contained)
      .def_readonly("heading_contained", &evaluation::heading_contained)
      .def_readonly("empty_steps", &evaluation::empty_steps)
      .def_readonly("first_miss", &evaluation::first_miss)
      .def_readonly("measured_steps", &evaluation::measured_steps)
      .def_readonly("x", &evaluation::x)
      .def_readonly("y", &evaluation::y)
      .def_readonly("heading", &evaluation::heading)
      .def_readonly("lost", &evaluation::lost);
  m.def(
      "evaluate",
      [](const std::vector<int>& localised_row, const std::vector<bool>& dynamic,
         const float_array& boxes, bool lost, const float_array& truth, int window_size) {
        return evaluate(log_of(localised_row, dynamic, boxes, lost), poses_of(truth), window_size);
      },
      py::arg("localised_row"), py::arg("dynamic"), py::arg("boxes"), py::arg("lost"),
      py::arg("truth"), py::arg("window_size"));
  m.def(
      "evaluation_table",
      [](const std::vector<int>& localised_row, const std::vector<bool>& dynamic,
         const float_array& boxes, bool lost, const float_array& truth, int window_size) {
        return step_table(log_of(localised_row, dynamic, boxes, lost), poses_of(truth),
                          window_size);
      },
      py::arg("localised_row"), py::arg("dynamic"), py::arg("boxes"), py::arg("lost"),
      py::arg("truth"), py::arg("window_size"),
      "The text of the evaluation table (tavorin-evaluate --table).");
}
