// The number type of the whole system: a closed range [inf, sup] of reals, or the
// empty set. Emptiness is carried by the flag alone; the empty interval is stored
// with both bounds -999, and code that reads the fields sees those bounds.
// Bounds are plain doubles in round-to-nearest. Compiled with outward rounding
// (interval/rounding.h), every operation below steps the bounds it may have rounded
// outward, so that its result encloses the exact one; the code is the same.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <vector>

#include "interval/rounding.h"

struct interval {
  double inf = -999;
  double sup = -999;
  bool isempty = true;

  // The empty interval.
  constexpr interval() = default;
  // The point [v, v].
  constexpr explicit interval(double v) : inf(v), sup(v), isempty(false) {}
  // [min(a, b), max(a, b)]; with a NaN the arguments keep their order.
  // a >= b fails both for a < b and for a NaN, so it alone decides the swap. Every operation
  // ends here, so it is inlined always: the larger code of outward rounding would otherwise
  // keep it out of line. Shared by both roundings, it is the same code in each.
  TAVORIN_INLINE constexpr interval(double a, double b)
      : inf(a >= b ? b : a), sup(a >= b ? a : b), isempty(false) {}

  // Same stored bounds and flag.
  friend bool operator==(const interval&, const interval&) = default;
};

// The same bits in both bounds and the same flag: unlike ==, tells -0 from 0 and a NaN
// equals itself, so that a result computed from one stands for the other.
inline bool same_bits(const interval& a, const interval& b) {
  return std::bit_cast<std::uint64_t>(a.inf) == std::bit_cast<std::uint64_t>(b.inf) &&
         std::bit_cast<std::uint64_t>(a.sup) == std::bit_cast<std::uint64_t>(b.sup) &&
         a.isempty == b.isempty;
}

// "EmptyInterval", a lone number for equal bounds, or "[inf, sup] " written with
// 14 significant digits; that precision stays set on the stream afterwards.
std::ostream& operator<<(std::ostream& os, const interval& x);
// The bounds as the two lanes of one register, and back: the lower one first.
TAVORIN_INLINE __m128d bounds(const interval& x) { return _mm_loadu_pd(&x.inf); }
TAVORIN_INLINE interval from_bounds(__m128d v) {
  return interval(_mm_cvtsd_f64(v), _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)));
}

// The same texts, each lower bound rounded down and each upper bound rounded up at the
// digits written, so that the text encloses x; equal bounds are written alone only when
// their text is exact, else as a bracketed interval. Infinities and NaN keep their texts.
std::ostream& write_enclosure(std::ostream& os, const interval& x);

TAVORIN_ROUNDING_BEGIN
inline interval operator+(const interval& x, const interval& y);
inline interval operator-(const interval& x);
inline interval operator-(const interval& x, const interval& y);
inline interval operator*(double c, const interval& x);
inline interval operator*(const interval& x, const interval& y);
inline interval operator/(const interval& x, const interval& y);

interval Hull(const std::vector<interval>& v);
// Widened by r on both sides; an empty interval stays empty.
inline interval Inflate(const interval& x, double r);
// v lies in x widened by the absolute tolerance 1e-6 (with outward rounding, by the double
// just above 1e-6, which the exact tolerance does not exceed).
inline bool In(double v, const interval& x);
TAVORIN_ROUNDING_END

// Exact in both roundings: differences of bounds are measures, not enclosures.
// -1 for the empty interval.
inline double Width(const interval& x);
// +infinity for the empty interval.
inline double Center(const interval& x);
// Intervals that touch in one point meet in that point; only a strict gap is empty.
inline interval Inter(const interval& x, const interval& y);
// An empty operand is ignored.
inline interval Hull(const interval& x, const interval& y);

// The operations below are defined here so that they inline into their callers.
TAVORIN_ROUNDING_BEGIN

TAVORIN_INLINE interval operator+(const interval& x, const interval& y) {
  if (x.isempty || y.isempty) return interval();
  if constexpr (outward) {
    return from_bounds(add_outward(bounds(x), bounds(y)));
  }
  return interval(add_down(x.inf, y.inf), add_up(x.sup, y.sup));
}

TAVORIN_INLINE interval operator-(const interval& x) {
  if (x.isempty) return interval();
  return interval(-x.sup, -x.inf);
}

TAVORIN_INLINE interval operator-(const interval& x, const interval& y) {
  if (x.isempty || y.isempty) return interval();
  return x + (-y);
}

