#include "interval/contractors.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "interval/functions.h"
#include "interval/sine_cache.h"

TAVORIN_ROUNDING_BEGIN
namespace {
constexpr double infinity = std::numeric_limits<double>::infinity();
const interval positive_half(0, infinity);
const interval negative_half(-infinity, 0);
}  // namespace

void Cmul(interval& z, const double& c, interval& y, int dir) {
  if (dir == 1) {
    z = Inter(z, c * y);
  } else if (dir == -1) {
    y = Inter(y, z / interval(c));
  }
}

namespace {
// +1 when v lies above 0 (v.inf > 0), -1 when below (v.sup < 0), else (or empty) 0.
TAVORIN_INLINE int sign_of(const interval& v) {
  if (v.isempty) return 0;
  if (v.inf > 0) return 1;
  return v.sup < 0 ? -1 : 0;
}

// Inter(v, [0, +inf]) and Inter(v, [-inf, 0]), for v of the given sign_of.
template <int sign>
TAVORIN_INLINE interval positive_part(const interval& v) {
  if constexpr (sign > 0) return v;
  if constexpr (sign < 0) return interval();
  return Inter(v, positive_half);
}

template <int sign>
TAVORIN_INLINE interval negative_part(const interval& v) {
  if constexpr (sign > 0) return interval();
  if constexpr (sign < 0) return v;
  return Inter(v, negative_half);
}

// Narrowing by sign when z keeps away from 0. The parts are read with their stored
// bounds even when empty, so an empty part enters the tests with -999. With outward
// rounding a pair is emptied only when even the product rounded towards z misses z, and
// each quotient is rounded to the side that widens the half-line it bounds.
// The signs are those the callers found (sign_of): an operand of known sign is one of its
// parts whole, bit for bit, and the other is empty, so the steps on that part fold away.
template <int x_sign, int y_sign>
void narrow_product_by_sign(const interval& z, interval& x, interval& y) {
  interval xp = positive_part<x_sign>(x), xn = negative_part<x_sign>(x);
  interval yp = positive_part<y_sign>(y), yn = negative_part<y_sign>(y);
  if (z.inf > 0) {
    if (!(mul_up(yp.sup, xp.sup) >= z.inf)) {
      yp = interval();
      xp = interval();
    } else if (yp.sup != 0 && xp.sup != 0) {
      yp = Inter(yp, interval(div_down(z.inf, xp.sup), infinity));
      xp = Inter(xp, interval(div_down(z.inf, yp.sup), infinity));
    }
    if (!(mul_up(yn.inf, xn.inf) >= z.inf)) {
      yn = interval();
      xn = interval();
    } else if (yn.inf != 0 && xn.inf != 0) {
      yn = Inter(yn, interval(-infinity, div_up(z.inf, xn.inf)));
      xn = Inter(xn, interval(-infinity, div_up(z.inf, yn.inf)));
    }
    y = Inter(y, Hull(yp, yn));
    x = Inter(x, Hull(xp, xn));
  }
  if (z.sup < 0) {
    if (mul_down(yn.inf, xp.sup) > z.sup) {
      yn = interval();
      xp = interval();
    } else if (yn.inf != 0 && xp.sup != 0) {
      yn = Inter(yn, interval(-infinity, div_up(z.sup, xp.sup)));
      xp = Inter(xp, interval(div_down(z.sup, yn.inf), infinity));
    }
    if (mul_down(yp.sup, xn.inf) > z.sup) {
      yp = interval();
      xn = interval();
    } else if (yp.sup != 0 && xn.inf != 0) {
      yp = Inter(yp, interval(div_down(z.sup, xn.inf), infinity));
      xn = Inter(xn, interval(-infinity, div_up(z.sup, yp.sup)));
    }
    y = Inter(y, Hull(yp, yn));
    x = Inter(x, Hull(xp, xn));
  }
}
}  // namespace

void Cmul(interval& z, interval& x, interval& y, int dir) {
  if (dir == 1) {
    z = Inter(z, x * y);
  } else if (dir == -1) {
    // A z that holds 0 carries no sign information.
    // The map's range readings lie above 0, and the sines and cosines that multiply them
    // often on one side.
    if (!In(0, z)) {
      const int x_sign = sign_of(x);
      if (sign_of(y) > 0) {
        if (x_sign > 0) {
          narrow_product_by_sign<1, 1>(z, x, y);
        } else if (x_sign < 0) {
          narrow_product_by_sign<-1, 1>(z, x, y);
        } else {
          narrow_product_by_sign<0, 1>(z, x, y);
        }
      } else {
        narrow_product_by_sign<0, 0>(z, x, y);
      }
    }
    x = Inter(x, z / y);
    y = Inter(y, z / x);
  }
}

void Csqr(interval& y, interval& x, int dir) {
  interval xp = Inter(x, positive_half), xn = Inter(x, negative_half);
  interval yp, yn;
  if (!xp.isempty) {
    xp = Inter(xp, Sqrt(y));
    yp = Inter(y, Sqr(xp));
  }
  if (!xn.isempty) {
    xn = Inter(xn, -Sqrt(y));
    yn = Inter(y, Sqr(xn));
  }
  if (dir == 1) {
    y = Inter(y, Hull(yp, yn));
  } else if (dir == -1) {
    x = Inter(x, Hull(xp, xn));
  }
}

