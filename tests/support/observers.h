// Observers for tests: rooms of walls listed counter-clockwise (so that the sonar sees them
// from inside), the settings of a small mission, and an observer ready to step.
#pragma once

#include <filesystem>
#include <string>

#include "observer/observer.h"
#include "observer/observer_file.h"
#include "support/files.h"

// A width by height room with its corner at the origin.
inline observer_map room_map(double width, double height) {
  observer_map m;
  m.add_walls({{0, 0}, {width, 0}, {width, height}, {0, height}, {0, 0}});
  return m;
}

// The 8 by 6 room of the localisation tests, with a pillar of radius 0.5 at (6, 4.5).
inline observer_map pillar_room_map() {
  observer_map m = room_map(8, 6);
  m.add_circle(6, 4.5, 0.5);
  return m;
}

// A small mission in the 8 by 6 room: small bisection budgets, a heading offset of 0.3,
// range and heading errors 0.1 and 0.05, slow drifts, the disk round the room's centre.
inline observer_settings room_settings(int window_size, int outlier_count = 0) {
  observer_settings s;
  s.window_size = window_size;
  s.outlier_count = outlier_count;
  s.static_bisections = 6;
  s.dynamic_bisections = 2;
  s.x_min = 0, s.x_max = 8, s.y_min = 0, s.y_max = 6;
  s.heading_min = -3.3, s.heading_max = 3.3;
  s.heading_offset = 0.3;
  s.range_error = 0.1;
  s.heading_error = 0.05;
  s.x_noise = 0.03, s.y_noise = 0.04, s.heading_noise = 0.02;
  s.area_x = 4, s.area_y = 3, s.area_radius = 5.2;
  return s;
}

// An observer whose state is its initial box, as at the start of a run.
inline observer ready_observer(const observer_settings& settings, const observer_map& map) {
  observer o(settings, map);
  o.reset();
  return o;
}

// Writes folder/observer.txt for these settings and map.
inline void write_observer_file(const std::filesystem::path& folder,
                                const observer_settings& settings, const observer_map& map,
                                const std::string& title = "") {
  write_file(folder / "observer.txt", observer_file_text(settings, map, title));
}
