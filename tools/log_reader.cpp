#include "tools/log_reader.h"

#include <fstream>
#include <string_view>

#include "tools/number_text.h"

namespace {
constexpr std::string_view empty_text = "EmptyInterval";

void skip_blanks(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

bool take(std::string_view& text, std::string_view word) {
  skip_blanks(text);
  if (!text.starts_with(word)) return false;
  text.remove_prefix(word.size());
  return true;
}

bool take_number(std::string_view& text, double& v) {
  skip_blanks(text);
  std::size_t used = 0;
  if (!read_number(text, v, used)) return false;
  text.remove_prefix(used);
  return true;
}

bool take_interval(std::string_view& text, logged_interval& x) {
  if (take(text, empty_text)) {
    x = {};
    return true;
  }
  x.empty = false;
  if (take(text, "["))
    return take_number(text, x.lo) && take(text, ",") && take_number(text, x.hi) && take(text, "]");
  if (!take_number(text, x.lo)) return false;
  x.hi = x.lo;
  return true;
}

// "xhat=" x ",  yhat=" y ",  thetahat=" h, with nothing after but blanks.
bool take_state(std::string_view text, logged_step& step) {
  return take(text, "xhat=") && take_interval(text, step.x) && take(text, ",") &&
         take(text, "yhat=") && take_interval(text, step.y) && take(text, ",") &&
         take(text, "thetahat=") && take_interval(text, step.heading) &&
         (skip_blanks(text), text.empty());
}
}  // namespace

log_error::log_error(int line, const std::string& what)
    : std::runtime_error("line " + std::to_string(line) + ": " + what), line_(line) {}

mission_log parse_log(std::istream& in) {
  mission_log log;
  std::string raw;
  int static_count = 0;
  for (int number = 1; std::getline(in, raw); ++number) {
    std::string_view line(raw);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (log.lost) throw log_error(number, "text after \"No solution\"");
    if (number == 1 || line == "Localisation statique" || line == "Localisation dynamique" ||
        line.empty())
      continue;
    if (line.starts_with("No solution")) {
      log.lost = true;
      continue;
    }
    logged_step step;
    std::string_view rest = line;
    if (take(rest, "i=")) {
      double index = 0;
      if (!take_number(rest, index) || index != static_cast<int>(index) || index < 0)
        throw log_error(number, "expected a sample index after \"i=\"");
      step.sample = static_cast<int>(index);
      step.dynamic = true;
    } else {
      if (!log.steps.empty() && log.steps.back().dynamic)
        throw log_error(number, "a line without \"i=\" after the dynamic phase began");
      step.sample = static_count++;
    }
    if (!take_state(rest, step))
      throw log_error(number, "expected xhat=..., yhat=..., thetahat=... with intervals");
    log.steps.push_back(step);
  }
  return log;
}

mission_log read_log(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  try {
    return parse_log(in);
  } catch (const log_error& e) {
    throw std::runtime_error(file.string() + ": " + e.what());
  }
}
