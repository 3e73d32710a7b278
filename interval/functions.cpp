#include "interval/functions.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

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
int whole_periods(double v, double p) {
  const double q = v / p;
  const double f = std::floor(q);
  const double margin = std::fabs(q) * 0x1p-50;
  if (std::fabs(q) < 0x1p31 && q - f > margin && (f + 1) - q > margin) return static_cast<int>(f);
  return saturate_to_int(floorl(static_cast<long double>(v) / static_cast<long double>(p)));
}
}  // namespace

interval Modulo(const interval& x, double p) {
  if (0 <= x.inf && x.inf < p) return x;
  const int k = whole_periods(x.inf, p);
  const double s = k * p;
  return interval(x.inf - s, x.sup - s);
}

interval Sqr(const interval& x) {
  if (x.isempty) return interval();
  if (x.inf >= 0 || x.sup <= 0) return interval(x.inf * x.inf, x.sup * x.sup);
  if (std::fabs(x.sup) >= std::fabs(x.inf)) return interval(0, x.sup * x.sup);
  return interval(0, x.inf * x.inf);
}

interval Sqrt(const interval& x) {
  if (x.isempty || !(x.sup >= 0)) return interval();
  if (x.inf >= 0) return interval(std::sqrt(x.inf), std::sqrt(x.sup));
  return interval(0, std::sqrt(x.sup));
}

interval Sin(const interval& x) {
  if (x.isempty) return interval();
  if (!(x.inf < x.sup) && !(x.inf > x.sup)) return interval(std::sin(x.inf));
  if (Width(x) > TWO_PI) return interval(-1, 1);
  const interval r = Modulo(x, TWO_PI);
  // r.inf < 2 pi and the width is at most 2 pi, so only these four extrema can fall inside.
  const bool holds_minimum = (r.inf < THREE_HALF_PI && THREE_HALF_PI < r.sup) ||
                             (r.inf < SEVEN_HALF_PI && SEVEN_HALF_PI < r.sup);
  const bool holds_maximum =
      (r.inf < HALF_PI && HALF_PI < r.sup) || (r.inf < FIVE_HALF_PI && FIVE_HALF_PI < r.sup);
  // The sines of the bounds matter only for an end that no extremum decides.
  if (holds_minimum && holds_maximum) return interval(-1, 1);
  const double s1 = std::sin(r.inf);
  const double s2 = std::sin(r.sup);
  const double lo = holds_minimum ? -1 : (s1 < s2 ? s1 : s2);
  const double hi = holds_maximum ? 1 : (s1 > s2 ? s1 : s2);
  return Inter(interval(-1, 1), interval(lo, hi));
}

interval Cos(const interval& x) {
  if (x.isempty) return interval();
  return Sin(x + interval(HALF_PI));
}

namespace {
struct sin_cos_entry {
  std::uint64_t inf_bits, sup_bits;
  bool used;
  interval sine, cosine;
};

// Direct-mapped: an angle replaces whatever held its slot.
constexpr int sin_cos_slots_log2 = 12;
thread_local sin_cos_entry sin_cos_table[1 << sin_cos_slots_log2];
}  // namespace

void SinCos(const interval& x, interval& sine, interval& cosine) {
  if (x.isempty) {
    sine = interval();
    cosine = interval();
    return;
  }
  const std::uint64_t a = std::bit_cast<std::uint64_t>(x.inf);
  const std::uint64_t b = std::bit_cast<std::uint64_t>(x.sup);
  const std::uint64_t mixed = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full);
  sin_cos_entry& e = sin_cos_table[(mixed ^ (mixed >> 29)) >> (64 - sin_cos_slots_log2)];
  if (!e.used || e.inf_bits != a || e.sup_bits != b) {
    e.inf_bits = a;
    e.sup_bits = b;
    e.used = true;
    e.sine = Sin(x);
    e.cosine = Cos(x);
  }
  sine = e.sine;
  cosine = e.cosine;
}

double Min(const std::vector<double>& v) {
  double m = std::numeric_limits<double>::infinity();
  for (double e : v) {
    if (!(e >= m)) m = e;
  }
  return m;
}
