// Smoothing a replay backwards: once the whole mission is localised, each step's box is
// narrowed by what the later steps found. The box of step k is intersected with the
// smoothed box of step k + 1 carried back over sample k through the inverse motion model
// and the drift bounds, so the truth stays in every smoothed box wherever it stayed in the
// boxes given and its drift kept to the bounds. A step that restarted from the initial box
// begins a new segment, which is smoothed apart from the steps before it; where a
// carried-back box misses a step's box altogether (the data broke the bounds), the step
// keeps its own box and begins a new segment too.
#pragma once

#include <vector>

#include "interval/rounding.h"
#include "observer/observer_settings.h"
#include "sets/box.h"

// What smoothing takes of one step: the box the step localised at its sample's time
// (observer::last_step), the motion of its sample over the time step to the next one, and
// whether it restarted from the initial box.
struct localised_step {
  box localised = box(3);
  double turn_rate = 0, speed = 0, dt = 0;
  bool reset = false;
};

// The smoothed box of every step, in the order given, with the drift bounds of s, in each
// rounding.
template <rounding R>
std::vector<box> smoothed_boxes(const std::vector<localised_step>& steps,
                                const observer_settings& s);
template <>
std::vector<box> smoothed_boxes<rounding::nearest>(const std::vector<localised_step>& steps,
                                                   const observer_settings& s);
template <>
std::vector<box> smoothed_boxes<rounding::outward>(const std::vector<localised_step>& steps,
                                                   const observer_settings& s);

// The same with outward rounding when guaranteed, else rounded to nearest.
inline std::vector<box> smooth_backward(const std::vector<localised_step>& steps,
                                        const observer_settings& s, bool guaranteed) {
  return guaranteed ? smoothed_boxes<rounding::outward>(steps, s)
                    : smoothed_boxes<rounding::nearest>(steps, s);
}
