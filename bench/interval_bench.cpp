// Our interval operations and two contractors side by side with Boost.Interval. Boost runs with
// exact (round-to-nearest) arithmetic and transcendental policies, so neither side pays for
// rounding-mode switches, and the contractors are written out on Boost intervals step for step
// so that both sides do the same work. Operands come from a pool generated once, so that every
// sign case is taken and nothing can be folded at compile time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/numeric/interval.hpp>
#include <climits>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <vector>

#include "interval/contractors.h"
#include "interval/functions.h"
#include "interval/interval.h"

namespace {

namespace bi = boost::numeric::interval_lib;
using boost_interval =
    boost::numeric::interval<double, bi::policies<bi::save_state_nothing<bi::rounded_transc_exact<
                                                      double, bi::rounded_arith_exact<double>>>,
                                                  bi::checking_base<double>>>;

constexpr double infinity = std::numeric_limits<double>::infinity();
// A power of two, and too many operands for the branch predictor to learn their pattern.
constexpr std::size_t pool_size = 4096;

// Emptiness travels by the flag, not by the bounds: Boost marks its own empty interval with NaN
// bounds, which the tests further down have to reckon with.
boost_interval to_boost(const interval& x) {
  return x.isempty ? boost_interval::empty() : boost_interval(x.inf, x.sup);
}

// Operands for arithmetic and Inter: signs mixed so that every case of the tables is taken,
// some divisors holding 0.
struct operand_pool {
  // The same index holds the same operand in both vectors; add() keeps them in step.
  std::vector<interval> ours;
  std::vector<boost_interval> boost;

