#include "mission/status_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {
void drop_trailing_zeros(std::string& digits) {
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}
}  // namespace

std::string FloatToStr(double value, char decimal_point) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";

  // Fifteen significant digits and the decimal exponent of the first one.
  // to_chars writes what printf's %.14e does, at a fraction of its cost: the status is made
  // at every step, shown or not.
  char text[64];
  *std::to_chars(text, text + sizeof text - 1, std::fabs(value), std::chars_format::scientific, 14)
       .ptr = '\0';
  std::string digits;
  const char* p = text;
  for (; *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  const int exponent = std::atoi(p + 1);
  drop_trailing_zeros(digits);

  std::string out = value < 0 ? "-" : "";
  if (exponent >= -5 && exponent < 15) {
    if (exponent < 0) {
      out += '0';
      out += decimal_point;
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
      } else {
        out += digits.substr(0, whole);
        out += decimal_point;
        out += digits.substr(whole);
      }
    }
    return out;
  }
  out += digits.substr(0, 1);
  if (digits.size() > 1) {
    out += decimal_point;
    out += digits.substr(1);
  }
  out += 'E';
  if (exponent < 0) out += '-';
  out += std::to_string(std::abs(exponent));
  return out;
}
