// Contractors for elementary constraints between a few intervals. Each narrows its
// interval arguments in place and never widens them; a constraint that cannot hold
// leaves an empty interval. The first argument is the constraint's result, then come
// the operands, last the direction: 1 narrows the result from the operands, -1 narrows
// the operands from the result, one after the other, each using the ones before.
#pragma once

#include <cmath>

#include "interval/interval.h"

TAVORIN_ROUNDING_BEGIN
// z = x + y and z = c + y
inline void Cadd(interval& z, interval& x, interval& y, int dir);
inline void Cadd(interval& z, const double& c, interval& y, int dir);
// z = x - y and z = c - y
inline void Csub(interval& z, interval& x, interval& y, int dir);
inline void Csub(interval& z, const double& c, interval& y, int dir);
// z = c * y and z = x * y
void Cmul(interval& z, const double& c, interval& y, int dir);
void Cmul(interval& z, interval& x, interval& y, int dir);
// y = x^2
void Csqr(interval& y, interval& x, int dir);
// y = sin x; backward also clips y to [-1, 1] and narrows x at its two ends only.
void Csin(interval& y, interval& x, int dir);
// y = cos x
void Ccos(interval& y, interval& x, int dir);
// Whether the backward Csin(y, x, -1) is sure to leave x as it is, because y is, bit for
// bit, sine_of_x = Sin(x): the sines of x's bounds then lie in y up to the error of
// reducing x by whole turns, far inside the widening Csin allows. Holds for bounds within
// 1e6 of 0, where that error stays below 1e-9; further out it answers false.
inline bool Csin_keeps(const interval& y, const interval& sine_of_x, const interval& x);
// z = c1 * y - c2 * x, the determinant of (c1, c2) and (x, y). Only the backward
// direction narrows anything; forward leaves every argument as it is.
void Cdet(interval& z, const double& c1, const double& c2, interval& x, interval& y, int dir);
// The same with interval coefficients, for coefficients known only as enclosures.
void Cdet(interval& z, const interval& c1, const interval& c2, interval& x, interval& y, int dir);

// The sums, the differences and Csin_keeps are defined here, so that they inline into the
// contractors of the map, which call them for every reading.
inline void Cadd(interval& z, interval& x, interval& y, int dir) {
  if (dir == 1) {
    z = Inter(z, x + y);
  } else if (dir == -1) {
    x = Inter(x, z - y);
    y = Inter(y, z - x);
  }
}

inline void Cadd(interval& z, const double& c, interval& y, int dir) {
  if (dir == 1) {
    z = Inter(z, interval(c) + y);
  } else if (dir == -1) {
    y = Inter(y, z - interval(c));
  }
}

inline void Csub(interval& z, interval& x, interval& y, int dir) {
  if (dir == 1) {
    z = Inter(z, x - y);
  } else if (dir == -1) {
    x = Inter(x, z + y);
    y = Inter(y, x - z);
  }
}

inline void Csub(interval& z, const double& c, interval& y, int dir) {
  if (dir == 1) {
    z = Inter(z, interval(c) - y);
  } else if (dir == -1) {
    y = Inter(y, interval(c) - z);
  }
}

inline bool Csin_keeps(const interval& y, const interval& sine_of_x, const interval& x) {
  constexpr double reach = 1e6;
  return !x.isempty && !y.isempty && same_bits(y, sine_of_x) && std::fabs(x.inf) <= reach &&
         std::fabs(x.sup) <= reach;
}
TAVORIN_ROUNDING_END
