// tavorin._core: the compiled part of the Python package. It only converts: every
// computation is the core's, and bad input raises tavorin._core.InputError (a ValueError)
// with the file, the line and what was expected, as the programs say it.
#include <pybind11/pybind11.h>

#include <stdexcept>
#include <string>

#include "binding.h"
#include "observer/data_file.h"
#include "tools/log_reader.h"

namespace {
// The error with its file and line as attributes, raised as the pending Python error.
void raise_input_error(const py::object& type, const char* what, const std::string& file,
                       int line) {
  py::object error = type(what);
  error.attr("file") = file;
  error.attr("line") = line;
  PyErr_SetObject(type.ptr(), error.ptr());
}
}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The compiled part of tavorin; use the package tavorin.";
  static py::exception<input_error> input_exception(m, "InputError", PyExc_ValueError);
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const input_error& e) {
      raise_input_error(input_exception, e.what(), e.file().string(), e.line());
    } catch (const log_error& e) {
      raise_input_error(input_exception, e.what(), "", e.line());
    }
  });
  register_intervals(m);
  register_interval_functions<rounding::nearest>(m);
  register_interval_functions<rounding::outward>(m);
  register_missions(m);
  register_replays(m);
  register_simulations(m);
  register_readers(m);
}
