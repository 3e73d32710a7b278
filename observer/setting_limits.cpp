/*
 * Judges settings against the limits of a run, one record at a time, and reports a fault as
 * message text, with an empty string for none. record_fault sends a record number to its check,
 * and settings_fault runs through the records in order and stops at the first fault. The case
 * numbers repeat the record column of settings_in_file_order, so moving a setting to another
 * record means changing both.
 */
#include "observer/setting_limits.h"

#include <cmath>
#include <utility>

#include "interval/shortest_text.h"

namespace {

std::string bound_fault(double bound, const char* name) {
  return std::string(name) + " is " + shortest_text(bound) +
         "; the initial box needs finite bounds, since the paving splits it";
}

std::string window_fault(const observer_settings& s) {
  if (s.window_size < 1) return "window_size must be at least 1";
  if (s.window_size > max_window_size)
    return "window_size must be at most " + std::to_string(max_window_size) + ", not " +
           std::to_string(s.window_size);
  return "";
}

// A window of 10 allows 0 to 9, so at least one reading always counts. This relies on window_size,
// judged earlier as record 1.
std::string outlier_fault(const observer_settings& s) {
  if (s.outlier_count >= 0 && s.outlier_count <= s.window_size - 1) return "";
  return "outlier_count must lie between 0 and window_size - 1 = " +
         std::to_string(s.window_size - 1);
}

// Only the upper end is limited; a zero or negative budget passes.
std::string budget_fault(int budget, const char* name) {
  if (budget <= max_bisections) return "";
  return std::string(name) + " must be at most " + std::to_string(max_bisections) + ", not " +
         std::to_string(budget);
}

std::string box_fault(const observer_settings& s) {
  for (const auto& [bound, name] :
       {std::pair{s.x_min, "x_min"}, {s.x_max, "x_max"}, {s.y_min, "y_min"}, {s.y_max, "y_max"}})
    if (!std::isfinite(bound)) return bound_fault(bound, name);
  return "";
}

// Any finite heading range is taken, however wide: the paving splits it like any other
// bound, and the cap on a piece's contraction rounds (sets/paving.h) bounds the work, as
// the budgets bound the splits.
std::string heading_fault(const observer_settings& s) {
  for (const auto& [bound, name] :
       {std::pair{s.heading_min, "heading_min"}, {s.heading_max, "heading_max"}})
    if (!std::isfinite(bound)) return bound_fault(bound, name);
  return "";
}

std::string noise_fault(const observer_settings& s) {
  for (const auto& [noise, name] : {std::pair{s.x_noise, "x_noise"}, {s.y_noise, "y_noise"}})
    if (!std::isfinite(noise))
      return std::string(name) +
             " must be finite; with no bound on the drift the vehicle may be "
             "anywhere after every step";
  // Written as the accepting test so that an infinite or nan noise, for which the comparison is
  // false, falls through to the refusal.
  if (std::fabs(s.heading_noise) <= max_heading_noise) return "";
  return "heading_noise must lie between -" + shortest_text(max_heading_noise) + " and " +
         shortest_text(max_heading_noise) + " (radians per unit of time), not " +
         shortest_text(s.heading_noise);
}
}  // namespace

std::string record_fault(const observer_settings& s, int record) {
  switch (record) {
    case 1:
      return window_fault(s);
    case 2:
      return outlier_fault(s);
    case 3:
      return budget_fault(s.static_bisections, "static_bisections");
    case 4:
      return budget_fault(s.dynamic_bisections, "dynamic_bisections");
    case 5:
      return box_fault(s);
    case 7:
      return heading_fault(s);
    case 9:
      return noise_fault(s);
    // Records 6, 8 and 10 have no limits here, and a number outside the table also yields no
    // fault.
    default:
      return "";
  }
}

std::string settings_fault(const observer_settings& s) {
  // Ascending order matters: outlier_count is compared with window_size only once window_size has
  // passed.
  for (int record = 1; record <= setting_record_count; ++record) {
    std::string fault = record_fault(s, record);
    if (!fault.empty()) return fault;
  }
  return "";
}
