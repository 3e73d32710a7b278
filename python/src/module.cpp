// tavorin._core: the compiled part of the Python package. It only converts: every
// computation is the core's, and bad input raises tavorin._core.InputError (a ValueError)
// with the file, the line and what was expected, as the programs say it.
#include <pybind11/pybind11.h>

#include <stdexcept>
#include <string>

#include "binding.h"
#include "files/build_version.h"
#include "observer/data_file.h"
#include "tools/log_reader.h"
#include "tools/truth_file.h"

namespace {
// Text from C++ as a str: the bytes of a path that are no UTF-8 stay as surrogates, as
// os.fsdecode gives them.
py::str text_of(const std::string& bytes) {
  PyObject* text =
      PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "surrogateescape");
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

// The error with its file and line as attributes, raised as the pending Python error.
void raise_input_error(const py::object& type, const char* what, const std::string& file,
                       int line) {
  py::object error = type(text_of(what));
  error.attr("file") = text_of(file);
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
    } catch (const truth_error& e) {
      raise_input_error(input_exception, e.what(), e.file().string(), e.line());
    }
  });
  register_intervals(m);
  register_interval_functions<rounding::nearest>(m);
  register_interval_functions<rounding::outward>(m);
  register_missions(m);
  register_replays(m);
  register_simulations(m);
  register_readers(m);
  register_staged_output(m);
  m.attr("__version__") = tavorin_version();
  m.def("version_line", &version_line, py::arg("program"),
        "The line a program's --version prints: PROGRAM VERSION (commit COMMIT).");
  m.def("version_word", &version_word,
        "The version and the commit in one word, VERSION+COMMIT, as the tables carry it.");
}
