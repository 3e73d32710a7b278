// The observer.txt a run runs on: the mission's own, with the run's overrides of its
// settings applied in order and the result held to the limits that reading observer.txt
// applies.
#pragma once

#include <string>
#include <vector>

#include "mission/run_record.h"
#include "observer/observer_file.h"

// The file a run with overridden settings writes beside its log: observer.txt with those
// settings, which reads back as the same settings and map. It never takes the name
// observer.txt, which the output folder may hold.
inline constexpr const char* effective_observer_name = "observer.effective.txt";

// Reads run.input_folder / "observer.txt" (throwing input_error on bad input) and applies
// run.overrides. Throws std::runtime_error naming the override when one is not a setting of
// observer.txt or not of its kind, and naming them all when the settings that result break
// a limit.
observer_file effective_observer(const run_record& run);

// The overrides as one text, "a=1, b=2".
std::string overrides_text(const std::vector<std::string>& overrides);
