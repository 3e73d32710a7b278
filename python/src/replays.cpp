// Replays from Python: a whole mission at once, in C++ with the GIL released, or one step
// at a time with the paving of a step on request. Both run the driver of tavorin's own
// replay, so the log and the table are the command line's byte for byte.
#include <Python.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "binding.h"
#include "mission/estimate_table.h"
#include "mission/mission_driver.h"

namespace {
// Passes every report on, and lets a pending Python signal (Ctrl-C in a notebook) stop the
// run after a step.
class interruptible : public status_relay {
 public:
  using status_relay::status_relay;
  // Called from inside the driver while replay or step has released the GIL, so it must be taken
  // again before touching Python. The report is relayed first, so the step that is interrupted has
  // still been passed on. A signal handler that raises, as Ctrl-C does by default, makes
  // PyErr_CheckSignals return non-zero; the exception then unwinds through the driver to the
  // Python caller.
  void step_done(int sample, int count, double time, const box& state) override {
    status_relay::step_done(sample, count, time, state);
    py::gil_scoped_acquire held;
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  }
};

// Both ways of replaying take their options from here, which keeps a stepped session and a whole
// replay configured alike. An unset sound_window is passed on unset instead of being replaced by
// true or false.
run_record record_of(int threads, bool guaranteed, std::optional<bool> sound_window) {
  run_record run;
  run.threads = threads;
  run.guaranteed = guaranteed;
  run.sound_window = sound_window;
  // The table gives each step's outliers, as tavorin --csv does.
  run.outliers = true;
  return run;
}

// What a replay gives back: the log, the rows of the table, and what smoothing takes.
struct replayed {
  // Kept as raw bytes and handed to Python as bytes, because its first line is not UTF-8 and a
  // conversion to str could fail.
  std::string log;
  run_summary summary;
  std::vector<estimate_row> rows;
  std::vector<localised_step> steps;
  // Filled only when smoothing was asked for. The Python properties use its being empty as the
  // sign to return None.
  std::vector<estimate_row> smoothed;
  bool guaranteed = false;
};

// The whole replay, the smoothed rows and the stepped session all get their text here, so they
// share one format.
std::string table_text(const std::vector<estimate_row>& rows) {
  std::ostringstream text;
  write_estimate_table(text, rows);
  return text.str();
}

// The columns of the rows as arrays, by the names of the table.
py::dict row_arrays(const std::vector<estimate_row>& rows) {
  // One vector per column, each receiving exactly one entry per row in the loop, so index i means
  // the same row in all the arrays.
  std::vector<int> step, localised_row, data_row, splits, budget, contractions, pieces;
  std::vector<bool> dynamic, lost, paved, reset;
  std::vector<double> time;
  std::vector<box> boxes;
  std::vector<std::vector<int>> outliers;
  for (const estimate_row& r : rows) {
    step.push_back(r.step);
    dynamic.push_back(r.dynamic);
    localised_row.push_back(r.localised_row);
    data_row.push_back(r.data_row);
    time.push_back(r.time);
    boxes.push_back(r.state);
    lost.push_back(r.lost);
    paved.push_back(r.paved);
    // The splits, the contractions and the pieces come from the row's paving record, while the
    // budget and the paved flag belong to the row itself.
    splits.push_back(r.paving.splits);
    budget.push_back(r.budget);
    contractions.push_back(r.paving.contractions);
    pieces.push_back(r.paving.kept);
    outliers.push_back(r.outlier_rows);
    reset.push_back(r.reset);
  }
  py::dict d;
  d["step"] = py::array(py::cast(step));
  d["dynamic"] = py::array(py::cast(dynamic));
  d["localised_row"] = py::array(py::cast(localised_row));
  d["data_row"] = py::array(py::cast(data_row));
  d["time"] = py::array(py::cast(time));
  d["boxes"] = boxes_array(boxes);
  d["lost"] = py::array(py::cast(lost));
  d["paved"] = py::array(py::cast(paved));
  d["splits"] = py::array(py::cast(splits));
  d["budget"] = py::array(py::cast(budget));
  d["contractions"] = py::array(py::cast(contractions));
  d["pieces"] = py::array(py::cast(pieces));
  // Left as a list of lists, since the rows can differ in how many outliers they have.
  d["outliers"] = outliers;
  d["reset"] = py::array(py::cast(reset));
  return d;
}

// Runs the driver to its end and collects the log, the rows and the localised steps. The input is
// taken by value, so moving it into the driver empties a copy and the Python mission can be
// replayed again.
replayed replay(mission_input input, int threads, bool guaranteed, std::optional<bool> sound_window,
                bool smooth) {
  replayed r;
  r.guaranteed = guaranteed;
  // From here to the return no Python object may be touched without taking the GIL back, which
  // interruptible does for its signal check. The lock is held again before pybind11 converts the
  // result.
  py::gil_scoped_release free;
  mission m;
  m.run = record_of(threads, guaranteed, sound_window);
  // Reports go from the driver to the recorder, then to the signal check, then to the silent end.
  // Each object is built on the ones declared above it, so their order matters both here and when
  // they are destroyed in reverse.
  silent_status silent;
  interruptible checked(silent);
  estimate_recorder rows(checked, m.obs);
  std::ostringstream log;
  mission_driver driver(m, std::move(input), log, rows, no_localisation_view());
  // All the work happens in the condition; step returns false once there is nothing left to do. An
  // interrupt leaves the loop as an exception, so no partial result is returned.
  while (driver.step()) {
  }
  r.summary = driver.summary();
  // The recorder learns from the summary whether the run was lost, so this comes after the last
  // step and before the rows are copied out.
  rows.finish(r.summary.lost);
  r.log = log.str();
  r.rows = rows.rows();
  r.steps = rows.steps();
  // Smoothing needs the finished rows and the localised steps together, so it can only run after
  // the whole replay.
  if (smooth) r.smoothed = smoothed_rows(r.rows, r.steps, m.obs.settings, m.obs.map, guaranteed);
  return r;
}

// Keeps the pieces of the latest paving when asked to.
class paving_keeper : public localisation_view, public paving_view {
 public:
  // Set before each step. When false, paving() hands out the view that keeps nothing, which spares
  // copying every piece.
  bool keep = false;
  std::vector<box> pieces;

