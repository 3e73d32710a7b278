// A choice of steps, as a text of step numbers and ranges: "10,20-30" is step 10 and the
// steps 20 to 30, both ends in. Steps are counted from 0, as the tables count them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct step_span {
  int first = 0, last = 0;
  friend bool operator==(const step_span&, const step_span&) = default;
};

// Throws std::invalid_argument saying what was expected, for an empty text, a part that
// is not a whole number from 0 or two joined by "-", or a range whose end comes before its
// start.
std::vector<step_span> parse_step_list(std::string_view text);

// The text parse_step_list reads back as the spans; empty for none.
std::string step_list_text(const std::vector<step_span>& spans);

// Whether step lies in one of the spans; every step does when there are none.
bool holds_step(const std::vector<step_span>& spans, int step);
