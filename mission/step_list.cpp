/*
 * Reads a text of steps into spans, writes spans back as text and tests a step against them.
 * parse_step_list cuts at commas, then at the first dash of a part; step_number checks each
 * number, and refuse throws, quoting the whole text. Spans stay in the order given, neither sorted
 * nor merged.
 */
#include "mission/step_list.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace {
[[noreturn]] void refuse(std::string_view text, const std::string& why) {
  throw std::invalid_argument("\"" + std::string(text) + "\": " + why +
                              "; expected step numbers from 0 and ranges, such as 10,20-30");
}

int step_number(std::string_view all, std::string_view part) {
  int v = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
  // from_chars stops at the first character it cannot use, so "12x" is caught by end falling
  // short, and the second number of "5--3" by v being -3.
  if (part.empty() || ec != std::errc() || end != part.data() + part.size() || v < 0)
    refuse(all, "\"" + std::string(part) + "\" is not a step number");
  return v;
}
}  // namespace

std::vector<step_span> parse_step_list(std::string_view text) {
  std::vector<step_span> spans;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string_view part = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const std::size_t dash = part.find('-');
    step_span span;
    if (dash == std::string_view::npos) {
      span.first = span.last = step_number(text, part);
    } else {
      span.first = step_number(text, part.substr(0, dash));
      span.last = step_number(text, part.substr(dash + 1));
      if (span.last < span.first)
        refuse(text, "the range " + std::string(part) + " ends before it starts");
    }
    spans.push_back(span);
    if (comma == std::string_view::npos) return spans;
    // After "10," start equals the text's length, and the empty part that follows is refused.
    start = comma + 1;
  }
}

bool holds_step(const std::vector<step_span>& spans, int step) {
  if (spans.empty()) return true;
  for (const step_span& s : spans)
    if (s.first <= step && step <= s.last) return true;
  return false;
}

std::string step_list_text(const std::vector<step_span>& spans) {
  std::string text;
  for (const step_span& s : spans) {
    if (!text.empty()) text += ',';
    text += std::to_string(s.first);
    if (s.last != s.first) text += '-' + std::to_string(s.last);
  }
  return text;
}
