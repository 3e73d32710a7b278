#include "interval/interval.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

namespace {
constexpr double infinity = std::numeric_limits<double>::infinity();
}

interval operator+(const interval& x, const interval& y) {
  if (x.isempty || y.isempty) return interval();
  return interval(x.inf + y.inf, x.sup + y.sup);
}

interval operator-(const interval& x) {
  if (x.isempty) return interval();
  return interval(-x.sup, -x.inf);
}

interval operator-(const interval& x, const interval& y) {
  if (x.isempty || y.isempty) return interval();
  return x + (-y);
}

interval operator*(double c, const interval& x) {
  if (x.isempty) return interval();
  return interval(c * x.inf, c * x.sup);
}

// Sign classes in the order they are tested: non-negative, non-positive, straddling 0.
namespace {
enum class sign { positive, negative, mixed };

sign lower_sign(double lo, double hi) {
  if (lo >= 0) return sign::positive;
  if (hi <= 0) return sign::negative;
  return sign::mixed;
}
}  // namespace

interval operator*(const interval& x, const interval& y) {
  if (x.isempty || y.isempty) return interval();
  const double a = x.inf, c = x.sup, b = y.inf, d = y.sup;
  const sign sx = lower_sign(a, c), sy = lower_sign(b, d);
  switch (sx) {
    case sign::positive:
      if (sy == sign::positive) return interval(a * b, c * d);
      if (sy == sign::negative) return interval(c * b, a * d);
      return interval(c * b, c * d);
    case sign::negative:
      if (sy == sign::positive) return interval(a * d, c * b);
      if (sy == sign::negative) return interval(c * d, a * b);
      return interval(a * d, a * b);
    case sign::mixed:
      if (sy == sign::positive) return interval(a * d, c * d);
      if (sy == sign::negative) return interval(c * b, a * b);
      return interval(std::min(a * d, c * b), std::max(a * b, c * d));
  }
  return interval();
}

interval operator/(const interval& x, const interval& y) {
  if (x.isempty || y.isempty) return interval();
  const double a = x.inf, c = x.sup, b = y.inf, d = y.sup;
  if (b > 0) {
    if (a >= 0) return interval(a / d, c / b);
    if (c < 0) return interval(a / b, c / d);
    return interval(a / b, c / b);
  }
  // A divisor that holds 0, even as an end point, gives the whole line.
  if (d >= 0) return interval(-infinity, infinity);
  if (a >= 0) return interval(c / d, a / b);
  if (c < 0) return interval(c / b, a / d);
  return interval(c / d, a / d);
}

double Width(const interval& x) { return x.isempty ? -1 : x.sup - x.inf; }

double Center(const interval& x) { return x.isempty ? infinity : (x.sup + x.inf) * 0.5; }

interval Inter(const interval& x, const interval& y) {
  if (x.isempty || y.isempty || x.inf > y.sup || y.inf > x.sup) return interval();
  interval r;
  r.inf = std::max(x.inf, y.inf);
  r.sup = std::min(x.sup, y.sup);
  r.isempty = false;
  return r;
}

interval Hull(const interval& x, const interval& y) {
  if (x.isempty) return y;
  if (y.isempty) return x;
  interval r;
  r.inf = std::min(x.inf, y.inf);
  r.sup = std::max(x.sup, y.sup);
  r.isempty = false;
  return r;
}

interval Hull(const std::vector<interval>& v) {
  if (v.empty()) return interval();
  interval r = v[0];
  for (std::size_t i = 1; i < v.size(); ++i) r = Hull(r, v[i]);
  return r;
}

interval Inflate(const interval& x, double r) {
  interval e(x.inf - r, x.sup + r);
  e.isempty = x.isempty;
  return e;
}

bool In(double v, const interval& x) {
  if (x.isempty) return false;
  const interval e = Inflate(x, 1e-6);
  if (e.inf > v) return false;
  if (v > e.sup) return false;
  return true;
}

std::ostream& operator<<(std::ostream& os, const interval& x) {
  if (x.isempty) return os << "EmptyInterval";
  if (!(x.inf < x.sup) && !(x.inf > x.sup)) return os << x.inf;
  os << "[";
  os.precision(14);
  os << x.inf << ", ";
  os.precision(14);
  os << x.sup << "] ";
  return os;
}
