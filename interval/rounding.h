// The rounding of the estimator's arithmetic, fixed for each source when it is compiled.
//
// The interval core (interval/), and the parts of the observer that compute with it, are
// compiled twice: once as they are, where every bound is the round-to-nearest result, and
// once with TAVORIN_OUTWARD_ROUNDING defined, where every bound that an operation may have
// rounded is stepped outward to the next double or one beyond, so that each result encloses
// the exact one. The processor's rounding mode is never changed. Each compilation puts its
// functions in an inline namespace of its own, so both link into one program side by side
// and a caller picks one when it starts a run; the types (interval, box, observer) are
// shared. Code that is compiled once sees the round-to-nearest functions. Templates over a
// rounding policy would have made a template of every function of the estimator; compiled
// twice, the sources stay as they were, and the default's code is the code it was.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#ifdef TAVORIN_OUTWARD_ROUNDING
#define TAVORIN_ROUNDING_BEGIN inline namespace outward_rounding {
#else
#define TAVORIN_ROUNDING_BEGIN inline namespace nearest_rounding {
#endif
#define TAVORIN_ROUNDING_END }

// What both compilations share, outside those namespaces (the types, the functions that
// round nothing), must be the same code in each, token for token: one program holds both,
// and the linker keeps one copy of each inline function. A macro that differs between them
// stands only inside the namespaces.

// The functions of interval.h are a few comparisons and one or two roundings each, called
// in every contractor; the smallest are inlined always, whatever the optimiser makes of the
// program around them.
#define TAVORIN_INLINE [[gnu::always_inline]] inline

// The map's contractors, run for every reading of every box, have every call in them inlined
// in the outward compilation: the squares, roots and contractors they call live in other
// sources, and the link-time optimiser, which sees them together, leaves the larger outward
// ones out of line. Rounded to nearest it is left to decide.
#ifdef TAVORIN_OUTWARD_ROUNDING
#define TAVORIN_OUTWARD_FLATTEN [[gnu::flatten]]
#else
#define TAVORIN_OUTWARD_FLATTEN
#endif

enum class rounding { nearest, outward };

// The next double below v, and above. An infinity towards which the step goes, and a NaN,
// stay as they are; a bound that overflowed to the other infinity becomes the largest finite
// double, which still encloses the exact result. Worked on the bits, without branches: those
// of a negative double count up as it falls, those of a positive one down, and 0 steps to the
// negative double nearest to it.
TAVORIN_INLINE constexpr double next_down(double v) {
  constexpr std::int64_t negative_infinity = std::bit_cast<std::int64_t>(-__builtin_inf());
  const std::int64_t bits = std::bit_cast<std::int64_t>(v);
  const std::int64_t stepped = bits - ((bits >> 63) | 1);
  const std::int64_t result = bits == 0 ? std::numeric_limits<std::int64_t>::min() + 1 : stepped;
  return std::bit_cast<double>(bits == negative_infinity ? bits : result);
}
TAVORIN_INLINE constexpr double next_up(double v) { return -next_down(-v); }

// A double at or below the one below v, and at or above the one above, in floating point
// alone, for the operations: v less or plus |v| u (1 + 2u) + eta, u = 2^-53 and eta the
// smallest subnormal, rounded to nearest (the successor of Rump, Zimmermann, Boldo and
// Melquiond, 2009). It is the next double itself but near a power of two or in the subnormal
// range, where it may be one further. An infinity stays where the step goes towards it, and
// the other becomes the largest finite double.
TAVORIN_INLINE double step_down(double v) {
  constexpr double phi = 0x1p-53 * (1 + 0x1p-52);
  const double below = v - (std::fabs(v) * phi + std::numeric_limits<double>::denorm_min());
  return v == std::numeric_limits<double>::infinity() ? std::numeric_limits<double>::max() : below;
}
TAVORIN_INLINE double step_up(double v) {
  constexpr double phi = 0x1p-53 * (1 + 0x1p-52);
  const double above = v + (std::fabs(v) * phi + std::numeric_limits<double>::denorm_min());
  return v == -std::numeric_limits<double>::infinity() ? -std::numeric_limits<double>::max()
                                                       : above;
}

TAVORIN_ROUNDING_BEGIN
#ifdef TAVORIN_OUTWARD_ROUNDING
inline constexpr rounding rounding_mode = rounding::outward;
#else
inline constexpr rounding rounding_mode = rounding::nearest;
#endif
inline constexpr bool outward = rounding_mode == rounding::outward;

// Whether a or b is 0, of either sign: the smaller magnitude is not above 0. One comparison,
// where each test a == 0 would cost a comparison and a test for NaN. It may answer true for a
// NaN operand too, whose result is NaN stepped or not.
TAVORIN_INLINE bool either_zero(double a, double b) {
  return !(std::min(std::fabs(a), std::fabs(b)) > 0);
}
TAVORIN_INLINE bool any_zero(double a, double b, double c) {
  return !(std::min(std::min(std::fabs(a), std::fabs(b)), std::fabs(c)) > 0);
}

// The bounds of a sum, product, quotient and root: the round-to-nearest result, stepped
// outward where it may be inexact. A sum with a zero operand or a zero result is exact (a
// nonzero exact sum never rounds to 0), so is a product or quotient with a zero operand.
TAVORIN_INLINE double add_down(double a, double b) {
  const double s = a + b;
  if constexpr (outward) return any_zero(a, b, s) ? s : step_down(s);
  return s;
}
TAVORIN_INLINE double add_up(double a, double b) {
  const double s = a + b;
  if constexpr (outward) return any_zero(a, b, s) ? s : step_up(s);
  return s;
}
TAVORIN_INLINE double sub_down(double a, double b) { return add_down(a, -b); }
TAVORIN_INLINE double sub_up(double a, double b) { return add_up(a, -b); }
TAVORIN_INLINE double mul_down(double a, double b) {
  const double p = a * b;
  if constexpr (outward) return either_zero(a, b) ? p : step_down(p);
  return p;
}
TAVORIN_INLINE double mul_up(double a, double b) {
  const double p = a * b;
  if constexpr (outward) return either_zero(a, b) ? p : step_up(p);
  return p;
}
TAVORIN_INLINE double div_down(double a, double b) {
  const double q = a / b;
  if constexpr (outward) return a == 0 ? q : step_down(q);
  return q;
}
TAVORIN_INLINE double div_up(double a, double b) {
  const double q = a / b;
  if constexpr (outward) return a == 0 ? q : step_up(q);
  return q;
}
TAVORIN_INLINE double sqrt_down(double a) {
  const double r = std::sqrt(a);
  if constexpr (outward) return either_zero(a, r) ? r : step_down(r);
  return r;
}
TAVORIN_INLINE double sqrt_up(double a) {
  const double r = std::sqrt(a);
  if constexpr (outward) return a == 0 ? r : step_up(r);
  return r;
}
TAVORIN_ROUNDING_END
