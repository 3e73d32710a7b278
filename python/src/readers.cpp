// The readers of the files of a mission and of a run, through the C++ readers the programs
// use, and the evaluation of boxes against a true trajectory.
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <cmath>
#include <fstream>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "binding.h"
#include "mission/auv.h"
#include "observer/data_file.h"
#include "observer/observer_file.h"
#include "tools/evaluation.h"
#include "tools/log_reader.h"
#include "tools/truth_file.h"

namespace {
// Reads component k of step i (0 for x, 1 for y, 2 for heading) back into an interval. Two NaN
// bounds are the mark that log_columns writes for an empty interval, so for them c is returned as
// constructed; any other pair clears the empty flag and is taken as it stands. The unchecked view
// tests no index, so the caller must have checked the shape first, as log_of does.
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
  // This must come before the loop, because logged reads the array without bounds checks. The
  // number of dimensions is tested first, since asking for shape(1) or shape(2) of a smaller array
  // would raise an index error instead of this message. Five localised rows, for example, need
  // five phases and boxes of shape (5, 3, 2). pybind11 turns the invalid_argument into a Python
  // ValueError.
  if (boxes.ndim() != 3 || boxes.shape(1) != 3 || boxes.shape(2) != 2 ||
      static_cast<std::size_t>(boxes.shape(0)) != localised_row.size() ||
      dynamic.size() != localised_row.size())
    throw std::invalid_argument(
        "expected as many localised rows and phases as boxes, and boxes of shape (steps, 3, 2)");
  // Only the sample, the phase and the three intervals of each step are filled in, along with the
  // lost flag. Everything else in the log and its steps keeps the value it was constructed with,
  // so code given this log cannot expect times or diagnostics from the Python columns.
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

// Turns the rows of the array into poses, in the column order that read_truth gives, so its result
// can be passed straight back to evaluate. The shape is checked before the unchecked view is
// taken; an array of shape (0, 4) passes and gives no poses.
std::vector<true_pose> poses_of(const float_array& truth) {
  if (truth.ndim() != 2 || truth.shape(1) != 4)
    throw std::invalid_argument("expected a truth of shape (samples, 4): time x y heading");
  auto in = truth.unchecked<2>();
  std::vector<true_pose> poses;
  for (py::ssize_t i = 0; i < truth.shape(0); ++i)
    poses.push_back({in(i, 0), in(i, 1), in(i, 2), in(i, 3)});
  return poses;
}

// Gathers one value per step and goes through a Python list, from which NumPy picks the element
// type. This also works for std::vector<bool>, which has no contiguous storage to wrap as a
// buffer. A log without steps gives an empty list, and so a column of NumPy's default float type
// whatever T is.
template <typename T, typename F>
py::array column(const mission_log& log, F value) {
  std::vector<T> v;
  v.reserve(log.steps.size());
  for (const logged_step& s : log.steps) v.push_back(value(s));
  return py::array(py::cast(v));
}

// The steps as columns: what every log and table has, then what a table says besides (None
// for what it does not).
py::dict log_columns(const mission_log& log) {
  // One row per step, laid out as log_of expects it, so the boxes of a log that was read can be
  // handed to evaluate unchanged.
  float_array boxes({static_cast<py::ssize_t>(log.steps.size()), py::ssize_t{3}, py::ssize_t{2}});
  auto out = boxes.mutable_unchecked<3>();
  for (std::size_t i = 0; i < log.steps.size(); ++i) {
    const logged_step& s = log.steps[i];
    // The pointers follow the order x, y, heading, which is the k that logged uses to read the
    // same array.
    const logged_interval* c[] = {&s.x, &s.y, &s.heading};
    for (int k = 0; k < 3; ++k) {
      // An empty interval has no bounds to give, so both become NaN; logged recognises the pair
      // and restores the empty interval.
      out(i, k, 0) = c[k]->empty ? std::nan("") : c[k]->lo;
      out(i, k, 1) = c[k]->empty ? std::nan("") : c[k]->hi;
    }
  }
  py::dict d;
  d["localised_row"] = column<int>(log, [](const logged_step& s) { return s.sample; });
  d["dynamic"] = column<bool>(log, [](const logged_step& s) { return s.dynamic; });
  d["boxes"] = boxes;
  d["lost"] = log.lost;
  // Typed as py::object so that both arms of the conditionals below have a common type: the array
  // of column converts to it, and None already has it.
  const py::object none = py::none();
  d["step"] = log.placed ? column<int>(log, [](const logged_step& s) { return s.step; }) : none;
  d["data_row"] =
      log.placed ? column<int>(log, [](const logged_step& s) { return s.data_row; }) : none;
  d["time"] = log.placed ? column<double>(log, [](const logged_step& s) { return s.time; }) : none;
  // The same keys are set in both branches, so Python code can look each one up without first
  // asking whether the file was a log or a table; None says that the file did not carry the
  // column.
  if (log.diagnosed) {
    d["paved"] = column<bool>(log, [](const logged_step& s) { return s.did.paved; });
    d["splits"] = column<int>(log, [](const logged_step& s) { return s.did.splits; });
    d["budget"] = column<int>(log, [](const logged_step& s) { return s.did.budget; });
    d["contractions"] = column<int>(log, [](const logged_step& s) { return s.did.contractions; });
    d["pieces"] = column<int>(log, [](const logged_step& s) { return s.did.pieces; });
    d["reset"] = column<bool>(log, [](const logged_step& s) { return s.did.reset; });
    // Steps can differ in their number of outliers, so these stay a list of lists instead of
    // becoming a rectangular array.
    std::vector<std::vector<int>> outliers;
    for (const logged_step& s : log.steps) outliers.push_back(s.did.outliers);
    d["outliers"] = py::cast(outliers);
  } else {
    for (const char* name :
         {"paved", "splits", "budget", "contractions", "pieces", "reset", "outliers"})
      d[name] = none;
  }
  d["wall_time"] =
      log.timed ? column<double>(log, [](const logged_step& s) { return s.did.wall_time; }) : none;
  return d;
}

// A run's file opened for one of the readers of tools/log_reader.h; what they refuse is
// raised as bad input naming the file and the line.
template <typename Parse>
auto read_run_file(const std::filesystem::path& path, Parse parse) {
  // Binary mode keeps the bytes as they are in the file, without newline translation, on every
  // platform.
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened has no line to blame, so the line is given as 0.
  if (!in) throw input_error(path, 0, "cannot be read");
  try {
    // The parsers see only a stream and can report just a line and a reason. The path is added
    // here, which is why a run's file should be parsed through this function and not directly.
    return parse(in);
  } catch (const log_error& e) {
    throw input_error(path, e.line(), e.reason());
  }
}

// Tells the two formats apart by content and not by file name: a first line starting with the
// header "step,phase," means a table of estimates, anything else is parsed as a log.
mission_log read_estimate_file(const std::filesystem::path& path) {
  return read_run_file(path, [](std::istream& in) {
    std::string first;
    std::getline(in, first);
    // getline sets the end-of-file flag when the only line has no newline, and the fail flag too
    // when the file is empty. With the fail flag set, seekg would do nothing, so the flags are
    // cleared before going back to the start for the parser to read the first line again.
    in.clear();
    in.seekg(0);
    return first.starts_with("step,phase,") ? parse_estimate_table(in) : parse_log(in);
  });
}

// The pieces of each step of a paving table, (pieces, 3, 2) each, by step.
py::dict paving_pieces(const std::vector<paved_step>& steps) {
  // Keyed by the step number, not by position, so steps absent from the table are simply absent
  // from the dict. A step listed without pieces gets an array of shape (0, 3, 2).
  py::dict d;
  for (const paved_step& s : steps) {
    float_array pieces({static_cast<py::ssize_t>(s.pieces.size()), py::ssize_t{3}, py::ssize_t{2}});
    auto out = pieces.mutable_unchecked<3>();
    // The six bounds of a piece lie flat, two per component, so k / 2 is the component and k % 2
    // the bound: k = 3 goes to component 1, bound 1.
    for (std::size_t i = 0; i < s.pieces.size(); ++i)
      for (int k = 0; k < 6; ++k) out(i, k / 2, k % 2) = s.pieces[i][k];
    d[py::int_(s.step)] = pieces;
  }
  return d;
}

// The first line of a file when it is a comment ("%"), without the "%" and the blanks
// around; a byte-order mark before it is passed over, as the reading of observer.txt does.
std::string first_comment(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw input_error(path, 0, "cannot be read");
  std::string line;
  std::getline(in, line);
  // Dropping the three bytes of the mark brings the "%" to index 0, where the test below looks for
  // it and after which the search for the text starts.
  if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
  if (!line.starts_with('%')) return "";
  const std::size_t start = line.find_first_not_of(" \t", 1);
  const std::size_t end = line.find_last_not_of(" \t\r");
  return start == std::string::npos ? "" : line.substr(start, end - start + 1);
}
}  // namespace

