// observer.txt: the ten records of the settings (one line each, integers or reals, in the
// order of settings_in_file_order), then the circle count and one line "x y radius" per
// circle, then the segment count and one line "x1 y1 x2 y2" per segment. Lines whose first
// character is "%" are comments; text after the numbers a line needs is ignored; a count of
// 0 or less reads no lines of its kind, and nothing after the last segment is read.
#pragma once

#include <filesystem>
#include <string>

#include "observer/observer_map.h"
#include "observer/observer_settings.h"

struct observer_file {
  observer_settings settings;
  observer_map map;
};

// Throws input_error naming the file and the line at fault: a record that lacks numbers,
// a file that ends early, a value that reads as nan, a window_size below 1 or an
// outlier_count outside 0 to window_size - 1, or a setting beyond the limits of
// observer/setting_limits.h.
observer_file read_observer_file(const std::filesystem::path& path);

// The text of an observer.txt that reads back as these settings and this map: every number
// in its shortest round-trip form, each record followed by a comment naming its fields.
// title, when not empty, is written first as a comment line.
std::string observer_file_text(const observer_settings& settings, const observer_map& map,
                               const std::string& title = "");