  void add(const interval& x) {
    ours.push_back(x);
    boost.push_back(to_boost(x));
  }
};

// The fixed seed gives the same pool on every run of a build, but the distribution's algorithm is
// the standard library's own, so another library may draw other operands.
operand_pool arithmetic_operands() {
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> bound(-10, 10);
  operand_pool pool;
  for (std::size_t i = 0; i < pool_size; ++i) pool.add(interval(bound(rng), bound(rng)));
  return pool;
}

// Widths stay below 3, less than half a period, so an operand holds at most one extremum of the
// sine or cosine: centre 1 and width 2 give [0, 2], with the sine's peak at PI / 2 inside.
operand_pool angle_operands() {
  std::mt19937_64 rng(2);
  std::uniform_real_distribution<double> centre(-20, 20), width(0, 3);
  operand_pool pool;
  for (std::size_t i = 0; i < pool_size; ++i) {
    const double c = centre(rng), w = width(rng);
    pool.add(interval(c - w / 2, c + w / 2));
  }
  return pool;
}

// Filled on the first call, which happens while the arguments of run_binary are evaluated, so the
// cost falls before the timed loop.
const operand_pool& arithmetic() {
  static const operand_pool pool = arithmetic_operands();
  return pool;
}

const operand_pool& angles() {
  static const operand_pool pool = angle_operands();
  return pool;
}

// Pairs each operand with its neighbour. The mask replaces a modulo and works only because
// pool_size is a power of two and the pool holds exactly that many: index 4095 is paired with
// (4095 + 1) & 4095 = 0.
template <typename T, typename Op>
void run_binary(benchmark::State& state, const std::vector<T>& pool, Op op) {
  std::size_t i = 0;
  for (auto _ : state) {
    T r = op(pool[i], pool[(i + 1) & (pool_size - 1)]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (pool_size - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

// Walks the pool in the same order for both libraries, so they meet the same operands in the same
// sequence.
template <typename T, typename Op>
void run_unary(benchmark::State& state, const std::vector<T>& pool, Op op) {
  std::size_t i = 0;
  for (auto _ : state) {
    T r = op(pool[i]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (pool_size - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void ours_add(benchmark::State& s) {
  run_binary(s, arithmetic().ours, [](const interval& x, const interval& y) { return x + y; });
}
void boost_add(benchmark::State& s) {
  run_binary(s, arithmetic().boost,
             [](const boost_interval& x, const boost_interval& y) { return x + y; });
}
void ours_mul(benchmark::State& s) {
  run_binary(s, arithmetic().ours, [](const interval& x, const interval& y) { return x * y; });
}
void boost_mul(benchmark::State& s) {
  run_binary(s, arithmetic().boost,
             [](const boost_interval& x, const boost_interval& y) { return x * y; });
}
void ours_div(benchmark::State& s) {
  run_binary(s, arithmetic().ours, [](const interval& x, const interval& y) { return x / y; });
}
void boost_div(benchmark::State& s) {
  run_binary(s, arithmetic().boost,
             [](const boost_interval& x, const boost_interval& y) { return x / y; });
}
void ours_inter(benchmark::State& s) {
  run_binary(s, arithmetic().ours,
             [](const interval& x, const interval& y) { return Inter(x, y); });
}
void boost_inter(benchmark::State& s) {
  run_binary(s, arithmetic().boost,
             [](const boost_interval& x, const boost_interval& y) { return intersect(x, y); });
}
void ours_sin(benchmark::State& s) {
  run_unary(s, angles().ours, [](const interval& x) { return Sin(x); });
}
void boost_sin(benchmark::State& s) {
  run_unary(s, angles().boost, [](const boost_interval& x) { return sin(x); });
}
void ours_cos(benchmark::State& s) {
  run_unary(s, angles().ours, [](const interval& x) { return Cos(x); });
}
void boost_cos(benchmark::State& s) {
  run_unary(s, angles().boost, [](const boost_interval& x) { return cos(x); });
}

// The product contractor's steps on Boost intervals: In with its 1e-6 tolerance, the split by
// sign, the pair tests and narrowings, then the two quotients.
bool boost_in(double v, const boost_interval& x) {
  // Needed before the comparisons: with NaN bounds both would be false, and their negations would
  // report every v as inside an empty interval.
  if (empty(x)) return false;
  return !(x.lower() - 1e-6 > v) && !(v > x.upper() + 1e-6);
}

// Narrows x and y in place for z = x y; z itself is only read. The split by sign is worth its cost
// when x and y both hold 0 and z does not. Take z = [4, 6], x = [-3, 0.5], y = [-5, 5]: the
// positive halves reach only 2.5 and drop out, the negative ones give x = [-3, -0.8] and y = [-5,
// -1.33], where the quotients alone would narrow neither.
void cmul_on_boost(boost_interval& z, boost_interval& x, boost_interval& y) {
  if (!boost_in(0, z)) {
    const boost_interval positive(0, infinity), negative(-infinity, 0);
    boost_interval xp = intersect(x, positive), xn = intersect(x, negative);
    boost_interval yp = intersect(y, positive), yn = intersect(y, negative);
    // A positive z needs factors of the same sign, so the halves are paired xp with yp and xn with
    // yn.
    if (z.lower() > 0) {
      // Written as a negated >= so that an empty half, whose product is NaN, also drops its pair.
      if (!(yp.upper() * xp.upper() >= z.lower())) {
        yp = xp = boost_interval::empty();
      } else if (yp.upper() != 0 && xp.upper() != 0) {
        // Only the lower bound of yp can move here, so yp.upper() in the next line is still the
        // bound that was tested.
        yp = intersect(yp, boost_interval(z.lower() / xp.upper(), infinity));
        xp = intersect(xp, boost_interval(z.lower() / yp.upper(), infinity));
      }
      // Two negative factors have their largest product at their lower bounds, so those are
      // tested, and the cuts move the upper bounds.
      if (!(yn.lower() * xn.lower() >= z.lower())) {
        yn = xn = boost_interval::empty();
      } else if (yn.lower() != 0 && xn.lower() != 0) {
        yn = intersect(yn, boost_interval(-infinity, z.lower() / xn.lower()));
        xn = intersect(xn, boost_interval(-infinity, z.lower() / yn.lower()));
      }
      // The hull fills the gap between two surviving halves, so x and y shrink around 0 only when
      // one of the pairs has dropped out.
      y = intersect(y, hull(yp, yn));
      x = intersect(x, hull(xp, xn));
    }
    // A negative z pairs opposite signs, and the most negative product must get down to z.upper():
    // with z = [-6, -4], yn = [-3, 0] and xp = [0, 1] reach only -3 and are dropped.
    if (z.upper() < 0) {
      // An empty half makes this product NaN and the test false; the quotients below then get a
      // NaN bound, which Boost turns into an empty interval, so the pair still ends up empty.
      if (yn.lower() * xp.upper() > z.upper()) {
        yn = xp = boost_interval::empty();
      } else if (yn.lower() != 0 && xp.upper() != 0) {
        yn = intersect(yn, boost_interval(-infinity, z.upper() / xp.upper()));
        xp = intersect(xp, boost_interval(z.upper() / yn.lower(), infinity));
      }
      if (yp.upper() * xn.lower() > z.upper()) {
        yp = xn = boost_interval::empty();
      } else if (yp.upper() != 0 && xn.lower() != 0) {
        yp = intersect(yp, boost_interval(z.upper() / xn.lower(), infinity));
        xn = intersect(xn, boost_interval(-infinity, z.upper() / yp.upper()));
      }
      y = intersect(y, hull(yp, yn));
      x = intersect(x, hull(xp, xn));
    }
  }
  // Runs whether or not z holds 0. The second quotient uses the x just narrowed, so swapping the
  // two lines can change the result.
  x = intersect(x, z / y);
  y = intersect(y, z / x);
}

// The sine contractor's steps on Boost intervals, with the same saturating conversion of the
// numbers of periods.
int boost_saturate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= INT_MAX) return INT_MAX;
  if (v <= INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// Smallest angle at or after v whose sine is that of a or b. Each sine value is met at a and at PI
// - a, modulo a period, which makes four families; ceil picks the first member of each from v on.
// For v = 2, a = 0, b = 0.5 they are 6.28, 3.14, 6.78 and 2.64, so the result is 2.64.
double boost_first_after(double v, double a, double b) {
  const int k1 = boost_saturate(std::ceil((v - a) / TWO_PI));
  const int k2 = boost_saturate(std::ceil((v + a - PI) / TWO_PI));
  const int k3 = boost_saturate(std::ceil((v - b) / TWO_PI));
  const int k4 = boost_saturate(std::ceil((v + b - PI) / TWO_PI));
  return std::min(
      {k1 * TWO_PI + a, (PI - a) + k2 * TWO_PI, k3 * TWO_PI + b, (PI - b) + k4 * TWO_PI});
}

// Mirror of the search above, with floor and the largest candidate: v = 2, a = 0, b = 0.5 gives 0,
// -3.14, 0.5 and -3.64, hence 0.5.
double boost_last_before(double v, double a, double b) {
  const int k1 = boost_saturate(std::floor((v - a) / TWO_PI));
  const int k2 = boost_saturate(std::floor((v + a - PI) / TWO_PI));
  const int k3 = boost_saturate(std::floor((v - b) / TWO_PI));
  const int k4 = boost_saturate(std::floor((v + b - PI) / TWO_PI));
  return std::max(
      {k1 * TWO_PI + a, (PI - a) + k2 * TWO_PI, k3 * TWO_PI + b, (PI - b) + k4 * TWO_PI});
}

// Narrows x in place for y = sin(x), while y is only clipped to [-1, 1]. Only the ends of x move,
// so stretches inside it where the sine leaves y remain: y = [0, 0.5] and x = [2, 7] give about
// [2.62, 6.81], although the sine is negative between 3.14 and 6.28.
void csin_on_boost(boost_interval& y, boost_interval& x) {
  const boost_interval unit(-1, 1);
  y = intersect(y, unit);
  if (empty(y)) {
    x = boost_interval::empty();
    return;
  }
  // Clipped again after widening, because asin of a value beyond 1 is NaN: y = [0.5, 1] becomes
  // [0.49999, 1].
  const boost_interval e = intersect(boost_interval(y.lower() - 1e-5, y.upper() + 1e-5), unit);
  const double alpha = std::asin(e.lower()), beta = std::asin(e.upper());
  // An end whose sine already lies in e stays put; otherwise it jumps to the nearest angle that
  // enters the range.
  const double lower =
      boost_in(std::sin(x.lower()), e) ? x.lower() : boost_first_after(x.lower(), alpha, beta);
  // The first fitting angle lies past the end of x, so x holds no solution.
  if (lower > x.upper()) {
    x = boost_interval::empty();
    return;
  }
  const double upper =
      boost_in(std::sin(x.upper()), e) ? x.upper() : boost_last_before(x.upper(), alpha, beta);
  // Boost makes an interval empty when its bounds come reversed, hence the ordering in case the
  // two searches cross.
  x = intersect(x, boost_interval(std::min(lower, upper), std::max(lower, upper)));
}

// Triples (z, x, y) around points with z = x y: narrow and wide operands, z holding 0 or not,
// so that both the sign split and the quotients alone are timed.
struct product_pool {
  std::vector<interval> z, x, y;
  std::vector<boost_interval> bz, bx, by;
};

const product_pool& products() {
  static const product_pool pool = [] {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> point(-5, 5), spread(0, 3);
    product_pool p;
    for (std::size_t i = 0; i < pool_size; ++i) {
      const double x0 = point(rng), y0 = point(rng), z0 = x0 * y0;
      // z reaches less than 0.3 to either side of z0, while x and y reach up to 3, so there is
      // usually something to narrow. The two draws within one call may be evaluated in either
      // order, which can also vary the pool between compilers.
      const interval z(z0 - spread(rng) * 0.1, z0 + spread(rng) * 0.1);
      const interval x(x0 - spread(rng), x0 + spread(rng)), y(y0 - spread(rng), y0 + spread(rng));
      p.z.push_back(z);
      p.x.push_back(x);
      p.y.push_back(y);
      p.bz.push_back(to_boost(z));
      p.bx.push_back(to_boost(x));
      p.by.push_back(to_boost(y));
    }
    return p;
  }();
  return pool;
}

// Pairs (y, x) for the sine: y a part of [-1.2, 1.2], x up to a period wide.
struct sine_pool {
  std::vector<interval> y, x;
  std::vector<boost_interval> by, bx;
};

const sine_pool& sines() {
  static const sine_pool pool = [] {
    std::mt19937_64 rng(4);
    std::uniform_real_distribution<double> value(-1.2, 1.2), angle(-10, 10), width(0, 6);
    sine_pool p;
    for (std::size_t i = 0; i < pool_size; ++i) {
      // Drawn independently of x, so some pairs have no solution, and a y such as [1.05, 1.15]
      // misses [-1, 1] altogether; both early exits of the contractor get timed.
      const interval y(value(rng), value(rng));
      const double a = angle(rng);
      const interval x(a, a + width(rng));
      p.y.push_back(y);
      p.x.push_back(x);
      p.by.push_back(to_boost(y));
      p.bx.push_back(to_boost(x));
    }
    return p;
  }();
  return pool;
}

void ours_cmul(benchmark::State& state) {
  const product_pool& p = products();
  std::size_t i = 0;
  for (auto _ : state) {
    // Fresh copies each time, as the contractor narrows its arguments in place and would otherwise
    // work on operands already narrowed. The Boost side copies as well, so the comparison stays
    // even.
    interval z = p.z[i], x = p.x[i], y = p.y[i];
    Cmul(z, x, y, -1);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    i = (i + 1) & (pool_size - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void boost_cmul(benchmark::State& state) {
  const product_pool& p = products();
  std::size_t i = 0;
  for (auto _ : state) {
    boost_interval z = p.bz[i], x = p.bx[i], y = p.by[i];
    cmul_on_boost(z, x, y);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    i = (i + 1) & (pool_size - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void ours_csin(benchmark::State& state) {
  const sine_pool& p = sines();
  std::size_t i = 0;
  for (auto _ : state) {
    interval y = p.y[i], x = p.x[i];
    Csin(y, x, -1);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    i = (i + 1) & (pool_size - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void boost_csin(benchmark::State& state) {
  const sine_pool& p = sines();
  std::size_t i = 0;
  for (auto _ : state) {
    boost_interval y = p.by[i], x = p.bx[i];
    csin_on_boost(y, x);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    i = (i + 1) & (pool_size - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Each operation is registered for our intervals and then for Boost, which puts the two timings on
// neighbouring rows of the report.
BENCHMARK(ours_add);
BENCHMARK(boost_add);
BENCHMARK(ours_mul);
BENCHMARK(boost_mul);
BENCHMARK(ours_div);
BENCHMARK(boost_div);
BENCHMARK(ours_inter);
BENCHMARK(boost_inter);
BENCHMARK(ours_sin);
BENCHMARK(boost_sin);
BENCHMARK(ours_cos);
BENCHMARK(boost_cos);
BENCHMARK(ours_cmul);
BENCHMARK(boost_cmul);
BENCHMARK(ours_csin);
BENCHMARK(boost_csin);
