#include "observer/observer.h"

#include <utility>

#include "observer/observer_file.h"

observer::observer(const observer_settings& s, observer_map m) : settings(s), map(std::move(m)) {
  build_initial_box();
}

observer::observer(const std::filesystem::path& path) {
  observer_file file = read_observer_file(path);
  settings = file.settings;
  map = std::move(file.map);
  build_initial_box();
}

void observer::build_initial_box() {
  initial_box[1] = interval(settings.x_min, settings.x_max);
  initial_box[2] = interval(settings.y_min, settings.y_max);
  initial_box[3] = interval(settings.heading_min, settings.heading_max);
}

void observer::reset() {
  trail_x.clear();
  trail_y.clear();
  trail_heading.clear();
  trail_beam.clear();
  trail_range.clear();
  state = initial_box;
}
