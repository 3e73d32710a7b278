// The contractors compiled with outward rounding never remove a point that satisfies their
// constraint exactly: not even one that sits on a bound, with no margin at all.
#include "interval/contractors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "enclosure_checks.h"
#include "interval/functions.h"
#include "support/random_intervals.h"

namespace {

// A constraint r = f(a, b) (or r = f(a)) with real constants c1, c2, its contractor, and
// MPFI's enclosure of the exact value of f at points.
struct constraint {
  const char* name;
  void (*contract)(interval& r, interval& a, interval& b, double c1, double c2, int dir);
  void (*exact)(mpfi_ptr r, double a, double b, double c1, double c2);
  bool angular = false;
};

void set_point(mpfi_ptr r, double v) { mpfi_set_d(r, v); }

// c1 b - c2 a, the determinant that both forms of Cdet constrain.
void det_exact(mpfi_ptr r, double a, double b, double c1, double c2) {
  mpfi_value q;
  set_point(r, b);
  mpfi_mul_d(r, r, c1);
  set_point(q.get(), a);
  mpfi_mul_d(q.get(), q.get(), c2);
  mpfi_sub(r, r, q.get());
}

const constraint constraints[] = {
    {"Cadd(z, x, y)",
     [](interval& r, interval& a, interval& b, double, double, int dir) { Cadd(r, a, b, dir); },
     [](mpfi_ptr r, double a, double b, double, double) {
       set_point(r, a);
       mpfi_add_d(r, r, b);
     }},
    {"Cadd(z, c, y)",
     [](interval& r, interval&, interval& b, double c1, double, int dir) { Cadd(r, c1, b, dir); },
     [](mpfi_ptr r, double, double b, double c1, double) {
       set_point(r, c1);
       mpfi_add_d(r, r, b);
     }},
    {"Csub(z, x, y)",
     [](interval& r, interval& a, interval& b, double, double, int dir) { Csub(r, a, b, dir); },
     [](mpfi_ptr r, double a, double b, double, double) {
       set_point(r, a);
       mpfi_sub_d(r, r, b);
     }},
    {"Csub(z, c, y)",
     [](interval& r, interval&, interval& b, double c1, double, int dir) { Csub(r, c1, b, dir); },
     [](mpfi_ptr r, double, double b, double c1, double) {
       set_point(r, c1);
       mpfi_sub_d(r, r, b);
     }},
    {"Cmul(z, c, y)",
     [](interval& r, interval&, interval& b, double c1, double, int dir) { Cmul(r, c1, b, dir); },
     [](mpfi_ptr r, double, double b, double c1, double) {
       set_point(r, c1);
       mpfi_mul_d(r, r, b);
     }},
    {"Cmul(z, x, y)",
     [](interval& r, interval& a, interval& b, double, double, int dir) { Cmul(r, a, b, dir); },
     [](mpfi_ptr r, double a, double b, double, double) {
       set_point(r, a);
       mpfi_mul_d(r, r, b);
     }},
    {"Csqr(y, x)",
     [](interval& r, interval& a, interval&, double, double, int dir) { Csqr(r, a, dir); },
     [](mpfi_ptr r, double a, double, double, double) {
       set_point(r, a);
       mpfi_sqr(r, r);
     }},
    {"Csin(y, x)",
     [](interval& r, interval& a, interval&, double, double, int dir) { Csin(r, a, dir); },
     [](mpfi_ptr r, double a, double, double, double) {
       set_point(r, a);
       mpfi_sin(r, r);
     },
     true},
    {"Ccos(y, x)",
     [](interval& r, interval& a, interval&, double, double, int dir) { Ccos(r, a, dir); },
     [](mpfi_ptr r, double a, double, double, double) {
       set_point(r, a);
       mpfi_cos(r, r);
     },
     true},
    {"Cdet(z, c1, c2, x, y)",
     [](interval& r, interval& a, interval& b, double c1, double c2, int dir) {
       Cdet(r, c1, c2, a, b, dir);
     },
     det_exact},
    {"Cdet(z, [c1], [c2], x, y)",
     [](interval& r, interval& a, interval& b, double c1, double c2, int dir) {
       Cdet(r, interval(c1), interval(c2), a, b, dir);
     },
     det_exact},
};

// The points a0, b0 are doubles and r0 is the exact value of the constraint at them, enclosed
// by MPFI's tightest doubles; the intervals hold them, often with a bound right on them. After
// each contraction, forward and backward, a0 and b0 are still in their intervals and the result
// still holds all of MPFI's enclosure, which is to say the exact r0.
TEST(OutwardContractors, KeepEveryPointThatSatisfiesTheConstraintExactly) {
  random_intervals gen;
  for (const constraint& c : constraints) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 20000; ++i) {
      const double a0 = c.angular ? gen.angle() : gen.number(3);
      const double b0 = gen.number(3);
      const double c1 = gen.number(3), c2 = gen.number(3);
      mpfi_value exact;
      c.exact(exact.get(), a0, b0, c1, c2);
      const interval r0 = exact.bounds();
      if (c.angular && (r0.inf < -1 || r0.sup > 1)) continue;
      const interval around_r = Hull(gen.around(r0.inf, 0), gen.around(r0.sup, 0));
      const interval r = c.angular ? Inter(around_r, interval(-1, 1)) : around_r;
      const interval a = c.angular ? gen.angles_around(a0, 0) : gen.around(a0, 0);
      const interval b = gen.around(b0, 0);
      for (int dir : {1, -1}) {
        interval rr = r, aa = a, bb = b;
        c.contract(rr, aa, bb, c1, c2, dir);
        const auto context = [&] {
          return describe(r) + " (" + describe(r0) + "), a = " + describe(a) +
                 ", b = " + describe(b) + ", c1 = " + std::to_string(c1) +
                 ", c2 = " + std::to_string(c2) + ", dir " + std::to_string(dir);
        };
        ASSERT_PRED_FORMAT2(encloses, rr, r0) << context();
        ASSERT_TRUE(!aa.isempty && aa.inf <= a0 && a0 <= aa.sup)
            << "lost " << a0 << ", now " << describe(aa) << ": " << context();
        ASSERT_TRUE(!bb.isempty && bb.inf <= b0 && b0 <= bb.sup)
            << "lost " << b0 << ", now " << describe(bb) << ": " << context();
        ASSERT_TRUE(a.inf <= aa.inf && aa.sup <= a.sup && b.inf <= bb.inf && bb.sup <= b.sup)
            << "widened: " << context();
      }
    }
  }
}

}  // namespace

