// Interval and Box as Python values, with the operators rounded to nearest; the other
// rounding's operations are functions of tavorin._core.outward.
#include <pybind11/stl.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "binding.h"
#include "interval/shortest_text.h"

namespace {
// NaN differs even from itself, so array entries are tested with std::isnan; a comparison with ==
// would miss them.
constexpr double no_bound = std::numeric_limits<double>::quiet_NaN();

std::string interval_repr(const interval& x) {
  if (x.isempty) return "Interval()";
  return "Interval(" + shortest_text(x.inf) + ", " + shortest_text(x.sup) + ")";
}

// Python's index from 0 becomes the box's from 1: in a box of 3, both 2 and -1 reach b[3], while 3
// and -4 raise IndexError, which also ends a Python for loop over the box. The reference lets
// __setitem__ write into the box; __getitem__ returns a copy, so narrowing box[0] in place leaves
// the box unchanged until the result is assigned back.
interval& coordinate(box& b, int k) {
  if (k < 0) k += b.dim();
  if (k < 0 || k >= b.dim()) throw py::index_error("coordinate out of range");
  return b[k + 1];
}
}  // namespace

float_array interval_array(const std::vector<interval>& v) {
  float_array a({static_cast<py::ssize_t>(v.size()), py::ssize_t{2}});
  auto out = a.mutable_unchecked<2>();
  for (std::size_t i = 0; i < v.size(); ++i) {
    out(i, 0) = v[i].isempty ? no_bound : v[i].inf;
    out(i, 1) = v[i].isempty ? no_bound : v[i].sup;
  }
  return a;
}

std::vector<interval> array_intervals(const float_array& a) {
  if (a.ndim() != 2 || a.shape(1) != 2)
    throw std::invalid_argument("expected an array of shape (n, 2), lower and upper bounds");
  auto in = a.unchecked<2>();
  // The intervals start out empty, so a row with two NaN bounds needs no work; other rows go to
  // the interval constructor.
  std::vector<interval> v(static_cast<std::size_t>(a.shape(0)));
  for (py::ssize_t i = 0; i < a.shape(0); ++i)
    if (!std::isnan(in(i, 0)) || !std::isnan(in(i, 1))) v[i] = interval(in(i, 0), in(i, 1));
  return v;
}

float_array box_array(const box& b) {
  std::vector<interval> v;
  for (int k = 1; k <= b.dim(); ++k) v.push_back(b[k]);
  return interval_array(v);
}

box array_box(const float_array& a) {
  const std::vector<interval> v = array_intervals(a);
  // Row k of the array becomes coordinate k + 1, so a (3, 2) array gives a box of dimension 3.
  box b(static_cast<int>(v.size()));
  for (std::size_t k = 0; k < v.size(); ++k) b[static_cast<int>(k) + 1] = v[k];
  return b;
}

float_array boxes_array(const std::vector<box>& boxes, int dim) {
  float_array a({static_cast<py::ssize_t>(boxes.size()), py::ssize_t{dim}, py::ssize_t{2}});
  auto out = a.mutable_unchecked<3>();
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (int k = 0; k < dim; ++k) {
      // The dimension is tested first so that no coordinate past the box's end is read. With dim
      // 3, a box of dimension 2 gets NaN in its third row and one of dimension 4 loses its fourth
      // coordinate; an empty interval blanks its own row alone.
      const bool there = k < boxes[i].dim() && !boxes[i][k + 1].isempty;
      out(i, k, 0) = there ? boxes[i][k + 1].inf : no_bound;
      out(i, k, 1) = there ? boxes[i][k + 1].sup : no_bound;
    }
  return a;
}

