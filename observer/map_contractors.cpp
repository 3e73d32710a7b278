#include "observer/map_contractors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "interval/contractors.h"
#include "interval/functions.h"

TAVORIN_ROUNDING_BEGIN
namespace {
constexpr double infinity = std::numeric_limits<double>::infinity();

// A point that cannot lie on the element drops out of both coordinates' hulls; the
// stored bounds are left as they are.
void mark_both_empty_if_either(interval& x, interval& y) {
  if (x.isempty || y.isempty) {
    x.isempty = true;
    y.isempty = true;
  }
}

// (x, y) - centre has its squared norm in z.
void contract_circle_norm(interval& x, interval& y, double cx, double cy, interval z) {
  interval qx = x - interval(cx);
  interval qy = y - interval(cy);
  interval sx = Sqr(qx);
  interval sy = Sqr(qy);
  Cadd(z, sx, sy, -1);
  // A box away from the curve (outside its bounding box, mostly) leaves sx empty: every step
  // below then gives the empty interval of default bounds, for both coordinates.
  if (sx.isempty) {
    x = interval();
    y = interval();
    return;
  }
  Csqr(sx, qx, -1);
  Csqr(sy, qy, -1);
  x = Inter(x, qx + interval(cx));
  y = Inter(y, qy + interval(cy));
  mark_both_empty_if_either(x, y);
}
// The hull, coordinate by coordinate, of (px, py) contracted onto each of count elements;
// the contractions that come out empty take no part, and none at all leaves both empty.
template <class ContractOne>
void contract_to_union(interval& px, interval& py, std::size_t count, ContractOne contract_one) {
  interval hx, hy;
  for (std::size_t i = 0; i < count; ++i) {
    interval xi = px, yi = py;
    contract_one(xi, yi, i);
    hx = Hull(hx, xi);
    hy = Hull(hy, yi);
  }
  px = hx;
  py = hy;
}
}  // namespace

// Flattened in both roundings: the products' backward narrowings, the sines and cosines of
// an angle not yet remembered and the sine contractors all inline, which takes a twentieth
// of a replay rounded to nearest; only the map's contraction stays out of line.
[[gnu::flatten]] void contract_range(interval& d, interval& x, interval& y, interval& phi,
                                     const observer_map& map) {
  interval s, c;
  SinCos(phi, s, c);
  const interval sine_of_phi = s, cosine_of_phi = c;
  interval rx = c * d;
  interval ry = s * d;
  interval px = x + rx;
  interval py = y + ry;
  contract_to_map(px, py, map);
  Cadd(py, y, ry, -1);
  Cadd(px, x, rx, -1);
  Cmul(ry, s, d, -1);
  Cmul(rx, c, d, -1);
  // Most often the map narrows neither the sine nor the cosine, and then phi keeps its
  // bounds through both; only the shift of the cosine's angle and back can still round.
  const bool sine_kept = Csin_keeps(s, sine_of_phi, phi);
  if (!sine_kept) Csin(s, phi, -1);
  const interval q = phi + HALF_PI_I;
  if (sine_kept && Csin_keeps(c, cosine_of_phi, q)) {
    phi = Inter(phi, q - HALF_PI_I);
  } else {
    Ccos(c, phi, -1);
  }
}

// Kept out of line: inlined into the state contraction's loops it spills their registers,
// which cost a sixth of a replay in the command line's binary.
[[gnu::noinline]] TAVORIN_OUTWARD_FLATTEN void contract_to_map(interval& px, interval& py,
                                                               const observer_map& map) {
  interval xs = px, ys = py;
  contract_to_segments(xs, ys, map);
  interval xc = px, yc = py;
  contract_to_circles(xc, yc, map);
  px = Hull(xs, xc);
  py = Hull(ys, yc);
}

void contract_to_segments(interval& px, interval& py, const observer_map& map) {
  interval hx, hy;
  for (std::size_t i = 0; i < map.segment_x1.size(); ++i) {
    const double x1 = map.segment_x1[i], y1 = map.segment_y1[i];
    const double x2 = map.segment_x2[i], y2 = map.segment_y2[i];
    // Outside the segment's bounding box every step of contract_on_segment gives the empty
    // interval, which joins the hulls as contract_to_union joins it: an empty hull becomes
    // the empty interval of default bounds, any other stays. Most segments of a room are
    // skipped so, without a copy of the point.
    if (Inter(px, Hull(interval(x1), interval(x2))).isempty ||
        Inter(py, Hull(interval(y1), interval(y2))).isempty) {
      if (hx.isempty) hx = interval();
      if (hy.isempty) hy = interval();
      continue;
    }
    interval x = px, y = py;
    contract_on_segment(x, y, x1, y1, x2, y2);
    hx = Hull(hx, x);
    hy = Hull(hy, y);
  }
  px = hx;
  py = hy;
}

