// Loading the observer's parameters and map, the errors a bad file gives, and reset.
#include "observer/observer_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "observer/data_file.h"
#include "observer/observer.h"
#include "observer/setting_limits.h"
#include "support/boxes.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace {
namespace fs = std::filesystem;

// A well-formed file: one line per record, the circle before the four walls.
const std::vector<std::string> base_lines = {
    "3",               // 1 window_size
    "1",               // 2 outlier_count
    "10",              // 3 static_bisections
    "4",               // 4 dynamic_bisections
    "0 8 -1 6",        // 5 x_min x_max y_min y_max
    "0.3",             // 6 heading_offset
    "-3.3 3.2",        // 7 heading_min heading_max
    "0.1 0.05",        // 8 range_error heading_error
    "0.03 0.04 0.02",  // 9 noise bounds
    "4 3 5.2",         // 10 area disk
    "1",               // 11 circle count
    "6 1.5 0.5",       // 12 circle
    "4",               // 13 segment count
    "0 0 8 0",         // 14
    "8 0 8 6",         // 15
    "8 6 0 6",         // 16
    "0 6 0 0",         // 17
};

// Ends each line with a newline, the last one included, so element i becomes line i + 1 of the
// file as long as no element holds a newline itself. An empty vector gives an empty text, which
// the "an empty file" case relies on.
std::string join(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

// What base_lines hold, field by field.
observer_settings base_settings() {
  // Written out by hand rather than read from base_lines, so a loader that puts a number into the
  // wrong field cannot agree with itself. A change to a settings line of base_lines has to be
  // repeated here.
  observer_settings s;
  s.window_size = 3;
  s.outlier_count = 1;
  s.static_bisections = 10;
  s.dynamic_bisections = 4;
  s.x_min = 0, s.x_max = 8, s.y_min = -1, s.y_max = 6;
  // The heading offset comes before the heading bounds in the file.
  s.heading_offset = 0.3;
  s.heading_min = -3.3, s.heading_max = 3.2;
  s.range_error = 0.1, s.heading_error = 0.05;
  s.x_noise = 0.03, s.y_noise = 0.04, s.heading_noise = 0.02;
  s.area_x = 4, s.area_y = 3, s.area_radius = 5.2;
  return s;
}

// The walls take five corners to make the four segments of base_lines: each pair of neighbours
// gives one, (0,0)-(8,0), (8,0)-(8,6), (8,6)-(0,6) and (0,6)-(0,0). Without the repeated first
// corner the last segment would be absent.
observer_map base_map() {
  observer_map m;
  m.add_circle(6, 1.5, 0.5);
  m.add_walls({{0, 0}, {8, 0}, {8, 6}, {0, 6}, {0, 0}});
  return m;
}

// Each field by its name, then the records as wholes in case a field is missing from the
// file order.
void expect_same_settings(const observer_settings& got, const observer_settings& want) {
  // Each table entry holds two member pointers. A null integer pointer marks a real setting, which
  // is then read through the other one. The comparison is exact, so equal infinities match while a
  // nan would match nothing, not even another nan.
  for (const setting& f : settings_in_file_order) {
    if (f.integer)
      EXPECT_EQ(got.*f.integer, want.*f.integer) << f.name;
    else
      EXPECT_EQ(got.*f.real, want.*f.real) << f.name;
  }
  // The loop above sees just the fields listed in the table. This comparison of the whole records
  // is what notices a field that was added to the struct but not to the table, and it can do no
  // more than say so, without a name.
  EXPECT_TRUE(got == want) << "a field outside settings_in_file_order differs";
}

// Circles and segments are kept in separate arrays, one per coordinate, so their order relative to
// each other is lost, but the order within each kind counts: the same walls listed from another
// corner would not compare equal.
void expect_same_map(const observer_map& got, const observer_map& want) {
  EXPECT_EQ(got.circle_count(), want.circle_count());
  EXPECT_EQ(got.circle_x, want.circle_x);
  EXPECT_EQ(got.circle_y, want.circle_y);
  EXPECT_EQ(got.circle_radius, want.circle_radius);
  EXPECT_EQ(got.segment_count(), want.segment_count());
  EXPECT_EQ(got.segment_x1, want.segment_x1);
  EXPECT_EQ(got.segment_y1, want.segment_y1);
  EXPECT_EQ(got.segment_x2, want.segment_x2);
  EXPECT_EQ(got.segment_y2, want.segment_y2);
}

// GoogleTest builds a new fixture object for each test, so each test gets its own folder_ and no
// file carries over from one test to the next.
class ObserverFileTest : public ::testing::Test {
 protected:
  // The name is the same on each call. The tests that loop over cases write over the file of the
  // case before, so a path returned earlier refers to the newest text.
  fs::path write(const std::string& text) {
    const fs::path file = folder_ / "observer.txt";
    write_file(file, text);
    return file;
  }
  // Goes through the observer constructor, which lets input_error out when the file is bad. Use it
  // for texts that should load; the error tests call read_observer_file through expect_input_error
  // instead.
  observer load(const std::string& text) { return observer(write(text)); }

  temp_folder folder_;
};

// base_lines with one line replaced, counted from 1.
std::vector<std::string> base_with(int line, const std::string& text) {
  // Works on a copy, so base_lines stays as it is for the other cases. Replacing keeps the number
  // of lines, so the line number passed in is also the one an error about that record should give.
  // The line must lie between 1 and the size of base_lines, as the index is not checked.
  std::vector<std::string> lines = base_lines;
  lines[line - 1] = text;
  return lines;
}

void expect_base_parameters(const observer& o) {
  expect_same_settings(o.settings, base_settings());
  expect_same_map(o.map, base_map());
  EXPECT_EQ(o.initial_box.dim(), 3);
  // The box is ordered x, y, heading and comes straight from records 5 and 7: "0 8 -1 6" gives [0,
  // 8] and [-1, 6], "-3.3 3.2" gives the heading. The heading offset of 0.3 is not added to it.
  EXPECT_SAME_BOX(o.initial_box, pose_box({0, 8}, {-1, 6}, {-3.3, 3.2}));
}

TEST_F(ObserverFileTest, LoadsEveryRecordIntoItsField) {
  const observer o = load(join(base_lines));
  expect_base_parameters(o);
  // Nothing but the parameters and the map is set up by loading.
  EXPECT_EQ(o.state.dim(), 3);
  // The state has its three dimensions but stays empty until reset() copies the initial box into
  // it, so an observer that was only loaded has no pose estimate yet.
  EXPECT_TRUE(o.state.is_empty());
  EXPECT_EQ(o.elapsed_time, 0);
  EXPECT_TRUE(o.window_dt.empty());
  EXPECT_TRUE(o.window_range.empty());
  EXPECT_TRUE(o.trail_x.empty());
}

TEST_F(ObserverFileTest, CommentLinesAreSkippedWhereverTheyStand) {
  std::vector<std::string> lines = base_lines;
  // The insertions run from the back of the file to the front, so each offset still counts in the
  // numbering of base_lines: 13 is the first segment, 12 the segment count, 5 the heading offset.
  // In the opposite order each one would have to allow for the lines already added.
  lines.insert(lines.end(), {"% after the last segment", "%"});
  lines.insert(lines.begin() + 13, "% between the segment count and the first segment");
  lines.insert(lines.begin() + 12, "% between the circle and the segment count");
  lines.insert(lines.begin() + 5, "%between records");
  lines.insert(lines.begin(), "% before the first record");
  expect_base_parameters(load(join(lines)));
}

TEST_F(ObserverFileTest, TextAfterTheNumbersALineNeedsIsIgnored) {
  std::vector<std::string> lines = base_lines;
  lines[0] = "3 % window_size";
  lines[4] = "0 8 -1 6 % x_min x_max y_min y_max";
  lines[5] = "0.3 0.9";  // a second number on the one-real record
  // Record 14 grows below from 7 characters to 7 + 120 * 2 = 247. That stays under the 255
  // characters read as one piece, so the surplus cannot spill over and be taken for the next
  // record.
  lines[11] = "6 1.5 0.5 99";
  // Far more numbers than a segment needs, all within one piece of a line.
  for (int i = 0; i < 120; ++i) lines[13] += " 7";
  lines.push_back("");  // nothing past the last segment is read
  lines.push_back("not a record");
  expect_base_parameters(load(join(lines)));
}

TEST_F(ObserverFileTest, RecordsReadAsTheCLibraryScansThem) {
  struct record_case {
    int record;  // 1-based line of base_lines to replace
    const char* text;
    // A plain function pointer is enough because the lambdas below capture nothing. Each one
    // checks the field its record fills, and where it matters a neighbouring field that must not
    // have changed.
    void (*check)(const observer&);
  };
  const record_case cases[] = {
      {1, "5 word", [](const observer& o) { EXPECT_EQ(o.settings.window_size, 5); }},
      {1, "3.7", [](const observer& o) { EXPECT_EQ(o.settings.window_size, 3); }},
      {3, "+12", [](const observer& o) { EXPECT_EQ(o.settings.static_bisections, 12); }},
      {4, "-1", [](const observer& o) { EXPECT_EQ(o.settings.dynamic_bisections, -1); }},
      {5, "10 0 -2 8",
       [](const observer& o) {
         // The settings keep the numbers in the order of the file, 10 then 0, while the initial
         // box sorts them into the interval [0, 10]. Code that reads x_min and x_max directly can
         // therefore find them reversed.
         EXPECT_EQ(o.settings.x_min, 10);
         EXPECT_EQ(o.settings.x_max, 0);
         EXPECT_SAME_INTERVAL(o.initial_box[1], raw_interval(0, 10));
         EXPECT_SAME_INTERVAL(o.initial_box[2], raw_interval(-2, 8));
       }},
      {6, "0.1 0.2",
       [](const observer& o) {
         EXPECT_EQ(o.settings.heading_offset, 0.1);
         // The surplus 0.2 on the offset's line must not move on into heading_min, which still
         // comes from its own line.
         EXPECT_EQ(o.settings.heading_min, -3.3);
       }},
      {7, "3.2 -3.3",
       [](const observer& o) {
         EXPECT_EQ(o.settings.heading_min, 3.2);
         EXPECT_SAME_INTERVAL(o.initial_box[3], raw_interval(-3.3, 3.2));
       }},
      {8, "1e-1 -5e-2",
       [](const observer& o) {
         EXPECT_EQ(o.settings.range_error, 0.1);
         // A negative error bound is accepted and keeps its sign; loading neither refuses it nor
         // takes its absolute value.
         EXPECT_EQ(o.settings.heading_error, -0.05);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("record ") + std::to_string(c.record) + ": " + c.text);
    std::vector<std::string> lines = base_with(c.record, c.text);
    if (c.record == 1) lines[1] = "0";  // keeps outlier_count valid for any window
    c.check(load(join(lines)));
  }
}

TEST_F(ObserverFileTest, ACountOfZeroOrLessReadsNoLinesOfItsKind) {
  observer_map walls_only;
  walls_only.add_walls({{0, 0}, {8, 0}, {8, 6}, {0, 6}, {0, 0}});
  auto without_circles = [](const std::string& count) {
    std::vector<std::string> lines = base_lines;
    lines[10] = count;
    // The circle's line has to go along with its count. If it stayed, "6 1.5 0.5" would be read as
    // a segment count of 6, and the "4" after it as a first segment short of numbers.
    lines.erase(lines.begin() + 11);
    return lines;
  };
  // The first ten lines are all the settings; the two zeros added next are the circle count and
  // the segment count. The file may end right there, since a count of zero asks for no further
  // line.
  std::vector<std::string> no_map(base_lines.begin(), base_lines.begin() + 10);
  no_map.insert(no_map.end(), {"0", "0"});
  struct count_case {
    const char* name;
    std::vector<std::string> lines;
    observer_map map;
  };
  const count_case cases[] = {
      {"no circles", without_circles("0"), walls_only},
      {"a negative circle count", without_circles("-2"), walls_only},
      {"an empty map", no_map, observer_map()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const observer_file read = read_observer_file(write(join(c.lines)));
    expect_same_map(read.map, c.map);
    expect_same_settings(read.settings, base_settings());
  }
}

TEST_F(ObserverFileTest, A300CharacterLineIsReadAsTwoRecords) {
  // The first 255 characters hold record 1, the other 45 record 2.
  std::string long_line = "4" + std::string(254, ' ') + "2" + std::string(44, ' ');
  // One digit and 254 blanks fill the first 255 characters exactly, so the "2" is the first
  // character of the second piece, which is 1 + 44 = 45 long. One blank fewer would put the "2" at
  // the end of the first piece, where it is ignored as surplus text.
  ASSERT_EQ(long_line.size(), 300u);
  std::vector<std::string> lines = base_lines;
  lines[0] = long_line;
  lines.erase(lines.begin() + 1);
  const observer_file read = read_observer_file(write(join(lines)));
  observer_settings expected = base_settings();
  expected.window_size = 4;
  expected.outlier_count = 2;
  expect_same_settings(read.settings, expected);
  expect_same_map(read.map, base_map());
}

// Reading file must fail at line with a message that names the file, the line and expected.
void expect_input_error(const fs::path& file, int line, const std::string& expected) {
  try {
    read_observer_file(file);
    // ADD_FAILURE records the failure and carries on, so a loop over cases still runs the
    // remaining ones. An exception of another type is not caught here and fails the whole test.
    ADD_FAILURE() << "the file loaded";
  } catch (const input_error& e) {
    EXPECT_EQ(e.file(), file);
    EXPECT_EQ(e.line(), line);
    const std::string message = e.what();
    // The position is searched for in the form "file:line: " and expected on its own, so the
    // wording around them may change without breaking the callers.
    EXPECT_NE(message.find(file.string() + ":" + std::to_string(line) + ": "), std::string::npos)
        << message;
    EXPECT_NE(message.find(expected), std::string::npos) << message;
  }
}

TEST_F(ObserverFileTest, BadInputNamesTheFileTheLineAndWhatWasExpected) {
  struct error_case {
    const char* name;
    std::vector<std::string> lines;
    int line;
    const char* expected;  // part of the message
  };
  auto with = [](int record, const std::string& text) {
    std::vector<std::string> lines = base_lines;
    lines[record - 1] = text;
    return lines;
  };
  // Unlike with, this moves the later lines down by one. The cases using it expect the error at
  // the inserted line itself: an empty line is not skipped, and a percent sign marks a comment
  // only as the first character.
  auto inserted = [](int before, const std::string& text) {
    std::vector<std::string> lines = base_lines;
    lines.insert(lines.begin() + (before - 1), text);
    return lines;
  };
  // With n lines left, the error is expected at line n + 1, where the absent record would have
  // stood: first(6) fails at 7, first(16) at 17.
  auto first = [](int n) {
    return std::vector<std::string>(base_lines.begin(), base_lines.begin() + n);
  };
  std::vector<std::string> commented = with(1, "0");
  commented.insert(commented.begin(), {"% a", "% b"});
  // The numbers a record lacks are not taken from the next line.
  std::vector<std::string> split = with(5, "0 8 -1");
  split.insert(split.begin() + 5, "6");
  const error_case cases[] = {
      {"window_size 0", with(1, "0"), 1, "window_size must be at least 1"},
      {"window_size negative", with(1, "-3"), 1, "window_size must be at least 1"},
      {"lines counted with the comments", commented, 3, "window_size must be at least 1"},
      {"window_size not a number", with(1, "x3"), 1, "window_size"},
      {"outlier_count equal to window_size", with(2, "3"), 2,
       "outlier_count must lie between 0 and window_size - 1 = 2"},
      {"outlier_count negative", with(2, "-1"), 2, "outlier_count must lie between 0 and"},
      {"a record short of numbers", with(5, "0 8 -1"), 5, "x_min x_max y_min y_max"},
      {"a record split over two lines", split, 5, "x_min x_max y_min y_max"},
      {"a record of words", with(9, "small small small"), 9, "x_noise y_noise heading_noise"},
      {"a circle short of numbers", with(12, "6 1.5"), 12, "circle 1"},
      {"a segment short of numbers", with(16, "8 6 0"), 16, "segment 3"},
      {"an empty line in place of a record", inserted(3, ""), 3, "static_bisections"},
      {"a blank before the percent sign", inserted(1, " % not a comment"), 1, "window_size"},
      {"the file ends before record 7", first(6), 7, "heading_min heading_max"},
      {"the file ends before the last segment", first(16), 17, "segment 4"},
      {"the file ends before the segment count", first(12), 13, "segment count"},
      {"an empty file", {}, 1, "window_size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_input_error(write(join(c.lines)), c.line, c.expected);
  }
}

TEST_F(ObserverFileTest, AValueThatReadsAsNanIsRefusedAtItsLineByName) {
  struct nan_case {
    int line;
    const char* text;
    const char* expected;
  };
  // "%lf" reads every spelling of nan as a number, so the numbers after it still count.
  const nan_case cases[] = {
      {5, "nan 8 -1 6", "x_min is nan"},         {5, "0 8 NAN 6", "y_min is nan"},
      {6, "-nan", "heading_offset is nan"},      {7, "-3.3 nan(1)", "heading_max is nan"},
      {8, "0.1 nan", "heading_error is nan"},    {9, "0.03 NaN 0.02", "y_noise is nan"},
      {10, "4 3 nan", "area_radius is nan"},     {12, "6 nan 0.5", "circle 1: cy is nan"},
      {15, "8 0 nan 6", "segment 2: x2 is nan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The message must name the field by its place in the record: in "0 8 NAN 6" the third number
    // is y_min, and in "6 nan 0.5" the second is cy of circle 1.
    expect_input_error(write(join(base_with(c.line, c.text))), c.line, c.expected);
  }
  // Text after the numbers a line needs is not read, a nan there included.
  expect_base_parameters(load(join(base_with(6, "0.3 nan"))));
}

TEST_F(ObserverFileTest, SettingsBeyondTheirLimitsAreRefusedWithTheLimit) {
  struct limit_case {
    int line;
    const char* text;
    const char* expected;
  };
  // The cases sit just past a limit, such as 10001 and 100001, or far beyond it. "-1e400" is too
  // large for a double and reads as -inf, so it is refused as an infinite bound, whereas 2e306 is
  // still finite and falls to the range check of heading_noise.
  const limit_case cases[] = {
      {1, "2147483647", "window_size must be at most 10000, not 2147483647"},
      {1, "10001", "window_size must be at most 10000"},
      {3, "2147483647", "static_bisections must be at most 100000, not 2147483647"},
      {4, "100001", "dynamic_bisections must be at most 100000"},
      {5, "0 inf -1 6", "x_max is inf; the initial box needs finite bounds"},
      {5, "0 8 -1e400 6", "y_min is -inf; the initial box needs finite bounds"},
      {7, "-inf 3", "heading_min is -inf; the initial box needs finite bounds"},
      {9, "inf 0.04 0.02", "x_noise must be finite"},
      {9, "0.03 -inf 0.02", "y_noise must be finite"},
      {9, "0.03 0.04 2e306", "heading_noise must lie between -1000 and 1000"},
      {9, "0.03 0.04 -1000.5", "heading_noise must lie between -1000 and 1000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    expect_input_error(write(join(base_with(c.line, c.text))), c.line, c.expected);
  }
  // An integer written as a real reads as its leading digits; the fault it causes in a later
  // record says so.
  for (const char* window : {"1e3", "1.5"}) {
    SCOPED_TRACE(window);
    expect_input_error(write(join(base_with(1, window))), 2,
                       "outlier_count must lie between 0 and window_size - 1 = 0; window_size "
                       "reads as 1 from \"" +
                           std::string(window) + "\" at line 1");
  }
}

TEST_F(ObserverFileTest, TheLimitsThemselvesAndOtherInfinitiesAreRead) {
  std::vector<std::string> lines = base_lines;
  // The limits are inclusive: 10000, 100000 and -1000 must load, while the test before refuses
  // 10001, 100001 and -1000.5. The outlier count stays at 1, which suits this window.
  lines[0] = "10000";
  lines[2] = "100000";
  lines[3] = "-5";  // no split at all
  lines[5] = "inf";
  lines[6] = "-3.3 1e9";  // any finite heading range, however many turns
  lines[7] = "inf -inf";
  lines[8] = "1e300 0 -1000";
  lines[9] = "4 3 inf";
  lines[11] = "6 1.5 inf";
  const observer_settings s = read_observer_file(write(join(lines))).settings;
  // Compares the number written in the text with the named constant, so changing a limit in the
  // header also means changing the texts in this test and the one before.
  EXPECT_EQ(s.window_size, max_window_size);
  EXPECT_EQ(s.static_bisections, max_bisections);
  EXPECT_EQ(s.dynamic_bisections, -5);
  EXPECT_EQ(s.heading_offset, INFINITY);
  EXPECT_EQ(s.heading_max, 1e9);
  EXPECT_EQ(s.heading_error, -INFINITY);
  EXPECT_EQ(s.x_noise, 1e300);
  EXPECT_EQ(s.heading_noise, -max_heading_noise);
  EXPECT_EQ(s.area_radius, INFINITY);
}

TEST_F(ObserverFileTest, AByteOrderMarkBeforeTheFirstRecordIsLeftOut) {
  expect_base_parameters(load("\xEF\xBB\xBF" + join(base_lines)));
  // The percent sign must count as the first character of its line once the three bytes of the
  // UTF-8 mark are dropped. In the literal it also ends the escape \xBF; a hexadecimal digit in
  // its place would be taken as part of the escape.
  expect_base_parameters(load("\xEF\xBB\xBF% a comment first\n" + join(base_lines)));
}

TEST_F(ObserverFileTest, EveryRecordShortOfItsLastNumberIsRefusedAtItsLine) {
  // What the message names for each line of base_lines.
  const char* const named[] = {"window_size (an integer)",
                               "outlier_count (an integer)",
                               "static_bisections (an integer)",
                               "dynamic_bisections (an integer)",
                               "four reals: x_min x_max y_min y_max",
                               "heading_offset (a real)",
                               "two reals: heading_min heading_max",
                               "two reals: range_error heading_error",
                               "three reals: x_noise y_noise heading_noise",
                               "three reals: area_x area_y area_radius",
                               "the circle count (an integer)",
                               "circle 1: three reals cx cy r",
                               "the segment count (an integer)",
                               "segment 1: four reals x1 y1 x2 y2",
                               "segment 2: four reals x1 y1 x2 y2",
                               "segment 3: four reals x1 y1 x2 y2",
                               "segment 4: four reals x1 y1 x2 y2"};
  // The names are matched to base_lines by position, so a new record needs its name at the same
  // place. The check is fatal because the loop below would otherwise index past the end of named.
  ASSERT_EQ(std::size(named), base_lines.size());
  for (std::size_t i = 0; i < base_lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + base_lines[i]);
    std::vector<std::string> lines = base_lines;
    // Cutting at the last blank drops exactly one number: "4 3 5.2" becomes "4 3". A line with a
    // single number has no blank and becomes empty, which must be refused as well rather than
    // skipped.
    const std::size_t last_blank = lines[i].rfind(' ');
    lines[i] = last_blank == std::string::npos ? "" : lines[i].substr(0, last_blank);
    expect_input_error(write(join(lines)), static_cast<int>(i + 1),
                       std::string("expected ") + named[i]);
  }
}

TEST_F(ObserverFileTest, AMissingFileIsAnInputError) {
  // The folder is new for this test and nothing has been written to it, so the path cannot exist.
  // The line number is left unchecked, as no line was read.
  const fs::path missing = folder_ / "observer.txt";
  try {
    observer o(missing);
    FAIL() << "a missing file loaded";
  } catch (const input_error& e) {
    EXPECT_EQ(e.file(), missing);
    EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos);
  }
}

TEST_F(ObserverFileTest, TheTextOfAnObserverReadsBackAsItsSettingsAndMap) {
  // Numbers that need all their digits, or an exponent, to come back exactly.
  observer_settings awkward;
  // However odd, the values must stay within what the loader accepts, or reading back would throw:
  // 6 outliers for a window of 7, 98765 bisections, finite box bounds and a small heading noise.
  awkward.window_size = 7;
  awkward.outlier_count = 6;
  awkward.static_bisections = -1;
  awkward.dynamic_bisections = 98765;
  awkward.x_min = 0.1 + 0.2, awkward.x_max = 1.0 / 3;
  awkward.y_min = -1e-300, awkward.y_max = 1e300;
  awkward.heading_offset = -2.0 / 3;
  awkward.heading_min = -3.141592653589793, awkward.heading_max = 3.141592653589793;
  // 5e-324 is the smallest positive double; a writer or reader that rounds it to zero would fail
  // the exact comparison.
  awkward.range_error = 5e-324, awkward.heading_error = 0.05;
  awkward.x_noise = 123456789.125, awkward.y_noise = 0, awkward.heading_noise = 1e-7;
  awkward.area_x = -4.5, awkward.area_y = 3, awkward.area_radius = 5.2;
  observer_map awkward_map = base_map();
  awkward_map.add_circle(0.7, -1e-5, 2.0 / 7);
  awkward_map.add_segment(1.0 / 3, 2.0 / 3, -0.1, 1e20);

  struct trip_case {
    const char* name;
    observer_settings settings;
    observer_map map;
    std::string title;
  };
  const trip_case cases[] = {
      {"the base file", base_settings(), base_map(), ""},
      {"awkward numbers, with a title", awkward, awkward_map, "a title, 100% a comment"},
      {"an empty map", base_settings(), observer_map(), "no map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = observer_file_text(c.settings, c.map, c.title);
    if (!c.title.empty()) {
      // The title becomes a comment line at the top, which is why the text still loads. The
      // percent sign inside one of the titles must come out unchanged, as ordinary text.
      EXPECT_TRUE(text.starts_with("% " + c.title + "\n")) << text;
    }
    const observer_file read = read_observer_file(write(text));
    expect_same_settings(read.settings, c.settings);
    expect_same_map(read.map, c.map);
    // Writing what was read must give the same characters again, which also covers the layout and
    // the order of the records, not just the values.
    EXPECT_EQ(observer_file_text(read.settings, read.map, c.title), text);
  }
}

TEST_F(ObserverFileTest, ResetRestartsFromTheInitialBoxAndKeepsTheWindow) {
  observer o = load(join(base_lines));
  o.reset();
  EXPECT_SAME_BOX(o.state, o.initial_box);

  // Disturbs what reset() restores along with what it leaves alone, so that the checks after the
  // second call can tell the two apart.
  o.state[1] = interval(2, 3);
  o.elapsed_time = 1.5;
  // The window and trail arrays run in parallel, one entry per step in each, so they are filled
  // together. Two steps fit within the window_size of 3.
  for (int i = 0; i < 2; ++i) {
    o.window_dt.push_back(0.1);
    o.window_turn_rate.push_back(0.2);
    o.window_speed.push_back(0.3);
    o.window_beam.push_back(0.4);
    o.window_range.push_back(interval(1, 2));
    o.trail_x.push_back(1);
    o.trail_y.push_back(2);
    o.trail_heading.push_back(3);
    o.trail_beam.push_back(4);
    o.trail_range.push_back(5);
  }
  o.reset();
  EXPECT_SAME_BOX(o.state, o.initial_box);
  EXPECT_TRUE(o.trail_x.empty() && o.trail_y.empty() && o.trail_heading.empty() &&
              o.trail_beam.empty() && o.trail_range.empty());
  // The five window arrays must keep equal lengths, so each is checked: clearing just some of them
  // would leave entries that no longer belong together.
  EXPECT_EQ(o.window_dt.size(), 2u);
  EXPECT_EQ(o.window_turn_rate.size(), 2u);
  EXPECT_EQ(o.window_speed.size(), 2u);
  EXPECT_EQ(o.window_beam.size(), 2u);
  EXPECT_EQ(o.window_range.size(), 2u);
  // The clock is not restarted: reset() replaces the pose estimate and clears the trail, while the
  // elapsed time runs on.
  EXPECT_EQ(o.elapsed_time, 1.5);
  expect_base_parameters(o);
}
}  // namespace