namespace {
// The map's segments take the doubles where their directions are exact: Cdet with point
// coefficients narrows, bit for bit, as it does with the doubles, for every sign of the
// coefficient (-0 among them) and of the operands.
TEST(OutwardContractors, CdetWithPointCoefficientsIsCdetWithTheDoubles) {
  random_intervals gen;
  const double coefficients[] = {0, -0.0, 1, -1, 9, -4.8, 0.1, -1e-310};
  for (int i = 0; i < 20000; ++i) {
    const double c1 = i % 3 ? coefficients[i % 8] : gen.number(3);
    const double c2 = i % 5 ? coefficients[(i / 8) % 8] : gen.number(3);
    const interval x = gen.operand(3), y = gen.operand(3);
    const interval z = i % 2 ? interval(0) : gen.operand(3);
    interval z1 = z, x1 = x, y1 = y, z2 = z, x2 = x, y2 = y;
    Cdet(z1, c1, c2, x1, y1, -1);
    Cdet(z2, interval(c1), interval(c2), x2, y2, -1);
    ASSERT_TRUE(same_bits(x1, x2) && same_bits(y1, y2) && same_bits(z1, z2))
        << describe(x) << ", " << describe(y) << ", z = " << describe(z) << ", c1 = " << c1
        << ", c2 = " << c2;
  }
}
}  // namespace
