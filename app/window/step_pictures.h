// Pictures of a kept step (app/window/step_history.h) for the window's panes, drawn through
// the panes' own drawings (plot/) onto a fresh picture of the pane's size, over world ranges
// of the caller's: the whole pane's, or a part of it zoomed into. On screen only; the saved
// bitmaps are the run's.
#pragma once

#include <QImage>
#include <array>
#include <vector>

#include "app/window/step_history.h"
#include "observer/observer_map.h"
#include "plot/frames.h"

// The paving pane as the step's paving left it, before the pane was cleared for the next:
// the map, each piece outlined in blue as it left the queue and filled red when kept, the
// hull outlined in green. Without pieces, the map alone.
QImage paving_picture(const kept_step& step, const observer_map& map, const world_ranges& r);

// The trace pane up to a step: the map and a grey mark at each paved step's centre, and the
// chosen step's localised box outlined in red (none when chosen is null).
QImage trace_picture(const std::vector<std::array<double, 2>>& centres, const observer_map& map,
                     const kept_step* chosen, const world_ranges& r);

// The beam diagram of a step's window, in the vehicle's frame: each reading as a thick beam
// to its range's lower bound prolonged by a thin one to its upper bound, red, or fuchsia for
// a reading the step left out (outliers: places in the window, 0 the oldest).
QImage diagram_picture(const std::vector<kept_reading>& window, const std::vector<int>& outliers,
                       const world_ranges& r);
