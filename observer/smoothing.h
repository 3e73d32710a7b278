// Smoothing a replay: once the whole mission is localised, each step's box is narrowed by
// what the samples after it tell.
//
// Three passes, each keeping the truth wherever the boxes given hold it, the drift keeps to
// its bounds and every window_size consecutive readings hold at most outlier_count wrong
// ones:
// 1. backwards, the box of step k is intersected with the smoothed box of step k + 1
//    carried back over sample k through the inverse motion model and the drift bounds;
// 2. each box is contracted once more (to its fixpoint, without bisection) by windows of
//    window_size readings that end at its sample, are centred on it and start there, so
//    that the readings after the sample count as much as those before, the boxes carried
//    both ways with the drift bounds and met with the neighbours' boxes of passes 1 and 2;
// 3. forwards, then backwards again, each box intersected with its neighbour's carried over.
// A step that restarted from the initial box begins a new segment, which is smoothed apart
// from the steps before it; where carried boxes miss a step's box altogether (the data broke
// the bounds), the step keeps the box it had and begins a new segment too.
#pragma once

#include <vector>

#include "interval/interval.h"
#include "interval/rounding.h"
#include "observer/observer_map.h"
#include "observer/observer_settings.h"
#include "sets/box.h"

// What smoothing takes of one step: the box the step localised at its sample's time
// (observer::last_step), the sample's range reading with its error bound and its beam, the
// motion of its sample over the time step to the next one, and whether the step restarted
// from the initial box.
struct localised_step {
  box localised = box(3);
  interval range;
  double beam = 0;
  double turn_rate = 0, speed = 0, dt = 0;
  bool reset = false;
};

// The smoothed box of every step, in the order given, with the settings and map the steps
// were localised with, in each rounding.
template <rounding R>
std::vector<box> smoothed_boxes(const std::vector<localised_step>& steps,
                                const observer_settings& s, const observer_map& map);
template <>
std::vector<box> smoothed_boxes<rounding::nearest>(const std::vector<localised_step>& steps,
                                                   const observer_settings& s,
                                                   const observer_map& map);
template <>
std::vector<box> smoothed_boxes<rounding::outward>(const std::vector<localised_step>& steps,
                                                   const observer_settings& s,
                                                   const observer_map& map);

// The same with outward rounding when guaranteed, else rounded to nearest.
inline std::vector<box> smooth(const std::vector<localised_step>& steps, const observer_settings& s,
                               const observer_map& map, bool guaranteed) {
  return guaranteed ? smoothed_boxes<rounding::outward>(steps, s, map)
                    : smoothed_boxes<rounding::nearest>(steps, s, map);
}
