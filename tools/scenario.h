// A simulated mission's recipe: the room and its pillars, the observer's settings, the
// loop the vehicle's autopilot follows and the behaviour of its sensors. Lengths are in
// map units, angles in radians from the x axis towards the y axis, times in mission time
// units; room walls are listed counter-clockwise so that the sonar sees them from inside.
#pragma once

#include <string>
#include <vector>

#include "observer/observer_map.h"
#include "observer/observer_settings.h"

struct waypoint {
  double x, y;
};

// The observer's settings of every scenario unless it says otherwise: a ten-sample window
// with one outlier, in a 9 by 5 room.
observer_settings simulated_settings();

struct scenario {
  std::string name;
  std::string description;
  observer_settings settings = simulated_settings();
  observer_map map;  // the walls as segments, the pillars as circles

  // A closed loop: the vehicle starts near its first point, heading for the second, and
  // chases a target that runs ahead of it along the loop.
  std::vector<waypoint> path;
  double lookahead = 0.8;      // how far the target runs ahead of the vehicle
  double steering_gain = 1.5;  // turn rate per radian of heading error
  double max_turn_rate = 0.5;
  double propulsion = 4.2;        // cruise reading; the speed settles at a twelfth of it
  double propulsion_swing = 0.6;  // slow sway of the reading around the cruise value
  double start_scatter = 0.1;     // largest offset of the start from the loop (x, y, heading)

  double duration = 60;     // mission time covered by the log
  double mean_dt = 0.14;    // sampling period
  double dt_jitter = 0.03;  // the period varies by at most this much either way
  double beam_step = 1.9;   // sonar rotation per sample relative to the heading: ten
                            // samples look out at nearly even spacing

  // Sensor noise uses at most this share of range_error and heading_error, unless the
  // largest range or heading error is given itself (0 or more).
  double noise_share = 0.8;
  double range_noise = -1;
  double heading_noise = -1;
  // Samples the vehicle holds still for at the start; 0 takes window_size, the static
  // phase, which is also the least.
  int still_samples = 0;
  // Chance that a sample's range is replaced by a wrong one, as long as every
  // window_size consecutive samples keep fewer than outlier_count wrong ranges.
  double outlier_chance = 0;
  // The truth drifts off the motion model by up to this share of the observer's drift
  // bounds (x_noise, y_noise and heading_noise per unit of time), 0 to 1, in every sample:
  // a fresh draw in [-share, share] of the bound each sample when drift_hold is 0, else the
  // whole share with a sign drawn anew every drift_hold samples, the drift that leaves a
  // window the furthest.
  double drift_share = 0;
  int drift_hold = 0;

  // The simulation refuses a trajectory that comes closer than this to a wall or pillar.
  double clearance = 0.5;
};

// Says in the scenario's description how its truth drifts, when it does.
void describe_drift(scenario& s);

// The scenarios the simulator knows, by name.
const std::vector<scenario>& known_scenarios();
// Throws std::invalid_argument for a name that is not known.
const scenario& find_scenario(const std::string& name);
