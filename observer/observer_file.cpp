/*
 * Turns the text of an observer file into settings and a map, and back. Reading moves once through
 * a single data_file: each record of settings, then the counted circles, then the counted
 * segments, so the order of the calls is the format itself. Both directions take the fields of a
 * record from settings_in_file_order, so a change to that table changes reading and writing alike.
 * A record is stored, then checked against the limits before the next line is read, which keeps
 * the reported line at the record at fault.
 */
#include "observer/observer_file.h"

#include <cmath>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "interval/shortest_text.h"
#include "observer/data_file.h"
#include "observer/setting_limits.h"

namespace {
// Indexed by the number of fields in a record. The largest, record 5, has four, so a record of
// five needs another word here first.
const char* const count_words[] = {"", "one", "two", "three", "four"};

// "window_size (an integer)", "four reals: x_min x_max y_min y_max".
std::string describe(const std::vector<const char*>& names, bool integers) {
  if (names.size() == 1) return std::string(names[0]) + (integers ? " (an integer)" : " (a real)");
  std::string what = std::string(count_words[names.size()]) + (integers ? " integers:" : " reals:");
  for (const char* n : names) what += std::string(" ") + n;
  return what;
}

// The next record line; a file that ends first is an error at the record it lacks.
void next_record(data_file& file, char (&buffer)[256], const std::string& what) {
  if (!file.read_data_line(buffer))
    throw input_error(file.path(), file.line() + 1, "the file ends before " + what);
}

// The first n numbers of the next record, all integers or all reals.
template <class T>
std::vector<T> read_numbers(data_file& file, const std::string& what, int n,
                            char (*line)[256] = nullptr) {
  // A caller that still needs the raw text once the numbers are parsed passes its own buffer;
  // otherwise this local one serves.
  char own[256];
  char(&buffer)[256] = line ? *line : own;
  next_record(file, buffer, what);
  std::vector<T> values(static_cast<std::size_t>(n));
  int scanned = 0;
  // The branch is chosen at compile time because values.data() has the right pointer type for only
  // one of the two scans.
  if constexpr (std::is_same_v<T, int>)
    scanned = scan_ints(buffer, values.data(), n);
  else
    scanned = scan_reals(buffer, values.data(), n);
  if (scanned < n) file.fail("expected " + what);
  return values;
}

// The settings of one record, in line order.
std::vector<const setting*> record_settings(int record) {
  std::vector<const setting*> in_record;
  for (const setting& s : settings_in_file_order)
    if (s.record == record) in_record.push_back(&s);
  return in_record;
}

// A "%lf" scan reads "nan" as it reads any number; the record is refused once read.
void refuse_nan(const data_file& file, const std::vector<double>& values,
                const std::vector<const char*>& names, const std::string& prefix = "") {
  // names must be at least as long as values. Infinity passes here; for the box, the heading
  // bounds and the noises, record_fault refuses it afterwards.
  for (std::size_t i = 0; i < values.size(); ++i)
    if (std::isnan(values[i])) file.fail(prefix + names[i] + " is nan, not a number");
}

// An integer is read as "%d" reads it, up to its first character that is not a digit, so
// that "1e3" or "2.5" reads as 1 or 2; said when a limit then refuses the settings, whose
// fault would otherwise name another line.
std::string integer_read_note(const data_file& file, const char* buffer, const char* name,
                              int value) {
  const char* begin = buffer;
  while (*begin == ' ' || *begin == '\t') ++begin;
  const char* end = begin;
  while (*end != '\0' && *end != ' ' && *end != '\t' && *end != '\n' && *end != '\r') ++end;
  const std::string word(begin, end);
  // A plain "12" gives no note, while "2.5" read as 2 does.
  if (word.find_first_of(".eE") == std::string::npos) return "";
  return std::string(name) + " reads as " + std::to_string(value) + " from \"" + word +
         "\" at line " + std::to_string(file.line()) +
         ", since an integer is read up to its first character that is not a digit";
}

void read_record(data_file& file, observer_settings& settings,
                 const std::vector<const setting*>& fields, std::vector<std::string>& notes) {
  std::vector<const char*> names;
  for (const setting* s : fields) names.push_back(s->name);
  // The first field decides for the whole record, so a record may not mix integers and reals. It
  // must also hold at least one field: a gap in the table's record numbers would leave fields
  // empty here.
  const bool integers = fields.front()->integer != nullptr;
  const std::string what = describe(names, integers);
  const int n = static_cast<int>(fields.size());
  if (integers) {
    char buffer[256];
    const std::vector<int> values = read_numbers<int>(file, what, n, &buffer);
    for (int i = 0; i < n; ++i) settings.*(fields[i]->integer) = values[i];
    // The note quotes the first word of the line, which belongs to names[0] and values[0] alone;
    // the integer records of the table all hold a single field.
    if (n == 1) {
      const std::string note = integer_read_note(file, buffer, names[0], values[0]);
      // Kept for later because the shortened value may itself be legal. With "1e3" for
      // window_size, 1 is stored and record 1 passes; an outlier_count of 2 is then refused in
      // record 2, as the upper limit is 1 - 1 = 0, and this note explains why.
      if (!note.empty()) notes.push_back(note);
    }
  } else {
    const std::vector<double> values = read_numbers<double>(file, what, n);
    refuse_nan(file, values, names);
    for (int i = 0; i < n; ++i) settings.*(fields[i]->real) = values[i];
  }
}

void check_record(const data_file& file, const observer_settings& s, int record,
                  const std::vector<std::string>& notes) {
  // Fields of later records are still 0 at this point, so the check of a record may depend only on
  // that record and those before it.
  std::string fault = record_fault(s, record);
  if (fault.empty()) return;
  for (const std::string& note : notes) fault += "; " + note;
  file.fail(fault);
}

std::string numbers(std::initializer_list<double> values) {
  std::string line;
  for (double v : values) line += (line.empty() ? "" : " ") + shortest_text(v);
  return line;
}
}  // namespace

