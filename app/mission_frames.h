// The world ranges a run's panes are set up with: the fixed ones, or with run.fit those
// fitted to the mission (plot/frames.h), which needs the map and the samples read first.
#pragma once

#include "mission/run_record.h"
#include "plot/frames.h"

// Throws as the run would on a mission that cannot be read, when run.fit asks for it.
frame_ranges mission_frames(const run_record& run);