void register_readers(py::module_& m) {
  m.def(
      "read_observer",
      [](const std::filesystem::path& path) {
        // make_tuple copies the settings and the map, because they are passed as lvalues, so the
        // Python objects outlive the local f.
        observer_file f = read_observer_file(path);
        return py::make_tuple(f.settings, f.map);
      },
      py::arg("path"), "The settings and the map of an observer.txt.");
  m.def("read_observer_title", &first_comment, py::arg("path"),
        "The first comment of an observer.txt (a simulated mission's description), or \"\".");
  m.def(
      "read_estimates",
      [](const std::filesystem::path& path) { return log_columns(read_estimate_file(path)); },
      py::arg("path"),
      "The steps of an info.txt or of a table of estimates: localised rows, phases, boxes, "
      "and from a table its steps, data rows, times and what each step did.");
  m.def(
      "read_samples",
      [](const std::filesystem::path& path) {
        // The order of the pointers is the order of the columns in the array: 0 is the time and 7
        // is extra. Changing it would silently change what Python reads from each column.
        const auv v(path);
        return columns_array({&v.time, &v.depth, &v.beam, &v.range, &v.heading, &v.turn_rate,
                              &v.propulsion, &v.extra});
      },
      py::arg("path"),
      "The samples of a data.txt as the replay reads them, shape (n, 8) in its columns.");
  m.def(
      "read_paving",
      [](const std::filesystem::path& path) {
        return paving_pieces(
            read_run_file(path, [](std::istream& in) { return parse_paving_table(in); }));
      },
      py::arg("path"), "The table of tavorin --paving: each step's kept pieces, (pieces, 3, 2).");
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
  // The columns are checked and converted to a log and poses before the evaluation starts, so an
  // array of the wrong shape raises ValueError without any result. The GIL stays held, as the
  // arrays are read on the way.
  m.def(
      "evaluate",
      [](const std::vector<int>& localised_row, const std::vector<bool>& dynamic,
         const float_array& boxes, bool lost, const float_array& truth, int window_size) {
        return evaluate(log_of(localised_row, dynamic, boxes, lost), poses_of(truth), window_size);
      },
      py::arg("localised_row"), py::arg("dynamic"), py::arg("boxes"), py::arg("lost"),
      py::arg("truth"), py::arg("window_size"));
  // Takes the same arguments as evaluate and converts them through the same two functions, so the
  // table and the summary of one run rest on identical input.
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
