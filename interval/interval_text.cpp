#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale>
#include <ostream>
#include <string>

#include "interval/interval.h"

namespace {
// Whether os writes a double as printf's %.*g does in the "C" locale, with nothing around
// it: then to_chars writes the same text, for a tenth of what the stream's formatting costs,
// which on the small missions was a thirtieth of a replay.
bool writes_plain_general(const std::ostream& os) {
  constexpr std::ios_base::fmtflags shaping = std::ios_base::floatfield | std::ios_base::showpoint |
                                              std::ios_base::showpos | std::ios_base::uppercase;
  return (os.flags() & shaping) == 0 && os.width() == 0 && os.precision() >= 0 &&
         os.precision() <= 40 && os.getloc() == std::locale::classic();
}

char* put_general(char* at, char* end, double v, int digits) {
  return std::to_chars(at, end, v, std::chars_format::general, digits).ptr;
}
}  // namespace

std::ostream& operator<<(std::ostream& os, const interval& x) {
  if (x.isempty) return os << "EmptyInterval";
  const bool alone = !(x.inf < x.sup) && !(x.inf > x.sup);
  if (!writes_plain_general(os)) {
    if (alone) return os << x.inf;
    os << "[";
    os.precision(14);
    os << x.inf << ", ";
    os.precision(14);
    os << x.sup << "] ";
    return os;
  }
  char text[96];
  char* const end = text + sizeof text;
  if (alone)
    return os.write(
        text,
        put_general(text, end, x.inf, std::max<int>(1, static_cast<int>(os.precision()))) - text);
  os.precision(14);
  char* at = text;
  *at++ = '[';
  at = put_general(at, end, x.inf, 14);
  *at++ = ',';
  *at++ = ' ';
  at = put_general(at, end, x.sup, 14);
  *at++ = ']';
  *at++ = ' ';
  return os.write(text, at - text);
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

// A decimal as its significant digits (no leading or trailing zeros) and the power of ten of
// the first one; zero has no digits. The sign is left out.
struct decimal {
  std::string digits;
  int exponent = 0;
};

decimal decimal_of(const char* begin, const char* end) {
  if (begin < end && (*begin == '-' || *begin == '+')) ++begin;
  const char* e = begin;
  while (e < end && *e != 'e') ++e;
  decimal d;
  int point = -1;
  for (const char* c = begin; c < e; ++c) {
    if (*c == '.') {
      point = static_cast<int>(d.digits.size());
    } else {
      d.digits += *c;
    }
  }
  if (point < 0) point = static_cast<int>(d.digits.size());
  int power = 0;
  if (e < end) std::from_chars(e + 1 + (e[1] == '+'), end, power);
  d.exponent = point - 1 + power;
  const std::size_t first = d.digits.find_first_not_of('0');
  if (first == std::string::npos) return {};
  d.digits.erase(0, first);
  d.exponent -= static_cast<int>(first);
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  return d;
}

// The sign of |text| - |v|, exactly. A double's decimal expansion ends within 767 significant
// digits, which to_chars writes out in full.
int compare_magnitudes(const std::string& text, double v) {
  char exact[800];
  const auto end =
      std::to_chars(exact, exact + sizeof exact, v, std::chars_format::scientific, 766);
  const decimal a = decimal_of(text.data(), text.data() + text.size());
  const decimal b = decimal_of(exact, end.ptr);
  if (a.digits.empty() || b.digits.empty())
    return a.digits.empty() ? (b.digits.empty() ? 0 : -1) : 1;
  if (a.exponent != b.exponent) return a.exponent < b.exponent ? -1 : 1;
  const int order = a.digits.compare(b.digits);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// The text of the decimal mantissa * 10^exponent (mantissa of the given number of digits) as
// the general float format writes it: scientific when the leading digit's power of ten is
// below -4 or not below the digits, else fixed, trailing zeros and a bare point left out.
std::string general_text_of(bool negative, std::int64_t mantissa, int exponent, int digits) {
  std::string s = std::to_string(mantissa);
  const int leading = exponent + digits - 1;
  const auto trimmed = [](std::string whole, std::string fraction) {
    fraction.erase(fraction.find_last_not_of('0') + 1);
    return fraction.empty() ? whole : whole + "." + fraction;
  };
  std::string text;
  if (leading < -4 || leading >= digits) {
    const int power = std::abs(leading);
    text = trimmed(s.substr(0, 1), s.substr(1)) + (leading < 0 ? "e-" : "e+") +
           (power < 10 ? "0" : "") + std::to_string(power);
  } else if (leading >= 0) {
    text = trimmed(s.substr(0, leading + 1), s.substr(leading + 1));
  } else {
    text = trimmed("0", std::string(-leading - 1, '0') + s);
  }
  return (negative ? "-" : "") + text;
}

// The text of v at the given significant digits, rounded towards +infinity (up) or towards
// -infinity: rounded to nearest, and when that went the wrong way, the last digit moved one
// unit. Rounding is monotone, so a text that reads back above v is above it, and one that
// reads back below is below; only one that reads back as v itself needs the exact comparison.
// The moved decimal is written from its digits: read back into a double, it could round
// again (among the subnormals, whose doubles hold fewer digits) or overflow (next to the
// largest double).
std::string directed_text(double v, int digits, bool up) {
  std::string text = general_text(v, digits);
  if (!std::isfinite(v) || digits < 1 || digits > 15) return text;
  const bool negative = std::signbit(v);
  // Whether the text is to grow in magnitude, away from 0, or shrink.
  const bool away = up != negative;
  const double printed = value_of(text);
  int order = std::fabs(printed) < std::fabs(v) ? -1 : std::fabs(printed) > std::fabs(v) ? 1 : 0;
  if (order == 0) order = compare_magnitudes(text, v);
  if (away ? order >= 0 : order <= 0) return text;
  char sci[64];
  const auto end =
      std::to_chars(sci, sci + sizeof sci, printed, std::chars_format::scientific, digits - 1);
  const std::string s(sci, end.ptr);
  std::int64_t mantissa = 0;
  std::size_t i = negative ? 1 : 0;
  for (; i < s.size() && s[i] != 'e'; ++i)
    if (s[i] != '.') mantissa = mantissa * 10 + (s[i] - '0');
  int exponent = std::atoi(s.c_str() + i + 1) - (digits - 1);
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
  return general_text_of(negative, mantissa, exponent, digits);
}
}  // namespace

std::ostream& write_enclosure(std::ostream& os, const interval& x) {
  if (x.isempty) return os << "EmptyInterval";
  if (!(x.inf < x.sup) && !(x.inf > x.sup)) {
    const int digits = static_cast<int>(os.precision());
    const std::string alone = general_text(x.inf, digits == 0 ? 1 : digits);
    if (!std::isfinite(x.inf) || compare_magnitudes(alone, x.inf) == 0) return os << x.inf;
  }
  os << "[";
  os.precision(14);
  os << directed_text(x.inf, 14, false) << ", ";
  os << directed_text(x.sup, 14, true) << "] ";
  return os;
}
