// The computing steps of the observer, once for each rounding of the interval core
// (interval/rounding.h). observer/localisation.cpp and observer/state_contractor.cpp are
// compiled once with each rounding, each defining the steps of its own; the members of
// observer call the steps of the rounding the observer was set to.
#pragma once

#include <vector>

#include "interval/interval.h"
#include "interval/rounding.h"
#include "observer/localisation_view.h"
#include "observer/observer.h"
#include "sets/box.h"

template <rounding R>
struct estimator {
  static void localise(observer& obs, double turn_rate, double speed, double range, double beam,
                       double heading, double dt, int budget, localisation_view& view);
  static void contract(const observer& obs, box& X);
  // The places in the window (0 the oldest) of the readings whose narrowed box misses what
  // contract would leave of X; none when that is empty. Needs a full window.
  static void window_outliers(const observer& obs, const box& X, std::vector<int>& outliers);
  // The motion model over one sample, forward and its exact inverse; both evaluate cosine
  // and sine at the earlier heading.
  static void predict_forward(const interval& x, const interval& y, const interval& theta,
                              double turn_rate, double speed, double dt, interval& x2, interval& y2,
                              interval& theta2);
  static void predict_backward(const interval& x2, const interval& y2, const interval& theta2,
                               double turn_rate, double speed, double dt, interval& x, interval& y,
                               interval& theta);
};

// The template has no definitions: the steps of each rounding are explicit specialisations,
// defined by the compilation of localisation.cpp and state_contractor.cpp with that rounding.
// Declared here, so that every caller names them and none asks for an instantiation.
template <>
void estimator<rounding::nearest>::localise(observer& obs, double turn_rate, double speed,
                                            double range, double beam, double heading, double dt,
                                            int budget, localisation_view& view);
template <>
void estimator<rounding::outward>::localise(observer& obs, double turn_rate, double speed,
                                            double range, double beam, double heading, double dt,
                                            int budget, localisation_view& view);
template <>
void estimator<rounding::nearest>::contract(const observer& obs, box& X);
template <>
void estimator<rounding::outward>::contract(const observer& obs, box& X);
template <>
void estimator<rounding::nearest>::window_outliers(const observer& obs, const box& X,
                                                   std::vector<int>& outliers);
template <>
void estimator<rounding::outward>::window_outliers(const observer& obs, const box& X,
                                                   std::vector<int>& outliers);
template <>
void estimator<rounding::nearest>::predict_forward(const interval& x, const interval& y,
                                                   const interval& theta, double turn_rate,
                                                   double speed, double dt, interval& x2,
                                                   interval& y2, interval& theta2);
template <>
void estimator<rounding::outward>::predict_forward(const interval& x, const interval& y,
                                                   const interval& theta, double turn_rate,
                                                   double speed, double dt, interval& x2,
                                                   interval& y2, interval& theta2);
template <>
void estimator<rounding::nearest>::predict_backward(const interval& x2, const interval& y2,
                                                    const interval& theta2, double turn_rate,
                                                    double speed, double dt, interval& x,
                                                    interval& y, interval& theta);
template <>
void estimator<rounding::outward>::predict_backward(const interval& x2, const interval& y2,
                                                    const interval& theta2, double turn_rate,
                                                    double speed, double dt, interval& x,
                                                    interval& y, interval& theta);
