// Overriding one setting by name, as "name=value" with the names of observer.txt's fields
// (settings_in_file_order). An integer setting takes a whole number in int range; a real
// takes a finite number read as strtod reads it in the "C" locale, the whole text.
#pragma once

#include <string>
#include <string_view>

#include "observer/observer_settings.h"

// Sets the named field of s. Throws std::invalid_argument, leaving s as it was, for text
// without "=", an unknown name (the message lists every valid one) or a value that is not
// of the setting's kind.
void assign_setting(observer_settings& s, std::string_view assignment);

// Every setting's name in file order, separated by ", ".
std::string valid_setting_names();