void contract_to_circles(interval& px, interval& py, const observer_map& map) {
  contract_to_union(px, py, map.circle_x.size(), [&](interval& x, interval& y, std::size_t i) {
    contract_on_circle(x, y, map.circle_x[i], map.circle_y[i], map.circle_radius[i]);
  });
}

void contract_on_segment(interval& x, interval& y, double x1, double y1, double x2, double y2) {
  x = Inter(x, Hull(interval(x1), interval(x2)));
  y = Inter(y, Hull(interval(y1), interval(y2)));
  interval ax = interval(x1) - x;
  interval ay = interval(y1) - y;
  interval z(0, 0);
  if constexpr (outward) {
    // The direction of the segment as enclosures: x2 - x1 need not be a double. Where both
    // differences are exact by the test of the outward sum (a zero operand or result), the
    // enclosures are the points of the doubles, and Cdet gives with them, bit for bit, what
    // it gives with those doubles, which it takes in fewer cases.
    const double dx = x2 - x1, dy = y2 - y1;
    if (any_zero(x2, x1, dx) && any_zero(y2, y1, dy)) {
      Cdet(z, dx, dy, ax, ay, -1);
    } else {
      Cdet(z, interval(x2) - interval(x1), interval(y2) - interval(y1), ax, ay, -1);
    }
  } else {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    Cdet(z, dx, dy, ax, ay, -1);
  }
  Csub(ay, y1, y, -1);
  Csub(ax, x1, x, -1);
  mark_both_empty_if_either(x, y);
}

void contract_on_circle(interval& x, interval& y, double cx, double cy, double r) {
  if constexpr (outward) {
    contract_circle_norm(x, y, cx, cy, Sqr(interval(r)));
  } else {
    contract_circle_norm(x, y, cx, cy, interval(r * r, r * r));
  }
}

void contract_in_disk(interval& x, interval& y, double cx, double cy, double r) {
  contract_circle_norm(x, y, cx, cy, interval(0, mul_up(r, r)));
}

double ray_to_segment(double px, double py, double theta, double x1, double y1, double x2,
                      double y2) {
  const auto det = [](double ax, double ay, double bx, double by) { return ax * by - bx * ay; };
  const double ux = std::cos(theta), uy = std::sin(theta);
  const double amx = x1 - px, amy = y1 - py;
  const double bmx = x2 - px, bmy = y2 - py;
  const double bax = x2 - x1, bay = y2 - y1;
  const double f = det(amx, amy, ux, uy);
  const double e = det(ux, uy, bmx, bmy);
  const double n = det(amx, amy, bax, bay);
  const double c = det(ux, uy, bax, bay);
  const double w = std::min({f, e, n});
  if (w >= 0) return n / c;
  return infinity;
}

double ray_to_circle(double px, double py, double theta, double cx, double cy, double r) {
  // The ray m + t u (|u| = 1) meets the circle where t^2 + 2 (u.w) t + |w|^2 - r^2 = 0,
  // w = m - c; a root t >= 0 lies ahead of the origin (or at it) at distance t. Solving
  // along the ray keeps rays parallel to an axis as accurate as any other.
  const double cs = std::cos(theta);
  const double sn = std::sin(theta);
  const double wx = px - cx, wy = py - cy;
  const double b = cs * wx + sn * wy;
  const double g = wx * wx + wy * wy - r * r;
  const double disc = b * b - g;
  if (disc < 0) return infinity;
  const double root = std::sqrt(disc);
  const auto ahead = [](double t) { return t >= 0 ? t : infinity; };
  return std::min(ahead(-b - root), ahead(root - b));
}

double expected_range(double px, double py, double theta, const observer_map& map) {
  std::vector<double> ds, dc;
  for (std::size_t i = 0; i < map.segment_x1.size(); ++i)
    ds.push_back(ray_to_segment(px, py, theta, map.segment_x1[i], map.segment_y1[i],
                                map.segment_x2[i], map.segment_y2[i]));
  for (std::size_t i = 0; i < map.circle_x.size(); ++i)
    dc.push_back(
        ray_to_circle(px, py, theta, map.circle_x[i], map.circle_y[i], map.circle_radius[i]));
  return std::min(Min(ds), Min(dc));
}
TAVORIN_ROUNDING_END