observer_file read_observer_file(const std::filesystem::path& path) {
  data_file file(path);
  observer_file read;
  std::vector<std::string> notes;
  for (int record = 1; record <= setting_record_count; ++record) {
    read_record(file, read.settings, record_settings(record), notes);
    check_record(file, read.settings, record, notes);
  }

  const int circles = read_numbers<int>(file, "the circle count (an integer)", 1)[0];
  for (int i = 0; i < circles; ++i) {
    // Numbered from 1 in messages; the same label serves a line short of numbers and a nan.
    const std::string circle = "circle " + std::to_string(i + 1) + ": ";
    const std::vector<double> c = read_numbers<double>(file, circle + "three reals cx cy r", 3);
    refuse_nan(file, c, {"cx", "cy", "r"}, circle);
    read.map.add_circle(c[0], c[1], c[2]);
  }
  const int segments = read_numbers<int>(file, "the segment count (an integer)", 1)[0];
  for (int j = 0; j < segments; ++j) {
    const std::string segment = "segment " + std::to_string(j + 1) + ": ";
    const std::vector<double> s = read_numbers<double>(file, segment + "four reals x1 y1 x2 y2", 4);
    refuse_nan(file, s, {"x1", "y1", "x2", "y2"}, segment);
    read.map.add_segment(s[0], s[1], s[2], s[3]);
  }
  return read;
}

std::string observer_file_text(const observer_settings& settings, const observer_map& map,
                               const std::string& title) {
  // The title must be a single line: whatever followed a line break in it would lack the "%" and
  // be read as data.
  std::string text = title.empty() ? "" : "% " + title + "\n";
  for (int record = 1; record <= setting_record_count; ++record) {
    std::string values, names;
    for (const setting* s : record_settings(record)) {
      if (!values.empty()) values += ' ';
      values +=
          s->integer ? std::to_string(settings.*(s->integer)) : shortest_text(settings.*(s->real));
      names += std::string(" ") + s->name;
    }
    // The numbers must come first, since a line that starts with "%" is skipped as a comment. The
    // names after them are ignored on reading: record 7 ends in "% heading_min heading_max".
    text += values + " %" + names + "\n";
  }
  text += "% circles: count, then cx cy r\n" + std::to_string(map.circle_count()) + "\n";
  for (int i = 0; i < map.circle_count(); ++i)
    text += numbers({map.circle_x[i], map.circle_y[i], map.circle_radius[i]}) + "\n";
  text += "% segments (counter-clockwise): count, then x1 y1 x2 y2\n" +
          std::to_string(map.segment_count()) + "\n";
  for (int j = 0; j < map.segment_count(); ++j)
    text += numbers({map.segment_x1[j], map.segment_y1[j], map.segment_x2[j], map.segment_y2[j]}) +
            "\n";
  return text;
}
