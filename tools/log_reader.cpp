/*
 * Reads a run's text log, its table of estimates and its paving table into step records. The parse
 * functions work on a stream and throw log_error with the line number; the read functions open the
 * file, call them and put the file name in front of the message. The text log is consumed from the
 * front of each line by the take helpers, while the tables are split at commas and their columns
 * found by name in the header. Both ways use string views into the current line, so a view must
 * not be read after that line's string changes.
 */
#include "tools/log_reader.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/number_text.h"

namespace {
constexpr std::string_view empty_text = "EmptyInterval";

void skip_blanks(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

// Removes the word from the front of text and tells whether it was there. On failure the word
// stays but the blanks before it are gone, so another take can be tried on the same text, as
// take_interval does.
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

// Accepts EmptyInterval, a pair such as [1.5, 2], or a bare number, which becomes an interval with
// both bounds equal. After a failure x may be half filled, so the caller has to drop the step.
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
  // The chain stops at the first part that does not match. Each take skips blanks first, so the
  // number of spaces after a comma does not matter. text is a copy of the view, so the caller's
  // own view does not move.
  return take(text, "xhat=") && take_interval(text, step.x) && take(text, ",") &&
         take(text, "yhat=") && take_interval(text, step.y) && take(text, ",") &&
         take(text, "thetahat=") && take_interval(text, step.heading) &&
         (skip_blanks(text), text.empty());
}
}  // namespace

// The message is kept twice: with the line number in front for what(), and bare in reason_.
log_error::log_error(int line, const std::string& what)
    : std::runtime_error("line " + std::to_string(line) + ": " + what),
      line_(line),
      reason_(what) {}

// Lines without "i=" belong to the static phase and are numbered from 0 in the order they come, so
// three of them get samples 0, 1 and 2; dynamic lines bring their own number.
mission_log parse_log(std::istream& in) {
  mission_log log;
  std::string raw;
  int static_count = 0;
  for (int number = 1; std::getline(in, raw); ++number) {
    std::string_view line(raw);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Tested before the skipping below, so even a blank line after "No solution" is refused.
    if (log.lost) throw log_error(number, "text after \"No solution\"");
    // The first line is passed over whatever it holds. The phase headings are skipped too, as the
    // phase is told by "i=" alone.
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
      // The index must equal its whole part, so i=4.5 is refused.
      if (!take_number(rest, index) || index != static_cast<int>(index) || index < 0)
        throw log_error(number, "expected a sample index after \"i=\"");
      step.sample = static_cast<int>(index);
      step.dynamic = true;
    } else {
      // A static line's sample is only its count, which would no longer fit its place once dynamic
      // lines have come between.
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
  // Binary mode leaves line ends as they are on every platform; the parsers strip a trailing
  // carriage return themselves.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  try {
    return parse_log(in);
  } catch (const log_error& e) {
    // The file name goes in front of the line number, and what leaves here is a plain
    // runtime_error, not a log_error.
    throw std::runtime_error(file.string() + ": " + e.what());
  }
}

