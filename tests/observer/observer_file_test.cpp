// Loading the observer's parameters and map, the errors a bad file gives, and reset.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "observer/data_file.h"
#include "observer/observer.h"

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

std::string join(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

class ObserverFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() / ("tavorin-observer-file-" + std::string(info->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path write(const std::string& text) {
    const fs::path file = folder_ / "observer.txt";
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  observer load(const std::string& text) { return observer(write(text)); }

  fs::path folder_;
};

void expect_base_parameters(const observer& o) {
  EXPECT_EQ(o.window_size, 3);
  EXPECT_EQ(o.outlier_count, 1);
  EXPECT_EQ(o.static_bisections, 10);
  EXPECT_EQ(o.dynamic_bisections, 4);
  EXPECT_EQ(o.x_min, 0);
  EXPECT_EQ(o.x_max, 8);
  EXPECT_EQ(o.y_min, -1);
  EXPECT_EQ(o.y_max, 6);
  // The heading offset comes before the heading bounds in the file.
  EXPECT_EQ(o.heading_offset, 0.3);
  EXPECT_EQ(o.heading_min, -3.3);
  EXPECT_EQ(o.heading_max, 3.2);
  EXPECT_EQ(o.range_error, 0.1);
  EXPECT_EQ(o.heading_error, 0.05);
  EXPECT_EQ(o.x_noise, 0.03);
  EXPECT_EQ(o.y_noise, 0.04);
  EXPECT_EQ(o.heading_noise, 0.02);
  EXPECT_EQ(o.area_x, 4);
  EXPECT_EQ(o.area_y, 3);
  EXPECT_EQ(o.area_radius, 5.2);
  EXPECT_EQ(o.circle_count, 1);
  EXPECT_EQ(o.circle_x, std::vector<double>{6});
  EXPECT_EQ(o.circle_y, std::vector<double>{1.5});
  EXPECT_EQ(o.circle_radius, std::vector<double>{0.5});
  EXPECT_EQ(o.segment_count, 4);
  EXPECT_EQ(o.segment_x1, (std::vector<double>{0, 8, 8, 0}));
  EXPECT_EQ(o.segment_y1, (std::vector<double>{0, 0, 6, 6}));
  EXPECT_EQ(o.segment_x2, (std::vector<double>{8, 8, 0, 0}));
  EXPECT_EQ(o.segment_y2, (std::vector<double>{0, 6, 6, 0}));
  EXPECT_EQ(o.initial_box.dim(), 3);
  EXPECT_EQ(o.initial_box[1], interval(0, 8));
  EXPECT_EQ(o.initial_box[2], interval(-1, 6));
  EXPECT_EQ(o.initial_box[3], interval(-3.3, 3.2));
}

TEST_F(ObserverFileTest, LoadsEveryRecordIntoItsField) {
  const observer o = load(join(base_lines));
  expect_base_parameters(o);
  // Nothing but the parameters and the map is set up by loading.
  EXPECT_EQ(o.state.dim(), 3);
  EXPECT_TRUE(o.state.is_empty());
  EXPECT_EQ(o.elapsed_time, 0);
  EXPECT_TRUE(o.window_dt.empty());
  EXPECT_TRUE(o.window_range.empty());
  EXPECT_TRUE(o.trail_x.empty());
}

TEST_F(ObserverFileTest, CommentLinesAreSkippedWhereverTheyStand) {
  std::vector<std::string> lines = base_lines;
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
  lines[11] = "6 1.5 0.5 99";
  lines.push_back("");  // nothing past the last segment is read
  lines.push_back("not a record");
  expect_base_parameters(load(join(lines)));
}

TEST_F(ObserverFileTest, RecordsReadAsTheCLibraryScansThem) {
  struct record_case {
    int record;  // 1-based line of base_lines to replace
    const char* text;
    void (*check)(const observer&);
  };
  const record_case cases[] = {
      {1, "5 word", [](const observer& o) { EXPECT_EQ(o.window_size, 5); }},
      {1, "3.7", [](const observer& o) { EXPECT_EQ(o.window_size, 3); }},
      {3, "+12", [](const observer& o) { EXPECT_EQ(o.static_bisections, 12); }},
      {4, "-1", [](const observer& o) { EXPECT_EQ(o.dynamic_bisections, -1); }},
      {5, "10 0 -2 8",
       [](const observer& o) {
         EXPECT_EQ(o.x_min, 10);
         EXPECT_EQ(o.x_max, 0);
         EXPECT_EQ(o.initial_box[1], interval(0, 10));
         EXPECT_EQ(o.initial_box[1].inf, 0);
         EXPECT_EQ(o.initial_box[2], interval(-2, 8));
       }},
      {6, "0.1 0.2",
       [](const observer& o) {
         EXPECT_EQ(o.heading_offset, 0.1);
         EXPECT_EQ(o.heading_min, -3.3);
       }},
      {7, "3.2 -3.3",
       [](const observer& o) {
         EXPECT_EQ(o.heading_min, 3.2);
         EXPECT_EQ(o.initial_box[3].inf, -3.3);
         EXPECT_EQ(o.initial_box[3].sup, 3.2);
       }},
      {8, "1e-1 -5e-2",
       [](const observer& o) {
         EXPECT_EQ(o.range_error, 0.1);
         EXPECT_EQ(o.heading_error, -0.05);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("record ") + std::to_string(c.record) + ": " + c.text);
    std::vector<std::string> lines = base_lines;
    lines[c.record - 1] = c.text;
    if (c.record == 1) lines[1] = "0";  // keeps outlier_count valid for any window
    c.check(load(join(lines)));
  }
}

TEST_F(ObserverFileTest, ACountOfZeroOrLessReadsNoLinesOfItsKind) {
  {
    SCOPED_TRACE("no circles");
    std::vector<std::string> lines = base_lines;
    lines[10] = "0";
    lines.erase(lines.begin() + 11);
    const observer o = load(join(lines));
    EXPECT_TRUE(o.circle_x.empty());
    EXPECT_TRUE(o.circle_radius.empty());
    EXPECT_EQ(o.segment_count, 4);
    EXPECT_EQ(o.segment_y2, (std::vector<double>{0, 6, 6, 0}));
  }
  {
    SCOPED_TRACE("a negative circle count");
    std::vector<std::string> lines = base_lines;
    lines[10] = "-2";
    lines.erase(lines.begin() + 11);
    const observer o = load(join(lines));
    EXPECT_TRUE(o.circle_x.empty());
    EXPECT_EQ(o.segment_x1.size(), 4u);
  }
  {
    SCOPED_TRACE("an empty map");
    std::vector<std::string> lines(base_lines.begin(), base_lines.begin() + 10);
    lines.insert(lines.end(), {"0", "0"});
    const observer o = load(join(lines));
    EXPECT_EQ(o.circle_count, 0);
    EXPECT_EQ(o.segment_count, 0);
    EXPECT_TRUE(o.circle_x.empty() && o.circle_y.empty() && o.circle_radius.empty());
    EXPECT_TRUE(o.segment_x1.empty() && o.segment_y1.empty() && o.segment_x2.empty() &&
                o.segment_y2.empty());
  }
}

TEST_F(ObserverFileTest, A300CharacterLineIsReadAsTwoRecords) {
  // The first 255 characters hold record 1, the other 45 record 2.
  std::string long_line = "4" + std::string(254, ' ') + "2" + std::string(44, ' ');
  ASSERT_EQ(long_line.size(), 300u);
  std::vector<std::string> lines = base_lines;
  lines[0] = long_line;
  lines.erase(lines.begin() + 1);
  const observer o = load(join(lines));
  EXPECT_EQ(o.window_size, 4);
  EXPECT_EQ(o.outlier_count, 2);
  EXPECT_EQ(o.static_bisections, 10);
  EXPECT_EQ(o.segment_x2.size(), 4u);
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
  auto inserted = [](int before, const std::string& text) {
    std::vector<std::string> lines = base_lines;
    lines.insert(lines.begin() + (before - 1), text);
    return lines;
  };
  auto first = [](int n) {
    return std::vector<std::string>(base_lines.begin(), base_lines.begin() + n);
  };
  std::vector<std::string> commented = with(1, "0");
  commented.insert(commented.begin(), {"% a", "% b"});
  const error_case cases[] = {
      {"window_size 0", with(1, "0"), 1, "window_size must be at least 1"},
      {"window_size negative", with(1, "-3"), 1, "window_size must be at least 1"},
      {"lines counted with the comments", commented, 3, "window_size must be at least 1"},
      {"window_size not a number", with(1, "x3"), 1, "window_size"},
      {"outlier_count equal to window_size", with(2, "3"), 2,
       "outlier_count must lie between 0 and"},
      {"outlier_count negative", with(2, "-1"), 2, "outlier_count must lie between 0 and"},
      {"a record short of numbers", with(5, "0 8 -1"), 5, "x_min x_max y_min y_max"},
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
    const fs::path file = write(join(c.lines));
    try {
      observer o(file);
      ADD_FAILURE() << "the file loaded";
    } catch (const input_error& e) {
      EXPECT_EQ(e.file(), file);
      EXPECT_EQ(e.line(), c.line);
      const std::string message = e.what();
      EXPECT_NE(message.find(file.string() + ":" + std::to_string(c.line) + ": "),
                std::string::npos)
          << message;
      EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
  }
}

TEST_F(ObserverFileTest, AMissingFileIsAnInputError) {
  const fs::path missing = folder_ / "observer.txt";
  try {
    observer o(missing);
    FAIL() << "a missing file loaded";
  } catch (const input_error& e) {
    EXPECT_EQ(e.file(), missing);
    EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos);
  }
}

TEST_F(ObserverFileTest, ResetRestartsFromTheInitialBoxAndKeepsTheWindow) {
  observer o = load(join(base_lines));
  o.reset();
  EXPECT_EQ(o.state, o.initial_box);

  o.state[1] = interval(2, 3);
  o.elapsed_time = 1.5;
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
  EXPECT_EQ(o.state, o.initial_box);
  EXPECT_TRUE(o.trail_x.empty() && o.trail_y.empty() && o.trail_heading.empty() &&
              o.trail_beam.empty() && o.trail_range.empty());
  EXPECT_EQ(o.window_dt.size(), 2u);
  EXPECT_EQ(o.window_turn_rate.size(), 2u);
  EXPECT_EQ(o.window_speed.size(), 2u);
  EXPECT_EQ(o.window_beam.size(), 2u);
  EXPECT_EQ(o.window_range.size(), 2u);
  EXPECT_EQ(o.elapsed_time, 1.5);
  expect_base_parameters(o);
}
}  // namespace

TEST(ObserverMap, WallsJoinEachCornerToTheNextAndKeepTheCountsInStep) {
  observer o;
  o.add_walls({{0, 0}, {4, 0}, {4, 3}});
  o.add_circle(1, 2, 0.5);
  EXPECT_EQ(o.segment_count, 2);
  EXPECT_EQ(o.segment_x1, (std::vector<double>{0, 4}));
  EXPECT_EQ(o.segment_y1, (std::vector<double>{0, 0}));
  EXPECT_EQ(o.segment_x2, (std::vector<double>{4, 4}));
  EXPECT_EQ(o.segment_y2, (std::vector<double>{0, 3}));
  EXPECT_EQ(o.circle_count, 1);
  EXPECT_EQ(o.circle_radius, std::vector<double>{0.5});
}
