// The observer's parameters, as observer.txt gives them. Lengths are in map units, angles in
// radians from the x axis towards the y axis, times in the unit of the data file; the noise
// bounds are per unit of time. Every field is 0 until set.
#pragma once

#include <iterator>

struct observer_settings {
  int window_size = 0;          // samples in the sliding window, and in the static phase
  int outlier_count = 0;        // window readings a localisation may discard
  int static_bisections = 0;    // bisection budget of the static phase
  int dynamic_bisections = 0;   // bisection budget of the dynamic phase
  double x_min = 0, x_max = 0;  // the initial box, which predicted positions are clipped to
  double y_min = 0, y_max = 0;
  double heading_min = 0, heading_max = 0;
  double heading_offset = 0;  // subtracted from every heading reading
  double range_error = 0;     // half-width put around every range reading
  double heading_error = 0;   // half-width put around every corrected heading reading
  double x_noise = 0, y_noise = 0, heading_noise = 0;  // drift per unit of time
  double area_x = 0, area_y = 0, area_radius = 0;      // a disk that always holds the vehicle

  friend bool operator==(const observer_settings&, const observer_settings&) = default;
};

// One number of observer.txt: its name, the record (line) that holds it, counted from 1
// in file order, and the field it sets, an integer or a real.
struct setting {
  const char* name;
  int record;
  int observer_settings::*integer;
  double observer_settings::*real;
};

// Every setting, in file order; the numbers of one record stand together, in line order.
// Note that heading_offset comes before the heading bounds in the file.
inline constexpr setting settings_in_file_order[] = {
    {"window_size", 1, &observer_settings::window_size, nullptr},
    {"outlier_count", 2, &observer_settings::outlier_count, nullptr},
    {"static_bisections", 3, &observer_settings::static_bisections, nullptr},
    {"dynamic_bisections", 4, &observer_settings::dynamic_bisections, nullptr},
    {"x_min", 5, nullptr, &observer_settings::x_min},
    {"x_max", 5, nullptr, &observer_settings::x_max},
    {"y_min", 5, nullptr, &observer_settings::y_min},
    {"y_max", 5, nullptr, &observer_settings::y_max},
    {"heading_offset", 6, nullptr, &observer_settings::heading_offset},
    {"heading_min", 7, nullptr, &observer_settings::heading_min},
    {"heading_max", 7, nullptr, &observer_settings::heading_max},
    {"range_error", 8, nullptr, &observer_settings::range_error},
    {"heading_error", 8, nullptr, &observer_settings::heading_error},
    {"x_noise", 9, nullptr, &observer_settings::x_noise},
    {"y_noise", 9, nullptr, &observer_settings::y_noise},
    {"heading_noise", 9, nullptr, &observer_settings::heading_noise},
    {"area_x", 10, nullptr, &observer_settings::area_x},
    {"area_y", 10, nullptr, &observer_settings::area_y},
    {"area_radius", 10, nullptr, &observer_settings::area_radius},
};

// The records of the settings, numbered 1 to this.
inline constexpr int setting_record_count = std::end(settings_in_file_order)[-1].record;
