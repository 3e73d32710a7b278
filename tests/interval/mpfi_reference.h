// Reference enclosures from MPFI, an independent interval library with outward rounding.
// Working at 53 bits, MPFI's bounds are doubles: the lower one at or below every exact
// value, the upper one at or above, each as close as rounding allows.
#pragma once

#include <mpfi.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "interval/interval.h"

class mpfi_value {
 public:
  mpfi_value() { mpfi_init2(value_, 53); }
  explicit mpfi_value(const interval& x) : mpfi_value() { mpfi_interv_d(value_, x.inf, x.sup); }
  ~mpfi_value() { mpfi_clear(value_); }
  mpfi_value(const mpfi_value&) = delete;
  mpfi_value& operator=(const mpfi_value&) = delete;

  mpfi_ptr get() { return value_; }

  interval bounds() const {
    mpfr_t b;
    mpfr_init2(b, 53);
    mpfi_get_left(b, value_);
    const double lo = mpfr_get_d(b, MPFR_RNDD);
    mpfi_get_right(b, value_);
    const double hi = mpfr_get_d(b, MPFR_RNDU);
    mpfr_clear(b);
    interval r;
    r.inf = lo;
    r.sup = hi;
    r.isempty = false;
    return r;
  }

 private:
  mpfi_t value_;
};

template <typename Op>
interval mpfi_unary(const interval& x, Op op) {
  mpfi_value a(x), r;
  op(r.get(), a.get());
  return r.bounds();
}

template <typename Op>
interval mpfi_binary(const interval& x, const interval& y, Op op) {
  mpfi_value a(x), b(y), r;
  op(r.get(), a.get(), b.get());
  return r.bounds();
}

// floor(v / p) of the exact quotient, from MPFR. At 256 bits the rounded quotient of two
// doubles is a whole number only when the exact one is, and lies on the same side of every
// other, so its floor is exact.
inline double exact_whole_periods(double v, double p) {
  mpfr_t q;
  mpfr_init2(q, 256);
  mpfr_set_d(q, v, MPFR_RNDN);
  mpfr_div_d(q, q, p, MPFR_RNDN);
  mpfr_floor(q, q);
  const double k = mpfr_get_d(q, MPFR_RNDN);
  mpfr_clear(q);
  return k;
}

// The number of doubles between a and b, so that neighbours are 1 apart and -0 equals +0.
inline std::uint64_t ulps_between(double a, double b) {
  auto ordered = [](double v) {
    const auto bits = std::bit_cast<std::int64_t>(v);
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
  };
  const std::int64_t ia = ordered(a), ib = ordered(b);
  return ia > ib ? static_cast<std::uint64_t>(ia) - static_cast<std::uint64_t>(ib)
                 : static_cast<std::uint64_t>(ib) - static_cast<std::uint64_t>(ia);
}
