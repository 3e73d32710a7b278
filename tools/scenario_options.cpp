/*
 * Applies a caller's overrides to a scenario in place, settings first, because the later checks
 * compare against the overridden values. A throw can leave the scenario partly changed.
 */
#include "tools/scenario_options.h"

#include <stdexcept>

#include "observer/setting_assignment.h"
#include "observer/setting_limits.h"

void apply_options(scenario& s, const scenario_options& o) {
  for (const std::string& a : o.assignments) assign_setting(s.settings, a);
  // Checked once after all assignments, so settings that depend on each other are judged together.
  const std::string fault = settings_fault(s.settings);
  if (!fault.empty()) throw std::invalid_argument(fault);
  if (o.still > 0 && o.still < s.settings.window_size)
    throw std::invalid_argument("--still " + std::to_string(o.still) +
                                ": the vehicle holds still for the whole static phase, "
                                "window_size = " +
                                std::to_string(s.settings.window_size) + " samples or more");
  s.still_samples = o.still;
  if (o.period > 0) s.mean_dt = o.period;
  if (o.jitter >= 0) s.dt_jitter = o.jitter;
  // Keeps every time step positive. A period of 0.02 alone fails against the default jitter of
  // 0.03.
  if (s.dt_jitter >= s.mean_dt)
    throw std::invalid_argument("the jitter " + std::to_string(s.dt_jitter) +
                                " must stay below the period " + std::to_string(s.mean_dt));
  // The -1 of an option not given passes, and simulate() then uses noise_share of the bound.
  if (o.range_noise > s.settings.range_error || o.heading_noise > s.settings.heading_error)
    throw std::invalid_argument(
        "a sensor error beyond range_error or heading_error would put the truth outside "
        "the estimator's bounds");
  s.range_noise = o.range_noise;
  s.heading_noise = o.heading_noise;
  if (o.outliers >= 0) s.outlier_chance = o.outliers;
  if (o.drift_hold > 0 && o.drift == 0)
    throw std::invalid_argument("--drift-hold needs a --drift above 0");
  if (o.clearance >= 0) s.clearance = o.clearance;
  s.drift_share = o.drift;
  s.drift_hold = o.drift_hold;
  // Must follow the two drift assignments, which it reads.
  describe_drift(s);
}
