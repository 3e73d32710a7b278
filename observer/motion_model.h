// The motion model of the estimator, for the sources compiled in both roundings
// (interval/rounding.h): over one sample of dt, the pose moves dt times the speed along
// its heading, which turns by dt times the turn rate; both evaluate the cosine and sine at
// the earlier heading. The truth may also drift off the model by up to the observer's
// drift bounds (x_noise, y_noise, heading_noise) times dt in each coordinate.
#pragma once

#include "interval/functions.h"
#include "interval/interval.h"
#include "interval/rounding.h"

TAVORIN_ROUNDING_BEGIN
// With outward rounding the products of dt with the speed and the turn rate are enclosures.
TAVORIN_INLINE interval product(double a, double b) {
  if constexpr (outward) return interval(mul_down(a, b), mul_up(a, b));
  return interval(a * b);
}

// dt times the speed: rounded to nearest the double, outward an enclosure.
TAVORIN_INLINE auto distance_run(double dt, double speed) {
  if constexpr (outward) {
    return product(dt, speed);
  } else {
    return dt * speed;
  }
}

// What a sample's motion adds over its dt: the distance run and the angle turned, dt times
// the turn rate. With outward rounding both are enclosures, which a contraction takes once
// per call rather than in every step that crosses the sample.
struct motion {
  decltype(distance_run(0, 0)) distance;
  interval turn;
};

TAVORIN_INLINE motion motion_over(double turn_rate, double speed, double dt) {
  return {distance_run(dt, speed), product(dt, turn_rate)};
}

// [-n dt, n dt], the most a drift of rate n moves a coordinate over dt.
TAVORIN_INLINE interval noise(double dt, double n) {
  if constexpr (outward) return (interval(dt) * interval(n)) * interval(-1, 1);
  return (dt * n) * interval(-1, 1);
}

// The drift of each coordinate over one sample.
struct drift {
  interval x, y, theta;
};

TAVORIN_INLINE drift drift_over(double dt, double x_noise, double y_noise, double heading_noise) {
  return {noise(dt, x_noise), noise(dt, y_noise), noise(dt, heading_noise)};
}

// What a step takes from the heading at one end alone: the moves along x and y, and the
// heading at the other end. Sweeps that reach a sample with the same heading share it.
struct heading_step {
  interval dx, dy, heading;
};

TAVORIN_INLINE heading_step heading_forward(const interval& theta, const motion& m) {
  interval sine, cosine;
  SinCos(theta, sine, cosine);
  return {m.distance * cosine, m.distance * sine, theta + m.turn};
}

// Back from the later heading theta2: the earlier heading, and the moves from there.
TAVORIN_INLINE heading_step heading_backward(const interval& theta2, const motion& m) {
  const interval theta = theta2 - m.turn;
  interval sine, cosine;
  SinCos(theta, sine, cosine);
  return {m.distance * cosine, m.distance * sine, theta};
}

// With the drift, the heading at the other end takes the heading's drift too.
TAVORIN_INLINE heading_step heading_forward(const interval& theta, const motion& m,
                                            const drift& w) {
  heading_step h = heading_forward(theta, m);
  h.heading = h.heading + w.theta;
  return h;
}

TAVORIN_INLINE heading_step heading_backward(const interval& theta2, const motion& m,
                                             const drift& w) {
  return heading_backward(theta2 - w.theta, m);
}

// The model's steps over one sample, forward and its exact inverse.
TAVORIN_INLINE void forward_step(const interval& x, const interval& y, const heading_step& h,
                                 interval& x2, interval& y2, interval& theta2) {
  x2 = x + h.dx;
  y2 = y + h.dy;
  theta2 = h.heading;
}

TAVORIN_INLINE void forward_step(const interval& x, const interval& y, const interval& theta,
                                 const motion& m, interval& x2, interval& y2, interval& theta2) {
  interval sine, cosine;
  SinCos(theta, sine, cosine);
  x2 = x + m.distance * cosine;
  y2 = y + m.distance * sine;
  theta2 = theta + m.turn;
}

TAVORIN_INLINE void backward_step(const interval& x2, const interval& y2, const heading_step& h,
                                  interval& x, interval& y, interval& theta) {
  theta = h.heading;
  x = x2 - h.dx;
  y = y2 - h.dy;
}

TAVORIN_INLINE void backward_step(const interval& x2, const interval& y2, const interval& theta2,
                                  const motion& m, interval& x, interval& y, interval& theta) {
  theta = theta2 - m.turn;
  interval sine, cosine;
  SinCos(theta, sine, cosine);
  x = x2 - m.distance * cosine;
  y = y2 - m.distance * sine;
}

// The same with the drift: every pose the model reaches, moved by any drift within its
// bounds; and every pose from which the model and such a drift reach the later one.
TAVORIN_INLINE void forward_step(const interval& x, const interval& y, const heading_step& h,
                                 const drift& w, interval& x2, interval& y2, interval& theta2) {
  x2 = (x + h.dx) + w.x;
  y2 = (y + h.dy) + w.y;
  theta2 = h.heading;
}

TAVORIN_INLINE void forward_step(const interval& x, const interval& y, const interval& theta,
                                 const motion& m, const drift& w, interval& x2, interval& y2,
                                 interval& theta2) {
  forward_step(x, y, heading_forward(theta, m, w), w, x2, y2, theta2);
}

TAVORIN_INLINE void backward_step(const interval& x2, const interval& y2, const heading_step& h,
                                  const drift& w, interval& x, interval& y, interval& theta) {
  theta = h.heading;
  x = (x2 - w.x) - h.dx;
  y = (y2 - w.y) - h.dy;
}

TAVORIN_INLINE void backward_step(const interval& x2, const interval& y2, const interval& theta2,
                                  const motion& m, const drift& w, interval& x, interval& y,
                                  interval& theta) {
  backward_step(x2 - w.x, y2 - w.y, theta2 - w.theta, m, x, y, theta);
}
TAVORIN_ROUNDING_END
