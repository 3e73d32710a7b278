#include "interval/functions.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "interval/sine_cache.h"

TAVORIN_ROUNDING_BEGIN
int saturate_to_int(long double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<long double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<long double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

namespace {
// floor(v / p) from the quotient in extended precision, saturated to an int. The double
// quotient lies within a few units of its last place of that quotient, so it has the same
// floor unless it sits that close to a whole number or beyond the int range; only then is the
// slower extended division needed.
TAVORIN_INLINE int whole_periods(double v, double p) {
  const double q = v / p;
  const double f = std::floor(q);
  const double margin = std::fabs(q) * 0x1p-50;
  if (std::fabs(q) < 0x1p31 && q - f > margin && (f + 1) - q > margin) return static_cast<int>(f);
  return saturate_to_int(floorl(static_cast<long double>(v) / static_cast<long double>(p)));
}
}  // namespace

namespace {
// Modulo rounded to nearest, inlined into the sine's reduction of its angle.
TAVORIN_INLINE interval nearest_modulo(const interval& x, double p) {
  if (0 <= x.inf && x.inf < p) return x;
  const int k = whole_periods(x.inf, p);
  const double s = k * p;
  return interval(x.inf - s, x.sup - s);
}
}  // namespace

interval Modulo(const interval& x, double p) {
  if constexpr (outward) {
    if (0 <= x.inf && x.inf < p) return x;
    const int k = whole_periods(x.inf, p);
    if (k == 0) return x;
    return x - interval(k) * interval(p);
  }
  return nearest_modulo(x, p);
}

namespace {
// x less the whole turns that bring its lower bound into [0, 2 pi): by the double of 2 pi, or
// with outward rounding by an enclosure of the exact turns.
interval reduced_angle(const interval& x) {
  if constexpr (outward) {
    if (0 <= x.inf && x.inf < TWO_PI) return x;
    const int k = whole_periods(x.inf, TWO_PI);
    if (k == 0) return x;
    return x - interval(k) * TWO_PI_I;
  }
  return nearest_modulo(x, TWO_PI);
}

// Whether the angle c lies strictly inside r; with outward rounding, whether any point of
// its enclosure lies in r, so that an extremum near a bound is never missed.
TAVORIN_INLINE bool holds(const interval& r, const interval& c) {
  if constexpr (outward) return r.inf <= c.sup && c.inf <= r.sup;
  return r.inf < c.inf && c.inf < r.sup;
}
}  // namespace

interval Sqr(const interval& x) {
  if (x.isempty) return interval();
  if constexpr (outward) {
    if (x.inf >= 0) return interval(mul_down(x.inf, x.inf), mul_up(x.sup, x.sup));
    if (x.sup <= 0) return interval(mul_down(x.sup, x.sup), mul_up(x.inf, x.inf));
  }
  if (x.inf >= 0 || x.sup <= 0) return interval(x.inf * x.inf, x.sup * x.sup);
  if (std::fabs(x.sup) >= std::fabs(x.inf)) return interval(0, mul_up(x.sup, x.sup));
  return interval(0, mul_up(x.inf, x.inf));
}

interval Sqrt(const interval& x) {
  if (x.isempty || !(x.sup >= 0)) return interval();
  if (x.inf >= 0) return interval(sqrt_down(x.inf), sqrt_up(x.sup));
  return interval(0, sqrt_up(x.sup));
}

interval Sin(const interval& x) {
  if (x.isempty) return interval();
  if (!(x.inf < x.sup) && !(x.inf > x.sup)) {
    const double s = cached_sin(x.inf);
    if constexpr (outward) return Inter(interval(-1, 1), interval(libm_down(s), libm_up(s)));
    return interval(s);
  }
  if (Width(x) > TWO_PI) return interval(-1, 1);
  const interval r = reduced_angle(x);
  // Far from 0 the enclosure of the reduced angle may reach past 0 or 4 pi, where other
  // extrema lie; outward rounding then gives the whole range.
  if constexpr (outward) {
    if (!(r.inf > -1.5 && r.sup < 14.1)) return interval(-1, 1);
  }
  // r.inf < 2 pi and the width is at most 2 pi, so only these four extrema can fall inside.
  const bool holds_minimum = holds(r, THREE_HALF_PI_I) || holds(r, SEVEN_HALF_PI_I);
  const bool holds_maximum = holds(r, HALF_PI_I) || holds(r, FIVE_HALF_PI_I);
  // The sines of the bounds matter only for an end that no extremum decides.
  if (holds_minimum && holds_maximum) return interval(-1, 1);
  const double s1 = cached_sin(r.inf);
  const double s2 = cached_sin(r.sup);
  const double lo = holds_minimum ? -1 : libm_down(s1 < s2 ? s1 : s2);
  const double hi = holds_maximum ? 1 : libm_up(s1 > s2 ? s1 : s2);
  return Inter(interval(-1, 1), interval(lo, hi));
}

interval Cos(const interval& x) {
  if (x.isempty) return interval();
  return Sin(x + HALF_PI_I);
}

// A thread's table is made on its first call, so that a thread that never asks (or a process
// that never rounds outward, for the other compilation's table) does not clear one.
sin_cos_entry* fresh_sin_cos_table() {
  thread_local std::unique_ptr<sin_cos_entry[]> table;
  table = std::make_unique<sin_cos_entry[]>(1 << sin_cos_slots_log2);
  const interval zero(0.0);
  const sin_cos_entry first{std::bit_cast<std::uint64_t>(0.0), std::bit_cast<std::uint64_t>(0.0),
                            Sin(zero), Cos(zero)};
  std::fill_n(table.get(), 1 << sin_cos_slots_log2, first);
  return table.get();
}
thread_local constinit sin_cos_entry* sin_cos_table = nullptr;

// A miss takes both functions inline: the plain window's forward steps miss often, their
// headings an ulp from those remembered.
[[gnu::flatten]] void fill_sin_cos_entry(const interval& x, sin_cos_entry& e) {
  e.inf_bits = std::bit_cast<std::uint64_t>(x.inf);
  e.sup_bits = std::bit_cast<std::uint64_t>(x.sup);
  e.sine = Sin(x);
  e.cosine = Cos(x);
}

double Min(const std::vector<double>& v) {
  double m = std::numeric_limits<double>::infinity();
  for (double e : v) {
    if (!(e >= m)) m = e;
  }
  return m;
}
TAVORIN_ROUNDING_END
