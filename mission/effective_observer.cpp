/*
 * Reads observer.txt from a run's input folder and applies the run's overrides to its settings in
 * list order, reporting a refused assignment or a fault in the result as a runtime_error that
 * quotes the overrides.
 */
#include "mission/effective_observer.h"

#include <stdexcept>

#include "observer/setting_assignment.h"
#include "observer/setting_limits.h"

observer_file effective_observer(const run_record& run) {
  observer_file file = read_observer_file(run.input_folder / "observer.txt");
  if (run.overrides.empty()) return file;
  for (const std::string& assignment : run.overrides) {
    try {
      assign_setting(file.settings, assignment);
    } catch (const std::invalid_argument& e) {
      throw std::runtime_error(assignment + ": " + e.what());
    }
  }
  // Checked after the last override, so a fault that a later override mends is not refused.
  const std::string fault = settings_fault(file.settings);
  if (!fault.empty()) throw std::runtime_error(overrides_text(run.overrides) + ": " + fault);
  return file;
}

std::string overrides_text(const std::vector<std::string>& overrides) {
  std::string text;
  for (const std::string& s : overrides) text += (text.empty() ? "" : ", ") + s;
  return text;
}
