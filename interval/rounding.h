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

#include <emmintrin.h>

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

TAVORIN_INLINE __m128d magnitudes(__m128d v) { return _mm_andnot_pd(__m128d{-0.0, -0.0}, v); }

// Both bounds of a result at once, the lower in the first lane of one register and the upper
// in the second: each stepped as step_down and step_up step it, bit for bit, where the smallest
// magnitude m of its operands and result is above 0 (as the functions above test it), and left
// as it is elsewhere; in half the instructions of the two scalar steps. The step subtracts an
// amount masked to +0 where the bound is exact, because v - (+0) is v even for -0; the upper
// bound subtracts the amount negated. |v| is capped at the largest double, so that an infinity
// stays where it is; a bound that stepped from the other infinity is then brought back to the
// largest finite double, on the lower bound negated, so that one maximum does it for both.
TAVORIN_INLINE __m128d step_where_inexact(__m128d v, __m128d m) {
  constexpr double phi = 0x1p-53 * (1 + 0x1p-52);
  constexpr double largest = std::numeric_limits<double>::max();
  constexpr double eta = std::numeric_limits<double>::denorm_min();
  const __m128d lower_sign = {-0.0, 0.0};
  const __m128d inexact = _mm_cmplt_pd(_mm_setzero_pd(), m);
  const __m128d magnitude = _mm_min_pd(magnitudes(v), __m128d{largest, largest});
  const __m128d amount = _mm_add_pd(_mm_mul_pd(magnitude, __m128d{phi, -phi}), __m128d{eta, -eta});
  const __m128d stepped = _mm_sub_pd(v, _mm_and_pd(inexact, amount));
  // -inf, less the all-ones mask of a bound that stepped, is the largest negative double.
  const __m128i negative_infinity = _mm_castpd_si128(__m128d{-__builtin_inf(), -__builtin_inf()});
  const __m128d floor =
      _mm_castsi128_pd(_mm_add_epi64(negative_infinity, _mm_castpd_si128(inexact)));
  return _mm_xor_pd(lower_sign, _mm_max_pd(floor, _mm_xor_pd(lower_sign, stepped)));
}

// The sum of the pairs (a, b) and (c, d): (add_down(a, c), add_up(b, d)).
TAVORIN_INLINE __m128d add_outward(__m128d x, __m128d y) {
  const __m128d s = _mm_add_pd(x, y);
  const __m128d m = _mm_min_pd(_mm_min_pd(magnitudes(x), magnitudes(y)), magnitudes(s));
  return step_where_inexact(s, m);
}

TAVORIN_ROUNDING_END
