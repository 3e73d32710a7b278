/*
 * Sets one field of the settings from "name=value" text. assign_setting splits the text, looks the
 * name up in settings_in_file_order, and lets the non-null member pointer of the entry choose
 * between whole_number and real_number. Only the form of the value is checked here, not the limits
 * that settings_fault applies.
 */
#include "observer/setting_assignment.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {
const setting* find_setting(std::string_view name) {
  for (const setting& s : settings_in_file_order)
    if (name == s.name) return &s;
  return nullptr;
}

[[noreturn]] void refuse_value(const setting& s, std::string_view value, const char* expected) {
  throw std::invalid_argument("setting " + std::string(s.name) + " expects " + expected +
                              ", not \"" + std::string(value) + "\"");
}

int whole_number(const setting& s, std::string_view value) {
  const char* first = value.data();
  const char* last = first + value.size();
  // from_chars takes a minus sign but no plus sign.
  const bool plus = first != last && *first == '+';
  if (plus) ++first;
  int v = 0;
  const auto [end, ec] = std::from_chars(first, last, v);
  // With its plus skipped, "+-5" would otherwise pass as -5. The end test refuses "12x" and "1e3",
  // and ec covers empty text and overflow.
  if ((plus && first != last && *first == '-') || ec != std::errc() || end != last)
    refuse_value(s, value, "a whole number from -2147483648 to 2147483647");
  return v;
}

double real_number(const setting& s, std::string_view value) {
  // strtod needs a terminated string, and the "C" locale keeps "." as the decimal point
  // whatever the program's locale.
  static const locale_t c_numbers = newlocale(LC_NUMERIC_MASK, "C", nullptr);
  const std::string text(value);
  char* end = nullptr;
  const double v = strtod_l(text.c_str(), &end, c_numbers);
  // Empty text needs its own test: strtod_l consumes nothing, so end already equals the end of the
  // text. The isfinite test refuses "inf", "nan" and overflow such as "1e999".
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v))
    refuse_value(s, value, "a finite real number");
  return v;
}
}  // namespace

void assign_setting(observer_settings& s, std::string_view assignment) {
  // The first "=" splits the text and no blanks are trimmed, so "window_size =5" names an unknown
  // setting.
  const std::size_t equals = assignment.find('=');
  if (equals == std::string_view::npos)
    throw std::invalid_argument("expected NAME=VALUE, not \"" + std::string(assignment) + "\"");
  const std::string_view name = assignment.substr(0, equals);
  const std::string_view value = assignment.substr(equals + 1);
  const setting* field = find_setting(name);
  if (field == nullptr)
    throw std::invalid_argument("unknown setting \"" + std::string(name) + "\"; the settings are " +
                                valid_setting_names());
  // The conversion throws before anything is stored, which leaves s unchanged on a bad value.
  if (field->integer != nullptr)
    s.*(field->integer) = whole_number(*field, value);
  else
    s.*(field->real) = real_number(*field, value);
}

std::string valid_setting_names() {
  std::string names;
  for (const setting& s : settings_in_file_order) {
    if (!names.empty()) names += ", ";
    names += s.name;
  }
  return names;
}