namespace {
// Splits at every comma and keeps empty fields: "a,,b" gives three fields, a trailing comma adds
// an empty one, and an empty line gives one empty field. Quotes have no meaning here. The views
// point into the caller's line.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

// A whole field as a number; false when it is not one.
bool whole_number(std::string_view field, double& v) {
  // Comparing used with the size refuses text left over after the number, as in "12x".
  std::size_t used = 0;
  return read_number(field, v, used) && used == field.size();
}

// The order matters: parse_estimate_table takes the phase at 0, the sample at 1, the bounds in
// pairs from 2 to 7 and lost at 8. The order of the columns in the file is free.
constexpr std::array<const char*, 9> table_columns = {"phase",       "localised_row", "x_inf",
                                                      "x_sup",       "y_inf",         "y_sup",
                                                      "heading_inf", "heading_sup",   "lost"};
// What each step did, read when the table has every one of them.
constexpr std::array<const char*, 7> diagnostic_columns = {
    "paved", "splits", "budget", "contractions", "pieces", "outliers", "reset"};
// Kept apart from the diagnostic columns because a table may have those without it.
constexpr const char* wall_time_column = "wall_time_s";
// Where each step stands in the mission, read when the table has every one of them.
constexpr std::array<const char*, 3> placing_columns = {"step", "data_row", "time"};

// Gives header.size() when the name is not there, which callers test for before they use it as an
// index. Of two columns with the same name the first counts.
std::size_t column_of(const std::vector<std::string_view>& header, std::string_view name) {
  std::size_t k = 0;
  while (k < header.size() && header[k] != name) ++k;
  return k;
}

bool count_field(std::string_view field, int& v) {
  double d = 0;
  // The range is tested before the cast, because converting a double too large for int is
  // undefined. The last test refuses fractions: 3.5 becomes 3 and differs. v is left alone on
  // failure.
  if (!whole_number(field, d) || d < 0 || d > 2147483647 || d != static_cast<int>(d)) return false;
  v = static_cast<int>(d);
  return true;
}

bool flag_field(std::string_view field, bool& v) {
  if (field != "0" && field != "1") return false;
  v = field == "1";
  return true;
}

// The data rows of a step's outliers, separated by ";"; empty for none.
bool rows_field(std::string_view field, std::vector<int>& rows) {
  rows.clear();
  if (field.empty()) return true;
  for (std::size_t start = 0;;) {
    const std::size_t semicolon = field.find(';', start);
    int row = 0;
    // With no semicolon left, npos as the length takes the rest of the field. "3;7" gives rows 3
    // and 7; one bad entry fails the whole field and leaves the rows read before it in the vector.
    if (!count_field(field.substr(start, semicolon == std::string_view::npos ? semicolon
                                                                             : semicolon - start),
                     row))
      return false;
    rows.push_back(row);
    if (semicolon == std::string_view::npos) return true;
    start = semicolon + 1;
  }
}

// at follows the order of placing_columns: step, data_row, time. Only time may be a fraction or
// negative.
void read_placing(const std::vector<std::string_view>& f, const std::vector<std::size_t>& at,
                  int number, logged_step& step) {
  if (!count_field(f[at[0]], step.step) || !count_field(f[at[1]], step.data_row) ||
      !whole_number(f[at[2]], step.time))
    throw log_error(number, "expected step and data_row whole numbers from 0, and time a number");
}

// at follows the order of diagnostic_columns. A time_at equal to the number of fields means that
// there is no time column, and wall_time then stays as it was.
void read_diagnostics(const std::vector<std::string_view>& f, const std::vector<std::size_t>& at,
                      std::size_t time_at, int number, step_diagnostics& did) {
  if (!flag_field(f[at[0]], did.paved) || !count_field(f[at[1]], did.splits) ||
      !count_field(f[at[2]], did.budget) || !count_field(f[at[3]], did.contractions) ||
      !count_field(f[at[4]], did.pieces) || !flag_field(f[at[6]], did.reset))
    throw log_error(number,
                    "expected paved and reset to be 0 or 1, and splits, budget, contractions and "
                    "pieces whole numbers from 0");
  // The outliers are read apart from the others only to give them a message of their own.
  if (!rows_field(f[at[5]], did.outliers))
    throw log_error(number, "expected the outliers as data rows separated by \";\"");
  if (time_at < f.size() && !whole_number(f[time_at], did.wall_time))
    throw log_error(number, "expected a number of seconds in wall_time_s");
}
}  // namespace

// Resolves the columns once from the header, then reads each row through those positions. The
// basic columns must be there; the diagnostic and placing groups are each used whole or not at
// all, and unknown columns are ignored.
mission_log parse_estimate_table(std::istream& in) {
  std::string raw;
  if (!std::getline(in, raw)) throw log_error(1, "expected the header of a table of estimates");
  if (raw.ends_with('\r')) raw.pop_back();
  const std::vector<std::string_view> header = fields_of(raw);
  std::array<std::size_t, table_columns.size()> at{};
  for (std::size_t c = 0; c < table_columns.size(); ++c) {
    std::size_t k = 0;
    while (k < header.size() && header[k] != table_columns[c]) ++k;
    if (k == header.size())
      throw log_error(1, std::string("the table has no column ") + table_columns[c]);
    at[c] = k;
  }
  mission_log log;
  std::vector<std::size_t> did_at;
  for (const char* name : diagnostic_columns) did_at.push_back(column_of(header, name));
  // If one of the seven is missing, the rest are ignored without an error and the log counts as
  // not diagnosed.
  log.diagnosed =
      std::all_of(did_at.begin(), did_at.end(), [&](std::size_t k) { return k < header.size(); });
  const std::size_t time_at = column_of(header, wall_time_column);
  // The time is read by read_diagnostics, so a wall_time_s column without the diagnostic ones is
  // ignored.
  log.timed = log.diagnosed && time_at < header.size();
  std::vector<std::size_t> placing_at;
  for (const char* name : placing_columns) placing_at.push_back(column_of(header, name));
  log.placed = std::all_of(placing_at.begin(), placing_at.end(),
                           [&](std::size_t k) { return k < header.size(); });
  // Rows go into a string of their own, so the header's views into raw stay valid.
  std::string text;
  for (int number = 2; std::getline(in, text); ++number) {
    if (text.ends_with('\r')) text.pop_back();
    if (text.empty()) continue;
    // lost still holds the flag of the previous row here, so the row marked lost has to be the
    // last. Blank lines were skipped above and may follow it.
    if (log.lost) throw log_error(number, "a row after the one marked lost");
    const std::vector<std::string_view> f = fields_of(text);
    // This must come before the fields are used: every position found in the header is then a
    // valid index into f as well.
    if (f.size() != header.size())
      throw log_error(number, "expected " + std::to_string(header.size()) + " fields, not " +
                                  std::to_string(f.size()));
    logged_step step;
    const std::string_view phase = f[at[0]];
    if (phase != "static" && phase != "dynamic")
      throw log_error(number, "expected the phase static or dynamic");
    step.dynamic = phase == "dynamic";
    double row = 0;
    if (!whole_number(f[at[1]], row) || row < 0 || row != static_cast<int>(row))
      throw log_error(number, "expected a sample number in localised_row");
    step.sample = static_cast<int>(row);
    logged_interval* coordinates[] = {&step.x, &step.y, &step.heading};
    for (int k = 0; k < 3; ++k) {
      // Coordinate 0 takes entries 2 and 3 of at, coordinate 1 takes 4 and 5, and coordinate 2
      // takes 6 and 7.
      const std::string_view lo = f[at[2 + 2 * k]], hi = f[at[3 + 2 * k]];
      logged_interval& c = *coordinates[k];
      // Two empty fields leave the interval as a new step has it. With only one empty, the row
      // goes on to the number test below.
      if (lo.empty() && hi.empty()) continue;
      c.empty = false;
      if (!whole_number(lo, c.lo) || !whole_number(hi, c.hi))
        throw log_error(number, "expected two numbers or two empty fields for each coordinate");
    }
    const std::string_view lost = f[at[8]];
    if (lost != "0" && lost != "1") throw log_error(number, "expected lost to be 0 or 1");
    log.lost = lost == "1";
    // f.size() stands for "no time column"; it equals the header's size, which was checked above.
    if (log.diagnosed)
      read_diagnostics(f, did_at, log.timed ? time_at : f.size(), number, step.did);
    if (log.placed) read_placing(f, placing_at, number, step);
    log.steps.push_back(step);
  }
  return log;
}

