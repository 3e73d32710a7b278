#include <vector>

#include "interval/contractors.h"
#include "interval/functions.h"
#include "observer/map_contractors.h"
#include "observer/observer.h"
#include "sets/relaxed_intersection.h"

void observer::predict_forward(const interval& x, const interval& y, const interval& theta,
                               double turn_rate, double speed, double dt, interval& x2,
                               interval& y2, interval& theta2) {
  const double s = dt * speed;
  x2 = x + s * Cos(theta);
  y2 = y + s * Sin(theta);
  theta2 = theta + interval(dt * turn_rate);
}

void observer::predict_backward(const interval& x2, const interval& y2, const interval& theta2,
                                double turn_rate, double speed, double dt, interval& x, interval& y,
                                interval& theta) {
  theta = theta2 - interval(dt * turn_rate);
  const double s = dt * speed;
  x = x2 - s * Cos(theta);
  y = y2 - s * Sin(theta);
}

void observer::contract(box& X) const {
  if (X.is_empty()) return;
  const int N = settings.window_size;
  const observer_map& m = map;

  // The candidate carried back to the time of every window sample.
  std::vector<box> B(static_cast<std::size_t>(N), box(3));
  B[N - 1] = X;
  for (int k = N - 2; k >= 0; --k) {
    predict_backward(B[k + 1][1], B[k + 1][2], B[k + 1][3], window_turn_rate[k], window_speed[k],
                     window_dt[k], B[k][1], B[k][2], B[k][3]);
  }

  // Each reading narrows its own carried-back box, which is then carried forward again;
  // the readings do not feed each other within one call.
  std::vector<box> R;
  R.reserve(static_cast<std::size_t>(N));
  for (int i = 0; i < N; ++i) {
    interval x = B[i][1], y = B[i][2], theta = B[i][3];
    interval d = window_range[i];
    const double beam = window_beam[i];
    interval phi = interval(beam) + theta;
    contract_range(d, x, y, phi, m);
    Cadd(phi, beam, theta, -1);
    for (int n = i; n <= N - 2; ++n) {
      interval x2, y2, theta2;
      predict_forward(x, y, theta, window_turn_rate[n], window_speed[n], window_dt[n], x2, y2,
                      theta2);
      x = Inter(x2, B[n + 1][1]);
      y = Inter(y2, B[n + 1][2]);
      theta = Inter(theta2, B[n + 1][3]);
    }
    box r = X;
    r[1] = x;
    r[2] = y;
    r[3] = theta;
    R.push_back(r);
  }
  RelaxedIntersection(X, N - settings.outlier_count, R);
}