  paving_view& paving() override {
    return keep ? static_cast<paving_view&>(*this) : no_paving_view();
  }
  // Each paving starts afresh, so if a step paves more than once only the pieces of its last
  // paving remain.
  void started(const box&) override { pieces.clear(); }
  void piece_kept(const box& piece) override { pieces.push_back(piece); }
};

// A mission stepped through from Python.
class estimator_session {
 public:
  // The driver is created in the body, and so held by pointer, because the run options must be in
  // m_ before it is built.
  estimator_session(mission_input input, int threads, bool guaranteed,
                    std::optional<bool> sound_window)
      : checked_(silent_), rows_(checked_, m_.obs) {
    m_.run = record_of(threads, guaranteed, sound_window);
    driver_ = std::make_unique<mission_driver>(m_, std::move(input), log_, rows_, keeper_);
  }

  // The row of the step, its localised box, whether it restarted, and its kept pieces when
  // asked for (none when the window was not yet full).
  py::object step(bool paving) {
    keeper_.keep = paving;
    // A step that does no paving never calls started, so without this the pieces of an earlier
    // step would be returned as its own.
    keeper_.pieces.clear();
    // Declared outside the block so that the result survives it: the GIL is released only for the
    // step itself and is back before any Python object is made.
    bool stepped;
    {
      py::gil_scoped_release free;
      stepped = driver_->step();
    }
    if (!stepped) return py::none();
    // On the step that ends the run the recorder is closed before its last row is read, so the
    // returned dict shows the row as finish leaves it.
    if (driver_->finished()) rows_.finish(driver_->summary().lost);
    // A successful step is taken to have recorded a row and a localised step, so the last of each
    // belongs to the step just made. After an unsuccessful one this would repeat an old row, hence
    // the earlier return of None.
    const estimate_row& row = rows_.rows().back();
    const localised_step& step = rows_.steps().back();
    py::dict d;
    d["step"] = row.step;
    d["dynamic"] = row.dynamic;
    d["localised_row"] = row.localised_row;
    d["data_row"] = row.data_row;
    d["time"] = row.time;
    d["box"] = box_array(row.state);
    d["lost"] = row.lost;
    d["localised"] = box_array(step.localised);
    d["reset"] = step.reset;
    // Read from the observer's record of its latest step, which is valid only until the next call
    // to step.
    d["paved"] = m_.obs.last_step.paved;
    if (paving) d["pieces"] = boxes_array(keeper_.pieces);
    return d;
  }

