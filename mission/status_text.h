// The text of a double for the status field: general format with up to 15 significant
// digits, fixed notation from 1e-5 up to 15 digits before the point, otherwise an
// exponent written as "E" followed by its sign only when negative ("1E-6", "1.5E20").
#pragma once

#include <string>

std::string FloatToStr(double value, char decimal_point = '.');
