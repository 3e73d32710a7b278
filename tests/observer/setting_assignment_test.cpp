// Overriding settings by name: every name reaches its own field, values are read exactly
// or refused with a message that says what was expected.
#include "observer/setting_assignment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {
// The message of the invalid_argument that assign_setting throws, or "" when it accepts.
std::string refusal(observer_settings& s, const std::string& assignment) {
  try {
    // Any other exception type is left to escape and fail the test. Because s is the caller's own
    // object, the caller can check afterwards what a refused assignment did to it.
    assign_setting(s, assignment);
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "";
}

TEST(SettingAssignment, EveryNameSetsItsOwnField) {
  observer_settings s;
  int i = 0;
  // Each value is the setting's 1-based position, with ".5" added for reals: the first entry gets
  // "1" and the fifth, a real, gets "5.5". As no two values match, a name wired to another's field
  // shows up in the comparison.
  for (const setting& field : settings_in_file_order) {
    ++i;
    assign_setting(s, std::string(field.name) + "=" + std::to_string(i) + (field.real ? ".5" : ""));
  }
  // These numbers follow the order of settings_in_file_order, so inserting or moving an entry
  // there shifts every later value here.
  observer_settings expected;
  expected.window_size = 1, expected.outlier_count = 2;
  expected.static_bisections = 3, expected.dynamic_bisections = 4;
  expected.x_min = 5.5, expected.x_max = 6.5, expected.y_min = 7.5, expected.y_max = 8.5;
  expected.heading_offset = 9.5, expected.heading_min = 10.5, expected.heading_max = 11.5;
  expected.range_error = 12.5, expected.heading_error = 13.5;
  expected.x_noise = 14.5, expected.y_noise = 15.5, expected.heading_noise = 16.5;
  expected.area_x = 17.5, expected.area_y = 18.5, expected.area_radius = 19.5;
  EXPECT_TRUE(s == expected);
}

TEST(SettingAssignment, RealsAreReadAsStrtodReadsThem) {
  // The texts probe rounding and range: 9007199254740993 is 2^53 + 1, which no double holds,
  // 0x1.8p-3 is 0.1875 in hexadecimal, and 1e-320 is subnormal, so small but still to be accepted.
  for (const char* text : {"0.1", "-2.5e-3", "4.35", "0.30000000000000004", "9007199254740993",
                           "2.2250738585072011e-308", "0x1.8p-3", "1e-320", "+7"}) {
    observer_settings s;
    assign_setting(s, std::string("range_error=") + text);
    // Exact equality is intended, since a tolerance would hide an error in the last bit.
    EXPECT_EQ(s.range_error, std::strtod(text, nullptr)) << text;
  }
}

TEST(SettingAssignment, IntegersTakeWholeNumbersInIntRange) {
  // The lowest int is written -2147483647 - 1 because the literal 2147483648 does not fit a 32-bit
  // int.
  const struct {
    const char* text;
    int value;
  } accepted[] = {{"25", 25},
                  {"-3", -3},
                  {"+7", 7},
                  {"2147483647", 2147483647},
                  {"-2147483648", -2147483647 - 1}};
  for (const auto& c : accepted) {
    observer_settings s;
    assign_setting(s, std::string("window_size=") + c.text);
    EXPECT_EQ(s.window_size, c.value) << c.text;
  }
}

TEST(SettingAssignment, BadValuesNameTheSettingAndWhatItExpects) {
  const struct {
    const char* assignment;
    const char* expected;
  } cases[] = {
      {"window_size=2.5", "window_size expects a whole number"},
      {"window_size=1e3", "window_size expects a whole number"},
      {"outlier_count=", "outlier_count expects a whole number"},
      {"outlier_count=2147483648", "outlier_count expects a whole number"},
      {"static_bisections=-2147483649", "static_bisections expects a whole number"},
      {"dynamic_bisections= 4", "dynamic_bisections expects a whole number"},
      {"dynamic_bisections=+-4", "dynamic_bisections expects a whole number"},
      {"x_min=", "x_min expects a finite real number"},
      {"x_min=abc", "x_min expects a finite real number"},
      {"x_max=1.5x", "x_max expects a finite real number"},
      {"y_min=1,5", "y_min expects a finite real number"},
      {"range_error=nan", "range_error expects a finite real number"},
      {"range_error=inf", "range_error expects a finite real number"},
      {"area_radius=1e999", "area_radius expects a finite real number"},
      {"window_size", "expected NAME=VALUE"},
  };
  for (const auto& c : cases) {
    observer_settings s;
    // Known starting values expose a partial write: reading "2.5" as 2 before refusing it would
    // turn the 10 into 2.
    s.window_size = 10, s.x_min = 1;
    const observer_settings before = s;
    const std::string message = refusal(s, c.assignment);
    // The message quotes the text at fault.
    const std::string assignment = c.assignment;
    // Without an '=', find gives npos and npos + 1 wraps to 0, so the whole text is expected in
    // quotes; "x_min=" expects an empty pair of quotes.
    const std::string quoted = "\"" + assignment.substr(assignment.find('=') + 1) + "\"";
    EXPECT_NE(message.find(c.expected), std::string::npos) << assignment << ": " << message;
    EXPECT_NE(message.find(quoted), std::string::npos) << message;
    EXPECT_TRUE(s == before) << c.assignment;
  }
}

TEST(SettingAssignment, UnknownNameListsEveryValidName) {
  // Names must match exactly: a missing underscore, an empty name, other capitals and a space
  // before the '=' are each refused.
  for (const char* assignment : {"windowsize=3", "=3", "Window_Size=3", "x_min =1"}) {
    observer_settings s;
    const std::string message = refusal(s, assignment);
    EXPECT_NE(message.find("unknown setting"), std::string::npos) << message;
    for (const setting& field : settings_in_file_order)
      EXPECT_NE(message.find(field.name), std::string::npos) << field.name << " in " << message;
    EXPECT_TRUE(s == observer_settings{}) << assignment;
  }
}
}  // namespace
