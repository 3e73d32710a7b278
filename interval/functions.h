// Interval extensions of the few real functions the localisation needs. Each maps an
// interval to the values of the function over it, from the values at the bounds and
// at the extrema inside; an empty argument gives the empty interval.
#pragma once

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "interval/interval.h"

inline constexpr double PI = 3.141592653589793;
inline constexpr double HALF_PI = 1.5707963267948966;
inline constexpr double THREE_HALF_PI = 3 * HALF_PI;
inline constexpr double FIVE_HALF_PI = 5 * HALF_PI;
inline constexpr double SEVEN_HALF_PI = 7 * HALF_PI;
inline constexpr double TWO_PI = 4 * HALF_PI;

TAVORIN_ROUNDING_BEGIN
// The same as intervals. Each double above lies below its exact multiple of pi, by less than
// one unit in its last place, so with outward rounding the interval up to the next double
// encloses the exact value; otherwise it is the point.
inline constexpr interval angle(double c) {
  return outward ? interval(c, next_up(c)) : interval(c);
}
inline constexpr interval PI_I = angle(PI);
inline constexpr interval HALF_PI_I = angle(HALF_PI);
inline constexpr interval THREE_HALF_PI_I = angle(THREE_HALF_PI);
inline constexpr interval FIVE_HALF_PI_I = angle(FIVE_HALF_PI);
inline constexpr interval SEVEN_HALF_PI_I = angle(SEVEN_HALF_PI);
inline constexpr interval TWO_PI_I = angle(TWO_PI);

// sin and cos of glibc on x86_64 are within 1 ulp of the exact value (the known maximum errors
// that glibc's manual lists); with outward rounding their results are widened by twice that.
// asin, whose crossings Csin widens by 1e-5 in any case, is widened the same way.
inline constexpr int libm_widening_ulps = 2;
TAVORIN_INLINE double libm_down(double v) {
  if constexpr (outward) return next_down(next_down(v));
  return v;
}
TAVORIN_INLINE double libm_up(double v) {
  if constexpr (outward) return next_up(next_up(v));
  return v;
}

// Converts a whole number held in a floating value to a 32-bit int, saturating at the
// ends of the range (and giving 0 for NaN) where a plain cast would be undefined.
int saturate_to_int(long double v);
// The same for a double, without the detour through extended precision.
inline int saturate_to_int(double v) {
  if (std::isnan(v)) return 0;
  if (v >= INT_MAX) return INT_MAX;
  if (v <= INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// x shifted by a whole multiple k of p so that its lower bound lands in [0, p).
// x must not be empty and p must be positive.
// With outward rounding the shift is an enclosure of k p, and a shift by 0 periods is none.
interval Modulo(const interval& x, double p);
interval Sqr(const interval& x);
// The non-negative roots of the non-negative part of x.
interval Sqrt(const interval& x);
interval Sin(const interval& x);
interval Cos(const interval& x);
// Sin(x) and Cos(x) together. The estimator asks for the same few angles over and over, so
// each thread keeps the latest results, found by the bits of the bounds; a hit returns
// exactly what the two functions would. Safe to call from several threads at once. (Below
// them, the sines of single bounds are remembered too: interval/sine_cache.h.)
inline void SinCos(const interval& x, interval& sine, interval& cosine);
// +infinity for an empty vector; a NaN element replaces the running minimum.
double Min(const std::vector<double>& v);

// The slots of SinCos, a cache line each: every slot holds a true entry from the start (the
// angle [0, 0]), so a lookup needs no flag. A hit is found inline; a miss fills the slot.
struct alignas(64) sin_cos_entry {
  std::uint64_t inf_bits, sup_bits;
  interval sine, cosine;
};
inline constexpr int sin_cos_slots_log2 = 12;
// Null until the thread's first call makes its table (fresh_sin_cos_table).
extern thread_local constinit sin_cos_entry* sin_cos_table;
sin_cos_entry* fresh_sin_cos_table();
// The slot e for the angle x, with what Sin and Cos give.
void fill_sin_cos_entry(const interval& x, sin_cos_entry& e);

inline void SinCos(const interval& x, interval& sine, interval& cosine) {
  if (x.isempty) {
    sine = interval();
    cosine = interval();
    return;
  }
  sin_cos_entry* table = sin_cos_table;
  if (!table) table = sin_cos_table = fresh_sin_cos_table();
  const std::uint64_t a = std::bit_cast<std::uint64_t>(x.inf);
  const std::uint64_t b = std::bit_cast<std::uint64_t>(x.sup);
  const std::uint64_t mixed = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full);
  sin_cos_entry& e = table[(mixed ^ (mixed >> 29)) >> (64 - sin_cos_slots_log2)];
  if (e.inf_bits != a || e.sup_bits != b) [[unlikely]]
    fill_sin_cos_entry(x, e);
  sine = e.sine;
  cosine = e.cosine;
}
TAVORIN_ROUNDING_END