namespace {
// The points where the sine takes the value sin(a) are a + 2k pi and (pi - a) + 2k pi.
// These give the first point of each of the four families at or after v.
// With outward rounding, alpha and beta stand for the exact arcsines of the band's ends and
// each candidate is taken as an enclosure: its lower bound for the first crossing, its upper
// bound for the last. The whole numbers k stay as computed: one off by a turn would need v
// within rounding of a crossing, and the sine of v would then lie in the band.
double first_crossing_after(double v, double alpha, double beta) {
  const int k1 = saturate_to_int(std::ceil((v - alpha) / TWO_PI));
  const int k2 = saturate_to_int(std::ceil((v + alpha - PI) / TWO_PI));
  const int k3 = saturate_to_int(std::ceil((v - beta) / TWO_PI));
  const int k4 = saturate_to_int(std::ceil((v + beta - PI) / TWO_PI));
  if constexpr (outward) {
    const interval a(libm_down(alpha), libm_up(alpha)), b(libm_down(beta), libm_up(beta));
    return std::min({(interval(k1) * TWO_PI_I + a).inf, ((PI_I - a) + interval(k2) * TWO_PI_I).inf,
                     (interval(k3) * TWO_PI_I + b).inf,
                     ((PI_I - b) + interval(k4) * TWO_PI_I).inf});
  }
  return std::min({k1 * TWO_PI + alpha, (PI - alpha) + k2 * TWO_PI, k3 * TWO_PI + beta,
                   (PI - beta) + k4 * TWO_PI});
}

double last_crossing_before(double v, double alpha, double beta) {
  const int k1 = saturate_to_int(std::floor((v - alpha) / TWO_PI));
  const int k2 = saturate_to_int(std::floor((v + alpha - PI) / TWO_PI));
  const int k3 = saturate_to_int(std::floor((v - beta) / TWO_PI));
  const int k4 = saturate_to_int(std::floor((v + beta - PI) / TWO_PI));
  if constexpr (outward) {
    const interval a(libm_down(alpha), libm_up(alpha)), b(libm_down(beta), libm_up(beta));
    return std::max({(interval(k1) * TWO_PI_I + a).sup, ((PI_I - a) + interval(k2) * TWO_PI_I).sup,
                     (interval(k3) * TWO_PI_I + b).sup,
                     ((PI_I - b) + interval(k4) * TWO_PI_I).sup});
  }
  return std::max({k1 * TWO_PI + alpha, (PI - alpha) + k2 * TWO_PI, k3 * TWO_PI + beta,
                   (PI - beta) + k4 * TWO_PI});
}
}  // namespace

void Csin(interval& y, interval& x, int dir) {
  if (dir == 1) {
    y = Inter(y, Sin(x));
    return;
  }
  if (dir != -1) return;
  y = Inter(y, interval(-1, 1));
  if (y.isempty) {
    x = interval();
    return;
  }
  // The admissible sine values, widened a little so that end points whose sine sits
  // on the border of y are not lost to rounding. The double of 1e-5 lies above 1e-5.
  const interval e = Inter(Inflate(y, 0.00001), interval(-1, 1));
  // Far from 0 the whole turns of the crossings are no longer sure to within one: with
  // outward rounding x is then left as it is.
  if constexpr (outward) {
    if (!(std::fabs(x.inf) <= 1e6 && std::fabs(x.sup) <= 1e6)) return;
  }
  // The arcsines of the band's ends are needed only for an end whose sine lies outside it.
  double alpha = 0, beta = 0;
  bool arcsines = false;
  const auto take_arcsines = [&] {
    if (arcsines) return;
    alpha = std::asin(e.inf);
    beta = std::asin(e.sup);
    arcsines = true;
  };
  double lower = x.inf;
  if (!In(cached_sin(x.inf), e)) {
    take_arcsines();
    lower = first_crossing_after(x.inf, alpha, beta);
  }
  if (lower > x.sup) {
    x = interval();
    return;
  }
  double upper = x.sup;
  if (!In(cached_sin(x.sup), e)) {
    take_arcsines();
    upper = last_crossing_before(x.sup, alpha, beta);
  }
  x = Inter(x, interval(lower, upper));
}

void Ccos(interval& y, interval& x, int dir) {
  if (dir == 1) {
    y = Inter(y, Cos(x));
  } else if (dir == -1) {
    interval q = x + HALF_PI_I;
    Csin(y, q, -1);
    x = Inter(x, q - HALF_PI_I);
  }
}

namespace {
// A coefficient as the divisor of an interval quotient.
TAVORIN_INLINE interval as_interval(double c) { return interval(c); }
TAVORIN_INLINE const interval& as_interval(const interval& c) { return c; }

// The backward determinant for coefficients of either kind: a double multiplies in one
// product per bound, an interval needs the interval product.
//
// One round of p = z + q and q = p - z narrows all that the constraint can, so one is taken:
// in exact arithmetic each p left is z + q for some q of q's box, and that q lies in p - z,
// so that a second round would remove nothing. Rounded outward it would remove nothing
// either, its sums reaching at or beyond the bounds the first round left. Rounded to nearest
// it could only move a bound by the first round's rounding, past the exact one (a case in
// Cdet's tests). The map calls Cdet with z = [0, 0] alone, where both sums are exact and a
// second round changes no bit in either rounding.
template <class coefficient>
TAVORIN_INLINE void det_backward(interval& z, const coefficient& c1, const coefficient& c2,
                                 interval& x, interval& y) {
  interval p = c1 * y;
  interval q = c2 * x;
  p = Inter(p, z + q);
  q = Inter(q, p - z);
  x = Inter(x, q / as_interval(c2));
  y = Inter(y, p / as_interval(c1));
}
}  // namespace

void Cdet(interval& z, const double& c1, const double& c2, interval& x, interval& y, int dir) {
  if (dir != -1) return;
  det_backward(z, c1, c2, x, y);
}

void Cdet(interval& z, const interval& c1, const interval& c2, interval& x, interval& y, int dir) {
  if (dir != -1) return;
  det_backward(z, c1, c2, x, y);
}
TAVORIN_ROUNDING_END