  bool finished() const { return driver_->finished(); }
  std::string log() const { return log_.str(); }
  std::string table() const { return table_text(rows_.rows()); }
  py::dict rows() const { return row_arrays(rows_.rows()); }
  const observer& obs() const { return m_.obs; }

 private:
  // Members are built in this order, whatever the initialiser list says: rows_ needs m_ and
  // checked_, and checked_ needs silent_. driver_ stands last so that it is destroyed first, while
  // the objects it was given still exist.
  mission m_;
  silent_status silent_;
  interruptible checked_;
  estimate_recorder rows_;
  std::ostringstream log_;
  paving_keeper keeper_;
  std::unique_ptr<mission_driver> driver_;
};
}  // namespace

void register_replays(py::module_& m) {
  py::class_<run_summary>(m, "Summary", "The counts of a replay.")
      .def_readonly("samples", &run_summary::samples)
      .def_readonly("static_steps", &run_summary::static_steps)
      .def_readonly("dynamic_steps", &run_summary::dynamic_steps)
      .def_readonly("lost", &run_summary::lost)
      .def_readonly("resets", &run_summary::resets)
      .def_property_readonly("warnings",
                             [](const run_summary& s) {
                               // The warnings are turned into plain strings on every access, so
                               // input_warning needs no Python class of its own.
                               std::vector<std::string> texts;
                               for (const input_warning& w : s.warnings) texts.push_back(w.text());
                               return texts;
                             })
      .def("__repr__", [](const run_summary& s) { return "<Summary " + counts_text(s) + ">"; });

  py::class_<replayed>(m, "Replayed", "What a replay gives back.")
      .def_property_readonly(
          "log", [](const replayed& r) { return py::bytes(r.log); },
          "The bytes of info.txt (its first line in Windows-1252).")
      .def_readonly("summary", &replayed::summary)
      .def_readonly("guaranteed", &replayed::guaranteed)
      .def_property_readonly(
          "table", [](const replayed& r) { return table_text(r.rows); },
          "The text of the table of estimates (tavorin --csv).")
      .def_property_readonly("smoothed_table",
                             [](const replayed& r) -> py::object {
                               // None stands for a replay without smoothing, and also for one
                               // whose smoothing gave no rows.
                               if (r.smoothed.empty()) return py::none();
                               return py::str(table_text(r.smoothed));
                             })
      .def_property_readonly("rows", [](const replayed& r) { return row_arrays(r.rows); })
      .def_property_readonly("smoothed_rows",
                             [](const replayed& r) -> py::object {
                               if (r.smoothed.empty()) return py::none();
                               return row_arrays(r.smoothed);
                             })
      .def_property_readonly("resets", [](const replayed& r) {
        // Taken from the localised steps and not from the rows, so its length is the number of
        // localised steps.
        std::vector<bool> reset;
        for (const localised_step& s : r.steps) reset.push_back(s.reset);
        return py::array(py::cast(reset));
      });

  m.def("replay", &replay, py::arg("mission"), py::arg("threads") = 1,
        py::arg("guaranteed") = false, py::arg("sound_window") = py::none(),
        py::arg("smooth") = false,
        "Replays the whole mission as tavorin does, with the GIL released.");

  py::class_<estimator_session>(m, "EstimatorSession", "A mission replayed a step at a time.")
      .def(py::init<mission_input, int, bool, std::optional<bool>>(), py::arg("mission"),
           py::arg("threads") = 1, py::arg("guaranteed") = false,
           py::arg("sound_window") = py::none())
      .def("step", &estimator_session::step, py::arg("paving") = false)
      .def_property_readonly("finished", &estimator_session::finished)
      .def_property_readonly("log", [](const estimator_session& e) { return py::bytes(e.log()); })
      .def_property_readonly("table", &estimator_session::table)
      .def_property_readonly("rows", &estimator_session::rows)
      .def_property_readonly("state",
                             [](const estimator_session& e) { return box_array(e.obs().state); });
}