void register_intervals(py::module_& m) {
  // A float operand is wrapped as a point interval, except in products, which take the number
  // itself. The reflected forms receive the right-hand operand first and have to swap: 5 -
  // Interval(1, 2) calls __rsub__ with a = [1, 2] and b = 5 and gives [3, 4]. pybind11 tries the
  // overloads of a name in the order they are defined here.
  py::class_<interval>(m, "Interval",
                       "A closed range [lo, hi] of reals, or the empty set. The operators round "
                       "to nearest; tavorin.outward has them rounded outward.")
      .def(py::init<>(), "The empty interval.")
      .def(py::init<double>(), py::arg("point"), "The point [v, v].")
      .def(py::init<double, double>(), py::arg("lo"), py::arg("hi"), "[min(lo, hi), max(lo, hi)].")
      .def_property_readonly("lo", [](const interval& x) { return x.isempty ? no_bound : x.inf; })
      .def_property_readonly("hi", [](const interval& x) { return x.isempty ? no_bound : x.sup; })
      .def_property_readonly("is_empty", [](const interval& x) { return x.isempty; })
      .def("width", &Width, "hi - lo; -1 for the empty interval.")
      .def("center", &Center, "(lo + hi) / 2; infinity for the empty interval.")
      .def("__contains__",
           [](const interval& x, double v) { return !x.isempty && x.inf <= v && v <= x.sup; })
      .def("__eq__", [](const interval& a, const interval& b) { return a == b; })
      .def("__repr__", &interval_repr)
      .def("__add__", [](const interval& a, const interval& b) { return a + b; })
      .def("__add__", [](const interval& a, double b) { return a + interval(b); })
      .def("__radd__", [](const interval& a, double b) { return interval(b) + a; })
      .def("__sub__", [](const interval& a, const interval& b) { return a - b; })
      .def("__sub__", [](const interval& a, double b) { return a - interval(b); })
      .def("__rsub__", [](const interval& a, double b) { return interval(b) - a; })
      .def("__mul__", [](const interval& a, const interval& b) { return a * b; })
      .def("__mul__", [](const interval& a, double b) { return b * a; })
      .def("__rmul__", [](const interval& a, double b) { return b * a; })
      .def("__truediv__", [](const interval& a, const interval& b) { return a / b; })
      .def("__truediv__", [](const interval& a, double b) { return a / interval(b); })
      .def("__rtruediv__", [](const interval& a, double b) { return interval(b) / a; })
      .def("__neg__", [](const interval& a) { return -a; });

  // The constructors are told apart by their argument: an int gives empty intervals, a list of
  // Interval objects is tried next, and an array of bounds does not fit that and goes to
  // array_box.
  py::class_<box>(m, "Box",
                  "A vector of intervals, numbered from 0 here (x, y, heading for a pose). "
                  "Empty when one of its intervals is.")
      .def(py::init<int>(), py::arg("dim"), "dim empty intervals.")
      .def(py::init([](const std::vector<interval>& v) {
             box b(static_cast<int>(v.size()));
             for (std::size_t k = 0; k < v.size(); ++k) b[static_cast<int>(k) + 1] = v[k];
             return b;
           }),
           py::arg("intervals"))
      .def(py::init(&array_box), py::arg("bounds"),
           "From an array of shape (dim, 2), NaN bounds for an empty interval.")
      .def("__len__", &box::dim)
      .def("__getitem__", [](box& b, int k) { return coordinate(b, k); })
      .def("__setitem__", [](box& b, int k, const interval& x) { coordinate(b, k) = x; })
      .def_property_readonly("is_empty", &box::is_empty)
      .def("max_width", &box::max_width, "The width of the widest interval.")
      .def(
          "bisect",
          [](const box& b) {
            // The box itself is left as it was; both halves are written into fresh boxes and
            // handed to Python as a pair.
            box lower, upper;
            b.bisect(lower, upper);
            return py::make_tuple(lower, upper);
          },
          "Splits the widest interval slightly above its midpoint: (lower, upper).")
      .def("to_array", &box_array, "The bounds as an array of shape (dim, 2).")
      .def("__eq__", [](const box& a, const box& b) { return a == b; })
      .def("__repr__", [](const box& b) {
        // Built from interval_repr so that the text reads as a constructor call: two empty
        // intervals give Box([Interval(), Interval()]).
        std::string text = "Box([";
        for (int k = 1; k <= b.dim(); ++k) text += (k > 1 ? ", " : "") + interval_repr(b[k]);
        return text + "])";
      });
}
