// What a simulation may change of its scenario: the settings by name, the sensors, the
// timing, the drift of the truth and the clearance from the map, as tavorin-simulate's
// options and the Python package's simulate() give them.
#pragma once

#include <string>
#include <vector>

#include "tools/scenario.h"

// A value left as it is here keeps the scenario's own: 0 for still, period, drift and
// drift_hold, -1 for the others.
struct scenario_options {
  std::vector<std::string> assignments;  // NAME=VALUE of observer.txt's settings, in order
  int still = 0;
  double period = 0, jitter = -1, range_noise = -1, heading_noise = -1, outliers = -1;
  double drift = 0;
  int drift_hold = 0;
  double clearance = -1;
};

// The settings overridden and the sensors, timing and drift set, each checked against the
// settings it must agree with, and held to the limits read_observer_file puts on every
// record, so that the mission written reads back. Throws std::invalid_argument for a value
// out of its range, named as the command line's option.
void apply_options(scenario& s, const scenario_options& o);
