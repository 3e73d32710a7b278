#include "app/mission_frames.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "app/headless_run.h"
#include "mission/auv.h"
#include "mission/effective_observer.h"
#include "mission/mission.h"

namespace {
// Where the estimate's heading goes: the heading readings less the offset, followed without
// the jumps of a whole turn a reading makes where it wraps (the estimate is never reduced
// to a turn), from the first one brought into the initial heading range, and the heading
// error either way.
std::pair<double, double> heading_track(const auv& vehicle, int samples,
                                        const observer_settings& s) {
  const double two_pi = 2 * std::numbers::pi;
  const double first = std::min(s.heading_min, s.heading_max);
  const double last = std::max(s.heading_min, s.heading_max);
  double h = vehicle.heading[0] - s.heading_offset;
  if (!std::isfinite(h)) return {first, last};
  h -= two_pi * std::floor((h - first) / two_pi);
  if (h > last) return {first, last};  // no turn of the reading falls in the initial range
  double lo = h, hi = h;
  for (int k = 1; k < samples; ++k) {
    const double turn = std::remainder(vehicle.heading[k] - vehicle.heading[k - 1], two_pi);
    if (!std::isfinite(turn)) continue;
    h += turn;
    lo = std::min(lo, h);
    hi = std::max(hi, h);
  }
  const double error = std::fabs(s.heading_error);
  return {lo - error, hi + error};
}
}  // namespace

frame_ranges mission_frames(const run_record& run) {
  if (!run.fit) return default_ranges();
  check_mission_folder(run.input_folder);
  const observer_file file = effective_observer(run);
  const auv vehicle(run.input_folder / "data.txt");
  const int localised =
      std::min(localised_samples(vehicle.count, file.settings.window_size), vehicle.count - 1);
  mission_extent extent;
  extent.map = &file.map;
  // The time the panes reach after the last step: its sample's time step summed in.
  if (localised > 0) extent.duration = vehicle.time[localised] - vehicle.time[0];
  for (int k = 0; k < localised; ++k)
    if (std::isfinite(vehicle.range[k]))
      extent.longest_range = std::max(extent.longest_range, vehicle.range[k]);
  const auto [lo, hi] = heading_track(vehicle, localised, file.settings);
  extent.heading_lo = lo;
  extent.heading_hi = hi;
  return fitted_ranges(extent);
}
