#include "app/mission_frames.h"

#include <algorithm>
#include <cmath>

#include "app/headless_run.h"
#include "mission/auv.h"
#include "mission/effective_observer.h"
#include "mission/mission.h"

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
  extent.heading_lo = file.settings.heading_min;
  extent.heading_hi = file.settings.heading_max;
  return fitted_ranges(extent);
}