// Looks at the first line to choose the parser, then reads the file again from its start, so that
// line numbers in messages count from the top.
mission_log read_estimates(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  std::string first;
  std::getline(in, first);
  // Reading the first line of a very short file can leave the end or fail flag set, and a stream
  // that has failed does not seek.
  in.clear();
  in.seekg(0);
  try {
    // A table is known only by starting with step and phase, though parse_estimate_table alone
    // would take its columns in another order. Anything else is read as a text log, so an empty
    // file gives a log without steps.
    return first.starts_with("step,phase,") ? parse_estimate_table(in) : parse_log(in);
  } catch (const log_error& e) {
    throw std::runtime_error(file.string() + ": " + e.what());
  }
}

namespace {
// The parser takes step and piece from the first two entries and the six bounds from the rest, so
// new names cannot go in between.
constexpr std::array<const char*, 8> paving_columns = {
    "step", "piece", "x_inf", "x_sup", "y_inf", "y_sup", "heading_inf", "heading_sup"};
}  // namespace

// Gathers the rows of each step into one entry. Entries stand in the order in which their steps
// first appear, not sorted by number, and the rows of different steps may be mixed.
std::vector<paved_step> parse_paving_table(std::istream& in) {
  std::string raw;
  if (!std::getline(in, raw)) throw log_error(1, "expected the header of a paving table");
  if (raw.ends_with('\r')) raw.pop_back();
  const std::vector<std::string_view> header = fields_of(raw);
  std::array<std::size_t, paving_columns.size()> at{};
  for (std::size_t c = 0; c < paving_columns.size(); ++c) {
    at[c] = column_of(header, paving_columns[c]);
    if (at[c] == header.size())
      throw log_error(1, std::string("the table has no column ") + paving_columns[c]);
  }
  std::vector<paved_step> steps;
  std::unordered_map<int, std::size_t> index;  // of each step in steps
  // Rows overwrite raw, so the views in header no longer hold the column names from here on; only
  // its size is still used.
  for (int number = 2; std::getline(in, raw); ++number) {
    if (raw.ends_with('\r')) raw.pop_back();
    if (raw.empty()) continue;
    const std::vector<std::string_view> f = fields_of(raw);
    if (f.size() != header.size())
      throw log_error(number, "expected " + std::to_string(header.size()) + " fields, not " +
                                  std::to_string(f.size()));
    int step = 0, piece = 0;
    std::array<double, 6> bounds{};
    // Number faults are gathered into one flag, so that a row gives a single message whichever
    // field is wrong.
    bool numbers = count_field(f[at[0]], step) && count_field(f[at[1]], piece);
    for (std::size_t k = 0; k < bounds.size(); ++k)
      numbers = numbers && whole_number(f[at[2 + k]], bounds[k]);
    const auto found = index.find(step);
    // The piece must equal the number already kept for its step: after pieces 0 and 1 of step 7
    // only piece 2 fits, so a gap or a repeated row is refused. A step not seen before must start
    // at 0.
    const std::size_t kept = found == index.end() ? 0 : steps[found->second].pieces.size();
    if (!numbers || static_cast<std::size_t>(piece) != kept)
      throw log_error(number,
                      "expected a row of tavorin's paving table: step, piece (counted from 0 in "
                      "each step) and six bounds");
    if (found == index.end()) {
      // The position is stored before the push, when the size is still the index that the new
      // entry will get.
      index.emplace(step, steps.size());
      steps.push_back({step, {}});
    }
    // Looked up again because found is still the end iterator when the step was new.
    steps[index.at(step)].pieces.push_back(bounds);
  }
  return steps;
}

std::vector<paved_step> read_paving_table(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  try {
    return parse_paving_table(in);
  } catch (const log_error& e) {
    throw std::runtime_error(file.string() + ": " + e.what());
  }
}
