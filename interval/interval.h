// The number type of the whole system: a closed range [inf, sup] of reals, or the
// empty set. Emptiness is carried by the flag alone; the empty interval is stored
// with both bounds -999, and code that reads the fields sees those bounds.
// Bounds are plain doubles in round-to-nearest, with no outward rounding.
#pragma once

#include <iosfwd>
#include <vector>

struct interval {
  double inf = -999;
  double sup = -999;
  bool isempty = true;

  // The empty interval.
  constexpr interval() = default;
  // The point [v, v].
  constexpr explicit interval(double v) : inf(v), sup(v), isempty(false) {}
  // [min(a, b), max(a, b)]; with a NaN the arguments keep their order.
  constexpr interval(double a, double b) : inf(a), sup(b), isempty(false) {
    if (!(a < b) && (a >= b)) {
      inf = b;
      sup = a;
    }
  }

  // Same stored bounds and flag.
  friend bool operator==(const interval&, const interval&) = default;
};

interval operator+(const interval& x, const interval& y);
interval operator-(const interval& x);
interval operator-(const interval& x, const interval& y);
interval operator*(double c, const interval& x);
interval operator*(const interval& x, const interval& y);
interval operator/(const interval& x, const interval& y);

// -1 for the empty interval.
double Width(const interval& x);
// +infinity for the empty interval.
double Center(const interval& x);
// Intervals that touch in one point meet in that point; only a strict gap is empty.
interval Inter(const interval& x, const interval& y);
// An empty operand is ignored.
interval Hull(const interval& x, const interval& y);
interval Hull(const std::vector<interval>& v);
// Widened by r on both sides; an empty interval stays empty.
interval Inflate(const interval& x, double r);
// v lies in x widened by the absolute tolerance 1e-6.
bool In(double v, const interval& x);

// "EmptyInterval", a lone number for equal bounds, or "[inf, sup] " written with
// 14 significant digits; that precision stays set on the stream afterwards.
std::ostream& operator<<(std::ostream& os, const interval& x);
