// The interval functions and contractors of one rounding, as a submodule: compiled once as
// it is, rounded to nearest (tavorin._core.nearest), and once with outward rounding
// (tavorin._core.outward), as the core is. Each function takes an Interval, or an array of
// shape (n, 2) of bounds for n intervals at once.
#include <pybind11/stl.h>

#include <functional>
#include <string>
#include <vector>

#include "binding.h"
#include "interval/contractors.h"
#include "interval/functions.h"
#include "sets/paving.h"
#include "sets/relaxed_intersection.h"

namespace {
// A Python callable as a contractor of the paving: it takes a Box and returns the box
// narrowed. The paving calls it on one thread.
struct python_contractor {
  py::function contract_box;
  void contract(box& X) const { X = contract_box(X).template cast<box>(); }
};

// Records the kept pieces of a paving.
struct kept_pieces : paving_view {
  std::vector<box> pieces;
  void piece_kept(const box& piece) override { pieces.push_back(piece); }
};

template <class F>
void unary(py::module_& m, const char* name, F f, const char* doc) {
  m.def(
      name, [f](const interval& x) { return f(x); }, py::arg("x"), doc);
  m.def(
      name,
      [f](const float_array& a) {
        std::vector<interval> v = array_intervals(a);
        for (interval& x : v) x = f(x);
        return interval_array(v);
      },
      py::arg("bounds"));
}

template <class F>
void binary(py::module_& m, const char* name, F f, const char* doc) {
  m.def(
      name, [f](const interval& x, const interval& y) { return f(x, y); }, py::arg("x"),
      py::arg("y"), doc);
  m.def(
      name,
      [f](const float_array& a, const float_array& b) {
        std::vector<interval> x = array_intervals(a);
        const std::vector<interval> y = array_intervals(b);
        if (x.size() != y.size()) throw std::invalid_argument("the arrays hold different counts");
        for (std::size_t i = 0; i < x.size(); ++i) x[i] = f(x[i], y[i]);
        return interval_array(x);
      },
      py::arg("x"), py::arg("y"));
}
}  // namespace

template <>
void register_interval_functions<rounding_mode>(py::module_& parent) {
  py::module_ m = parent.def_submodule(
      outward ? "outward" : "nearest",
      outward ? "Interval operations with every bound rounded outward: each result encloses "
                "the exact one."
              : "Interval operations rounded to nearest, as the default replay computes.");
  binary(
      m, "add", [](const interval& x, const interval& y) { return x + y; }, "x + y");
  binary(
      m, "sub", [](const interval& x, const interval& y) { return x - y; }, "x - y");
  binary(
      m, "mul", [](const interval& x, const interval& y) { return x * y; }, "x * y");
  binary(
      m, "div", [](const interval& x, const interval& y) { return x / y; },
      "x / y; a divisor holding 0 gives the whole line.");
  binary(
      m, "inter", [](const interval& x, const interval& y) { return Inter(x, y); },
      "The intersection; intervals that touch meet in one point.");
  binary(
      m, "hull", [](const interval& x, const interval& y) { return Hull(x, y); },
      "The smallest interval holding both; an empty one is left out.");
  unary(
      m, "neg", [](const interval& x) { return -x; }, "-x");
  unary(
      m, "sqr", [](const interval& x) { return Sqr(x); }, "x squared.");
  unary(
      m, "sqrt", [](const interval& x) { return Sqrt(x); }, "The root of x's non-negative part.");
  unary(
      m, "sin", [](const interval& x) { return Sin(x); }, "The sine of x (radians).");
  unary(
      m, "cos", [](const interval& x) { return Cos(x); }, "The cosine of x (radians).");
  m.def("modulo", &Modulo, py::arg("x"), py::arg("period"),
        "x shifted by whole periods so that its lower bound lies in [0, period).");
  m.def("inflate", &Inflate, py::arg("x"), py::arg("radius"), "x widened by radius each side.");
  m.def("contains", &In, py::arg("value"), py::arg("x"),
        "Whether value lies in x widened by the tolerance 1e-6.");

  // The contractors narrow the Intervals given in place; they return nothing.
  m.def(
      "cadd", [](interval& z, interval& x, interval& y) { Cadd(z, x, y, -1); }, py::arg("z"),
      py::arg("x"), py::arg("y"), "Narrows x and y to z = x + y.");
  m.def(
      "csub", [](interval& z, interval& x, interval& y) { Csub(z, x, y, -1); }, py::arg("z"),
      py::arg("x"), py::arg("y"), "Narrows x and y to z = x - y.");
  m.def(
      "cmul", [](interval& z, interval& x, interval& y) { Cmul(z, x, y, -1); }, py::arg("z"),
      py::arg("x"), py::arg("y"), "Narrows x and y to z = x * y.");
  m.def(
      "csqr", [](interval& y, interval& x) { Csqr(y, x, -1); }, py::arg("y"), py::arg("x"),
      "Narrows x to y = x^2.");
  m.def(
      "csin", [](interval& y, interval& x) { Csin(y, x, -1); }, py::arg("y"), py::arg("x"),
      "Narrows y to [-1, 1] and x to y = sin x.");
  m.def(
      "ccos", [](interval& y, interval& x) { Ccos(y, x, -1); }, py::arg("y"), py::arg("x"),
      "Narrows x to y = cos x.");
  m.def(
      "cdet",
      [](interval& z, double c1, double c2, interval& x, interval& y) {
        Cdet(z, c1, c2, x, y, -1);
      },
      py::arg("z"), py::arg("c1"), py::arg("c2"), py::arg("x"), py::arg("y"),
      "Narrows x and y to z = c1 y - c2 x.");

  // The sets built on them; the paving and the relaxed intersection compare bounds only,
  // and run as the core's do whatever the rounding.
  m.def(
      "relaxed_intersection",
      [](const box& target, int q, const std::vector<box>& inputs) {
        box result = target;
        RelaxedIntersection(result, q, inputs);
        return result;
      },
      py::arg("target"), py::arg("q"), py::arg("boxes"),
      "The target narrowed to the hull of the points that lie in at least q of the boxes.");
  m.def(
      "pave",
      [](const py::function& contract, const box& start, int budget) {
        kept_pieces kept;
        const box hull = Sivia(python_contractor{contract}, start, budget, kept);
        return py::make_tuple(hull, kept.pieces);
      },
      py::arg("contract"), py::arg("start"), py::arg("budget"),
      "Paves start by bisection within budget splits, contract(Box) -> Box narrowing each "
      "piece to its fixpoint: (the hull of the kept pieces, the kept pieces).");
}
