#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

#include "interval/interval.h"

std::ostream& operator<<(std::ostream& os, const interval& x) {
  if (x.isempty) return os << "EmptyInterval";
  if (!(x.inf < x.sup) && !(x.inf > x.sup)) return os << x.inf;
  os << "[";
  os.precision(14);
  os << x.inf << ", ";
  os.precision(14);
  os << x.sup << "] ";
  return os;
}

namespace {
// The texts below are those of a stream in the general float format, which prints as
// printf's %.*g does; to_chars gives the same, in every locale.
std::string general_text(double v, int digits) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, digits);
  return std::string(text, end.ptr);
}

double value_of(const std::string& text) {
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

// The text of v at the given significant digits, rounded towards +infinity (up) or towards
// -infinity. Rounded to nearest first; when that went the wrong way, the last digit moves one
// unit. A decimal of at most 15 digits survives the trip through its nearest double, so the
// moved decimal is read into a double and written again.
std::string directed_text(double v, int digits, bool up) {
  std::string text = general_text(v, digits);
  if (!std::isfinite(v) || digits < 1 || digits > 15) return text;
  const double printed = value_of(text);
  if (up ? printed >= v : printed <= v) return text;
  char sci[64];
  const auto end =
      std::to_chars(sci, sci + sizeof sci, printed, std::chars_format::scientific, digits - 1);
  const std::string s(sci, end.ptr);
  const bool negative = s[0] == '-';
  std::int64_t mantissa = 0;
  std::size_t i = negative ? 1 : 0;
  for (; i < s.size() && s[i] != 'e'; ++i)
    if (s[i] != '.') mantissa = mantissa * 10 + (s[i] - '0');
  int exponent = std::atoi(s.c_str() + i + 1) - (digits - 1);
  // Away from zero when the bound is to grow in magnitude, else towards it.
  const bool away = up != negative;
  std::int64_t one = 1;
  for (int k = 1; k < digits; ++k) one *= 10;
  if (away) {
    if (++mantissa == one * 10) {
      mantissa = one;
      ++exponent;
    }
  } else if (--mantissa < one) {
    mantissa = one * 10 - 1;
    --exponent;
  }
  const std::string moved =
      (negative ? "-" : "") + std::to_string(mantissa) + "e" + std::to_string(exponent);
  return general_text(value_of(moved), digits);
}
}  // namespace

std::ostream& write_enclosure(std::ostream& os, const interval& x) {
  if (x.isempty) return os << "EmptyInterval";
  if (!(x.inf < x.sup) && !(x.inf > x.sup)) {
    const int digits = static_cast<int>(os.precision());
    const std::string alone = general_text(x.inf, digits == 0 ? 1 : digits);
    if (std::isnan(x.inf) || value_of(alone) == x.inf) return os << x.inf;
  }
  os << "[";
  os.precision(14);
  os << directed_text(x.inf, 14, false) << ", ";
  os << directed_text(x.sup, 14, true) << "] ";
  return os;
}
