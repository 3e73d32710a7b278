// Numbers as the mission files hold them: either the shortest text that reads back as
// the same double, or a fixed number of decimals. Both use "." whatever the locale, and
// a value rounded with rounded() reads back from its fixed text unchanged.
#pragma once

#include <charconv>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "interval/shortest_text.h"

inline std::string fixed_text(double v, int decimals) {
  char buffer[512];
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) throw std::out_of_range("number too long for fixed text");
  return std::string(buffer, r.ptr);
}

// Reads one number from the start of text; false when there is none.
inline bool read_number(std::string_view text, double& v, std::size_t& used) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc()) return false;
  used = static_cast<std::size_t>(r.ptr - text.data());
  return true;
}

// A line of a mission file that holds no values: a "%" comment, or blank.
inline bool is_skipped_line(std::string_view line) {
  return line.empty() || line[0] == '%' ||
         line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// Reads values.size() numbers from the start of line, each after optional spaces or tabs;
// false when one is missing. Text after the last is ignored.
inline bool read_numbers(std::string_view line, std::span<double> values) {
  for (double& v : values) {
    const auto start = line.find_first_not_of(" \t");
    std::size_t used = 0;
    if (start == std::string_view::npos || !read_number(line.substr(start), v, used)) return false;
    line = line.substr(start + used);
  }
  return true;
}

// The double that the fixed text of v with the given decimals reads back as.
inline double rounded(double v, int decimals) {
  const std::string text = fixed_text(v, decimals);
  double back = 0;
  std::size_t used = 0;
  read_number(text, back, used);
  return back;
}
