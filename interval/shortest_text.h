// The shortest text of a double that reads back as the very same double, with "." as the
// decimal point whatever the locale: 0.164, not 0.16400000000000001.
#pragma once

#include <charconv>
#include <string>

inline std::string shortest_text(double v) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}
