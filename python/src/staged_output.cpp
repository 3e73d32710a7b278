// The staged output of files/ for the package's tools: their files put in place as a run
// puts its own (the folder's lock, each file created afresh in a private folder, all moved
// in together at the commit under an intent record that the next writer makes good), and
// the folder's lock alone, for a writer that holds a folder across several commits.
#include "files/staged_output.h"

#include <pybind11/stl/filesystem.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "binding.h"
#include "files/folder_lock.h"

namespace {
struct held_folder {
  std::optional<folder_lock> lock;
};

struct staged {
  std::unique_ptr<staged_output> output;

  staged_output& open() {
    if (!output) throw std::invalid_argument("the staged output is committed or closed");
    return *output;
  }
};

PyObject* folder_busy_type = nullptr;

// The message as an OSError of the given type; the bytes of a path that are no UTF-8 stay
// as surrogates, as os.fsdecode gives them.
[[noreturn]] void raise_os_error(PyObject* type, const char* what) {
  PyObject* message =
      PyUnicode_DecodeUTF8(what, static_cast<Py_ssize_t>(std::strlen(what)), "surrogateescape");
  if (message == nullptr) throw py::error_already_set();
  PyErr_SetObject(type, message);
  Py_DECREF(message);
  throw py::error_already_set();
}

// What files/ throws, raised as Python raises a file's errors: FolderBusy (an OSError)
// for a folder another run holds, OSError for the rest.
template <typename F>
auto as_os_errors(F f) -> decltype(f()) {
  try {
    return f();
  } catch (const folder_busy& e) {
    raise_os_error(folder_busy_type, e.what());
  } catch (const std::invalid_argument&) {
    throw;
  } catch (const std::runtime_error& e) {
    raise_os_error(PyExc_OSError, e.what());
  }
}
}  // namespace

void register_staged_output(py::module_& m) {
  static py::exception<folder_busy> busy(m, "FolderBusy", PyExc_OSError);
  folder_busy_type = busy.ptr();

  py::class_<held_folder>(m, "FolderLock",
                          "One writer per folder: the lock a run holds on its output folder "
                          "(files/folder_lock.h), held until close().")
      .def(py::init([](const std::filesystem::path& folder, bool exclusive) {
             return as_os_errors([&] {
               auto held = std::make_unique<held_folder>();
               held->lock.emplace(
                   folder, exclusive ? folder_lock::kind::exclusive : folder_lock::kind::shared);
               return held;
             });
           }),
           py::arg("folder"), py::arg("exclusive") = true,
           "Locks the folder; raises FolderBusy when another process holds it.")
      .def_property_readonly("held", [](const held_folder& h) { return h.lock.has_value(); })
      .def(
          "close", [](held_folder& h) { h.lock.reset(); }, "Lets the folder go.");

  py::class_<staged>(m, "StagedOutput",
                     "A tool's files for one folder, created afresh and moved in together by "
                     "commit(); whatever is not committed is removed by close().")
      .def(py::init([](const std::filesystem::path& folder, const held_folder* held) {
             if (held != nullptr && !held->lock)
               throw std::invalid_argument("the folder's lock was let go");
             return as_os_errors([&] {
               auto s = std::make_unique<staged>();
               s->output = held != nullptr ? std::make_unique<staged_output>(folder, *held->lock)
                                           : std::make_unique<staged_output>(folder);
               return s;
             });
           }),
           py::arg("folder"), py::arg("held") = nullptr,
           "Makes the folder when it is missing and takes its lock, unless held is the "
           "caller's FolderLock of it; raises FolderBusy when another run holds it.")
      .def(
          "create",
          [](staged& s, const std::filesystem::path& name) {
            staged_output& out = s.open();
            return as_os_errors([&] { return out.create(name).fd(); });
          },
          py::arg("name"),
          "A new empty file that is to take name in the folder: its file descriptor, which "
          "stays the staged output's (commit closes it).")
      .def(
          "commit",
          [](staged& s) {
            staged_output& out = s.open();
            as_os_errors([&] { out.commit(); });
            s.output.reset();
          },
          "Closes the files and moves them in, in the order they were created; when one "
          "cannot be moved in, every earlier file is put back and OSError raised.")
      .def(
          "close", [](staged& s) { s.output.reset(); },
          "Removes what is not committed and lets the folder go.");
}
