/*
 * Builds the fixed simulation recipes once, on first use, and looks them up by name. Each builder
 * starts from the shared settings and overrides only what its room needs. Callers get const
 * references into one static list, so they copy a scenario before changing it, and describe_drift
 * then extends the copy's description.
 */
#include "tools/scenario.h"

#include <stdexcept>
#include <string>

#include "interval/shortest_text.h"

namespace {
// The 9 by 5 pool, walls counter-clockwise from the origin.
observer_map pool_walls() {
  observer_map m;
  m.add_walls({{0, 0}, {9, 0}, {9, 5}, {0, 5}, {0, 0}});
  return m;
}

scenario pool() {
  scenario s;
  s.name = "pool";
  s.description = "the empty 9 by 5 pool swept lawn-mower fashion in three rows";
  s.map = pool_walls();
  s.path = {{1.2, 1.0}, {7.8, 1.0},  {7.8, 2.5},  {1.2, 2.5}, {1.2, 4.0},
            {7.8, 4.0}, {7.8, 3.25}, {1.6, 3.25}, {1.6, 1.6}};
  return s;
}

scenario pillars() {
  scenario s;
  s.name = "pillars";
  s.description = "the pool with three round pillars, a figure of eight around two of them";
  s.map = pool_walls();
  s.map.add_circle(3.0, 2.5, 0.4);
  s.map.add_circle(6.0, 2.5, 0.4);
  s.map.add_circle(7.8, 4.3, 0.25);
  // The loop crosses itself between the two pillars: anticlockwise round the right one,
  // clockwise round the left one.
  s.path = {{4.5, 2.5}, {6.0, 1.2}, {7.6, 2.5}, {6.0, 3.8},
            {4.5, 2.5}, {3.0, 1.2}, {1.4, 2.5}, {3.0, 3.8}};
  return s;
}

scenario lshape() {
  scenario s;
  s.name = "lshape";
  s.description =
      "an L-shaped room (a 9 by 3 arm and a 4.2 by 5 arm) followed round its bend, with "
      "occasional wrong ranges";
  s.map.add_walls({{0, 0}, {9, 0}, {9, 3}, {4.2, 3}, {4.2, 5}, {0, 5}, {0, 0}});
  s.path = {{1.0, 0.9}, {8.0, 0.9}, {8.0, 2.1}, {3.1, 2.1}, {3.1, 4.0}, {1.0, 4.0}};
  s.max_turn_rate = 0.6;
  // simulate() allows a wrong range only while the window's count plus one stays below
  // outlier_count, so the shared value of 1 would allow none; 2 allows one in ten consecutive
  // samples.
  s.settings.outlier_count = 2;
  s.outlier_chance = 0.08;
  return s;
}
}  // namespace

observer_settings simulated_settings() {
  observer_settings o;
  o.window_size = 10;
  o.outlier_count = 1;
  o.static_bisections = 40;
  o.dynamic_bisections = 6;
  o.x_min = 0, o.x_max = 9, o.y_min = 0, o.y_max = 5;
  o.heading_offset = 0.3;
  // Slightly wider than pi either way, because the start heading is not wrapped: atan2 gives at
  // most 3.142 and start_scatter adds up to 0.1, about 3.242.
  o.heading_min = -3.3, o.heading_max = 3.3;
  o.range_error = 0.1, o.heading_error = 0.05;
  o.x_noise = 0.03, o.y_noise = 0.03, o.heading_noise = 0.02;
  // The disk covers the whole room: a corner lies hypot(4.5, 2.5), about 5.15, from the centre.
  o.area_x = 4.5, o.area_y = 2.5, o.area_radius = 5.2;
  return o;
}

void describe_drift(scenario& s) {
  if (s.drift_share <= 0) return;
  // Appends, so a second call would repeat the text.
  s.description +=
      (s.description.empty() ? "" : ", ") + std::string("drifting at ") +
      shortest_text(s.drift_share) + " of the drift bounds" +
      (s.drift_hold > 0 ? ", the sign held for " + std::to_string(s.drift_hold) + " samples"
                        : ", a random walk");
}

const std::vector<scenario>& known_scenarios() {
  static const std::vector<scenario> all = {pool(), pillars(), lshape()};
  return all;
}

const scenario& find_scenario(const std::string& name) {
  for (const scenario& s : known_scenarios())
    if (s.name == name) return s;
  throw std::invalid_argument("unknown scenario \"" + name + "\"");
}
