#include "observer/smoothing.h"

#include "observer/motion_model.h"

template <>
std::vector<box> smoothed_boxes<rounding_mode>(const std::vector<localised_step>& steps,
                                               const observer_settings& s) {
  std::vector<box> smoothed(steps.size());
  for (std::size_t k = steps.size(); k-- > 0;) {
    const localised_step& step = steps[k];
    smoothed[k] = step.localised;
    if (k + 1 == steps.size() || steps[k + 1].reset) continue;
    const box& later = smoothed[k + 1];
    if (later.is_empty() || step.localised.is_empty()) continue;
    box carried(3);
    backward_step(later[1], later[2], later[3], motion_over(step.turn_rate, step.speed, step.dt),
                  drift_over(step.dt, s.x_noise, s.y_noise, s.heading_noise), carried[1],
                  carried[2], carried[3]);
    box narrowed(3);
    for (int c = 1; c <= 3; ++c) narrowed[c] = Inter(step.localised[c], carried[c]);
    if (!narrowed.is_empty()) smoothed[k] = narrowed;
  }
  return smoothed;
}
