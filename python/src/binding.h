// What the parts of the binding share: the conversions of boxes to and from numpy arrays,
// and the functions each source registers into the module. An empty interval is a pair of
// NaN bounds in an array, so that arrays stay plain floats.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <vector>

#include "interval/interval.h"
#include "interval/rounding.h"
#include "sets/box.h"

namespace py = pybind11;

using float_array = py::array_t<double, py::array::c_style | py::array::forcecast>;

// An (n, 2) array of bounds, NaN for an empty interval.
float_array interval_array(const std::vector<interval>& v);
std::vector<interval> array_intervals(const float_array& a);
// (dim, 2), and (count, dim, 2) for boxes of one dimension.
float_array box_array(const box& b);
box array_box(const float_array& a);
float_array boxes_array(const std::vector<box>& boxes, int dim = 3);
// Columns of equal length side by side, (rows, columns).
float_array columns_array(const std::vector<const std::vector<double>*>& columns);

void register_intervals(py::module_& m);
template <rounding R>
void register_interval_functions(py::module_& m);
template <>
void register_interval_functions<rounding::nearest>(py::module_& m);
template <>
void register_interval_functions<rounding::outward>(py::module_& m);
void register_missions(py::module_& m);
void register_replays(py::module_& m);
void register_simulations(py::module_& m);
void register_readers(py::module_& m);
void register_staged_output(py::module_& m);