TAVORIN_INLINE interval operator*(double c, const interval& x) {
  if (x.isempty) return interval();
  if constexpr (outward) {
    if (c < 0) return interval(mul_down(c, x.sup), mul_up(c, x.inf));
    return interval(mul_down(c, x.inf), mul_up(c, x.sup));
  }
  return interval(c * x.inf, c * x.sup);
}

// The sign case of each operand is tested in the order non-negative, non-positive, straddling
// 0, and only the products that case needs are taken.
TAVORIN_INLINE interval operator*(const interval& x, const interval& y) {
  if (x.isempty || y.isempty) return interval();
  const double a = x.inf, c = x.sup, b = y.inf, d = y.sup;
  if (a >= 0) {
    if (b >= 0) return interval(mul_down(a, b), mul_up(c, d));
    if (d <= 0) return interval(mul_down(c, b), mul_up(a, d));
    return interval(mul_down(c, b), mul_up(c, d));
  }
  if (c <= 0) {
    if (b >= 0) return interval(mul_down(a, d), mul_up(c, b));
    if (d <= 0) return interval(mul_down(c, d), mul_up(a, b));
    return interval(mul_down(a, d), mul_up(a, b));
  }
  if (b >= 0) return interval(mul_down(a, d), mul_up(c, d));
  if (d <= 0) return interval(mul_down(c, b), mul_up(a, b));
  return interval(std::min(mul_down(a, d), mul_down(c, b)), std::max(mul_up(a, b), mul_up(c, d)));
}

TAVORIN_INLINE interval operator/(const interval& x, const interval& y) {
  if (x.isempty || y.isempty) return interval();
  const double a = x.inf, c = x.sup, b = y.inf, d = y.sup;
  if (b > 0) {
    if (a >= 0) return interval(div_down(a, d), div_up(c, b));
    if (c < 0) return interval(div_down(a, b), div_up(c, d));
    return interval(div_down(a, b), div_up(c, b));
  }
  // A divisor that holds 0, even as an end point, gives the whole line.
  if (d >= 0) {
    return interval(-std::numeric_limits<double>::infinity(),
                    std::numeric_limits<double>::infinity());
  }
  if (a >= 0) return interval(div_down(c, d), div_up(a, b));
  if (c < 0) return interval(div_down(c, b), div_up(a, d));
  return interval(div_down(c, d), div_up(a, d));
}

inline interval Inflate(const interval& x, double r) {
  interval e(sub_down(x.inf, r), add_up(x.sup, r));
  e.isempty = x.isempty;
  return e;
}

// The tolerance of In; 1e-6 has no double, and with outward rounding the one above is taken.
inline constexpr double in_tolerance = outward ? 0x1.0c6f7a0b5ed8ep-20 : 1e-6;

inline bool In(double v, const interval& x) {
  if (x.isempty) return false;
  if constexpr (outward) {
    // Whether 0 lies in x widened, without the steps: a bound stepped down from s is above 0
    // exactly when s is above the smallest subnormal (from it the step reaches 0), and one
    // stepped up from s below 0 when s is below its negative; a bound that the sum leaves
    // exact, x's own 0 or a sum of 0, passes the same tests unstepped.
    if (v == 0) {
      constexpr double tiny = std::numeric_limits<double>::denorm_min();
      return !(x.inf - in_tolerance > tiny) && !(x.sup + in_tolerance < -tiny);
    }
  }
  const interval e = Inflate(x, in_tolerance);
  if (e.inf > v) return false;
  if (v > e.sup) return false;
  return true;
}
TAVORIN_ROUNDING_END

TAVORIN_INLINE double Width(const interval& x) { return x.isempty ? -1 : x.sup - x.inf; }

TAVORIN_INLINE double Center(const interval& x) {
  return x.isempty ? std::numeric_limits<double>::infinity() : (x.sup + x.inf) * 0.5;
}

TAVORIN_INLINE interval Inter(const interval& x, const interval& y) {
  if (x.isempty || y.isempty || x.inf > y.sup || y.inf > x.sup) return interval();
  interval r;
  r.inf = std::max(x.inf, y.inf);
  r.sup = std::min(x.sup, y.sup);
  r.isempty = false;
  return r;
}

TAVORIN_INLINE interval Hull(const interval& x, const interval& y) {
  if (x.isempty) return y;
  if (y.isempty) return x;
  interval r;
  r.inf = std::min(x.inf, y.inf);
  r.sup = std::max(x.sup, y.sup);
  r.isempty = false;
  return r;
}
