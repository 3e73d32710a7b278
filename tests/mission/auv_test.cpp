// The recorded mission: loading the data file and handing the samples out in order.
#include "mission/auv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "observer/data_file.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace {
namespace fs = std::filesystem;

class AuvTest : public ::testing::Test {
 protected:
  fs::path write(const std::string& text) {
    const fs::path file = folder_ / "data.txt";
    write_file(file, text);
    return file;
  }
  auv load(const std::string& text) { return auv(write(text)); }

  // Loading the text fails with an input error at that line of the file, which names the
  // file and the line first and then says what it expected.
  void expect_input_error(const std::string& text, int line, const std::string& expected) {
    const fs::path file = write(text);
    try {
      auv a(file);
      ADD_FAILURE() << "the file loaded";
    } catch (const input_error& e) {
      EXPECT_EQ(e.file(), file);
      EXPECT_EQ(e.line(), line);
      const std::string message = e.what();
      EXPECT_NE(message.find(file.string() + ":" + std::to_string(line)), std::string::npos)
          << message;
      EXPECT_NE(message.find(expected), std::string::npos) << message;
    }
  }

  temp_folder folder_;
};

// One sample as next_sample hands it out.
struct handed {
  double range, beam, heading, extra, propulsion, turn_rate, dt;
};

handed next(auv& a) {
  handed h{};
  a.next_sample(h.range, h.beam, h.heading, h.extra, h.propulsion, h.turn_rate, h.dt);
  return h;
}

TEST_F(AuvTest, MapsTheColumnsOfASampleLine) {
  auv a = load("0.5 7 0.1 3.2 1.57 0.01 24 9\n0.75 7 0 0 0 0 0 0\n");
  ASSERT_EQ(a.count, 2);
  EXPECT_EQ(a.time[0], 0.5);
  EXPECT_EQ(a.beam[0], 0.1);
  EXPECT_EQ(a.range[0], 3.2);
  EXPECT_EQ(a.heading[0], 1.57);
  EXPECT_EQ(a.turn_rate[0], 0.01);
  EXPECT_EQ(a.propulsion[0], 24);
  EXPECT_EQ(a.extra[0], 9);
  EXPECT_EQ(a.cursor, 0);
  const handed h = next(a);
  EXPECT_EQ(h.range, 3.2);
  EXPECT_EQ(h.beam, 0.1);
  EXPECT_EQ(h.heading, 1.57);
  EXPECT_EQ(h.extra, 9);
  EXPECT_EQ(h.propulsion, 24);
  EXPECT_EQ(h.turn_rate, 0.01);
  EXPECT_EQ(h.dt, 0.75 - 0.5);
  EXPECT_EQ(a.cursor, 1);
}

TEST_F(AuvTest, SkipsCommentsAndStepsFromStampToStamp) {
  auv a = load(
      "% time depth beam range heading turn_rate propulsion extra\n"
      "0 1 0 1 0 0 0 0\n"
      "% a comment between samples\n"
      "0.1 1 0 2 0 0 0 0\n"
      "0.3 1 0 3 0 0 0 0\n"
      "0.6 1 0 4 0 0 0 0\n"
      "1 1 0 5 0 0 0 0\n"
      "% trailing comment\n");
  ASSERT_EQ(a.count, 5);
  EXPECT_EQ(a.line, (std::vector<int>{2, 4, 5, 6, 7}));
  const double steps[] = {0.1 - 0, 0.3 - 0.1, 0.6 - 0.3, 1 - 0.6};
  for (int k = 0; k < 4; ++k) {
    const handed h = next(a);
    EXPECT_EQ(h.dt, steps[k]) << "sample " << k;
    EXPECT_EQ(h.range, k + 1) << "sample " << k;
  }
  // The last sample has no successor to give its time step.
  EXPECT_THROW(next(a), std::out_of_range);
  EXPECT_EQ(a.cursor, 4);
}

TEST_F(AuvTest, AShortLineRepeatsTheEarlierColumns) {
  auv a = load(
      "0 1 0.2 3 1.5 0.1 20 7\n"
      "0.5 1 -0.4\n"
      "\n"
      "1.5 2 0.3 4 1.6 0.2 21 8\n"
      "\n");
  // The blank lines make samples of their own, equal to the line before.
  ASSERT_EQ(a.count, 5);
  EXPECT_EQ(a.time, (std::vector<double>{0, 0.5, 0.5, 1.5, 1.5}));
  EXPECT_EQ(a.beam, (std::vector<double>{0.2, -0.4, -0.4, 0.3, 0.3}));
  EXPECT_EQ(a.range, (std::vector<double>{3, 3, 3, 4, 4}));
  EXPECT_EQ(a.heading, (std::vector<double>{1.5, 1.5, 1.5, 1.6, 1.6}));
  EXPECT_EQ(a.turn_rate, (std::vector<double>{0.1, 0.1, 0.1, 0.2, 0.2}));
  EXPECT_EQ(a.propulsion, (std::vector<double>{20, 20, 20, 21, 21}));
  EXPECT_EQ(a.extra, (std::vector<double>{7, 7, 7, 8, 8}));
  next(a);
  next(a);
  next(a);
  // The blank last line copies the sample before it, stamp included.
  EXPECT_EQ(next(a).dt, 0);
}

TEST_F(AuvTest, ALongLineMakesOneSamplePerPiece) {
  // 255 characters of one sample, then the rest of the line as a second one.
  std::string first = "0 1 0.2 3 1.5 0.1 20 7";
  first += std::string(255 - first.size(), ' ');
  auv a = load(first + "0.5 9\n1 1 0 2 0 0 0 0\n");
  ASSERT_EQ(a.count, 3);
  EXPECT_EQ(a.time, (std::vector<double>{0, 0.5, 1}));
  EXPECT_EQ(a.range, (std::vector<double>{3, 3, 2}));
}

TEST_F(AuvTest, ReadsNumbersInTheFormsTheCLibraryAccepts) {
  auv a = load("1e-1 +2 -.5 3. 0 0 0 0\n");
  ASSERT_EQ(a.count, 1);
  EXPECT_EQ(a.time[0], 0.1);
  EXPECT_EQ(a.beam[0], -0.5);
  EXPECT_EQ(a.range[0], 3);
}

TEST_F(AuvTest, BadInputIsAnInputErrorNamingTheFileAndLine) {
  struct error_case {
    const char* name;
    const char* text;
    int line;
  };
  const error_case cases[] = {
      {"a first line of seven numbers", "0 1 2 3 4 5 6\n", 1},
      {"a first line after comments", "% header\n% more\n0 1 2 x 4 5 6 7\n", 3},
      {"a blank first line", "\n0 1 2 3 4 5 6 7\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_input_error(c.text, c.line, "eight numbers");
  }
  // The rest of a comment longer than a piece is read as a line, and said to be one.
  expect_input_error("% " + std::string(300, 'c') + "\n0 1 2 3 4 5 6 7\n", 1,
                     "is a comment longer than 255 characters: its characters after the 255th "
                     "are read as a line of their own, here as the first sample");
  const fs::path missing = folder_ / "absent.txt";
  try {
    auv a(missing);
    ADD_FAILURE() << "a missing file loaded";
  } catch (const input_error& e) {
    EXPECT_EQ(e.file(), missing);
  }
}

TEST_F(AuvTest, AValueThatReadsAsNanIsRefusedAtItsLineWithItsColumn) {
  const std::string first = "0 1 0.2 3 1.5 0.1 20 7\n";
  struct nan_case {
    const char* name;
    std::string text;
    int line;
    const char* expected;
  };
  const nan_case cases[] = {
      {"a first time stamp", "nan 1 0.2 3 1.5 0.1 20 7\n", 1, "time (column 1) is nan"},
      {"a later time stamp", first + "% c\n-nan 1 0.2 3 1.5 0.1 20 7\n", 3,
       "time (column 1) is nan"},
      {"the depth, which is never used", first + "0.5 NaN 0.2 3 1.5 0.1 20 7\n", 2,
       "depth (column 2) is nan"},
      {"a short line", first + "0.5 1 nan\n", 2, "beam (column 3) is nan"},
      {"the last column", first + "0.5 1 0.2 3 1.5 0.1 20 nan(7)\n", 2, "extra (column 8) is nan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_input_error(c.text, c.line, c.expected);
  }
  // Text after the eight numbers is not read; infinities are numbers and stand.
  auv a = load(first + "inf 1 0.2 -inf 1.5 0.1 20 7 nan\n");
  ASSERT_EQ(a.count, 2);
  EXPECT_EQ(a.time[1], INFINITY);
  EXPECT_EQ(a.range[1], -INFINITY);
}

TEST_F(AuvTest, AByteOrderMarkBeforeTheFirstSampleIsLeftOut) {
  auv a = load(
      "\xEF\xBB\xBF"
      "0.5 7 0.1 3.2 1.57 0.01 24 9\n");
  ASSERT_EQ(a.count, 1);
  EXPECT_EQ(a.time[0], 0.5);
  EXPECT_EQ(a.extra[0], 9);
}

TEST_F(AuvTest, AnEmptyFileHoldsNoSample) {
  auv a = load("% only a comment\n");
  EXPECT_EQ(a.count, 0);
  EXPECT_THROW(next(a), std::out_of_range);
}

// What the lenient reading repairs, or what the model will not take, is noted with its
// line; the samples are loaded exactly as without the notes.
TEST_F(AuvTest, DoubtfulLinesAreNotedWithTheirLineAndLoadedAsBefore) {
  const std::string good = "0 1 0.5 3 0.2 0.01 4 0\n";
  struct doubtful_case {
    const char* line;  // the third line, after a comment and a good sample at time 0
    const char* says;  // empty: no warning
  };
  const doubtful_case cases[] = {
      {"0.1 1 0.5 3 0.2 0.01 4 0", ""},
      {"0.1 1 0.5 3 0.2 0.01 4 0 9 9", ""},
      {"0.1 1 0.5 two 0.2 0.01 4 0", "range (column 4) is \"two\", not a number; columns 4 to 8"},
      {"0.1 1 0.5", "holds 3 of the 8 numbers of a sample; columns 4 to 8 keep"},
      {"", "holds 0 of the 8 numbers of a sample; every column keeps"},
      {"0.1 1 0.5 3 0.2 0.01 -inf 0", "propulsion (column 7) is -inf"},
      {"0.1 1 0.5 3 1e999 0.01 4 0", "heading (column 5) is inf"},
      {"0 1 0.5 3 0.2 0.01 4 0", "the time stands still at 0"},
      {"-0.5 1 0.5 3 0.2 0.01 4 0", "the time goes backwards, from 0 to -0.5"},
  };
  for (const doubtful_case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string text = "% comment\n" + good + c.line + "\n" + "5 1 0.5 3 0.2 0.01 4 0\n";
    const auv a = load(text);
    EXPECT_EQ(a.count, 3);
    if (*c.says == '\0') {
      EXPECT_TRUE(a.warnings.empty()) << a.warnings.front().text();
      continue;
    }
    ASSERT_EQ(a.warnings.size(), 1u);
    EXPECT_EQ(a.warnings[0].line, 3);
    EXPECT_EQ(a.warnings[0].file, folder_ / "data.txt");
    EXPECT_NE(a.warnings[0].what.find(c.says), std::string::npos) << a.warnings[0].what;
  }
  // A line too long for one piece is noted once, on its own line; its second piece, blanks
  // alone, then makes a sample of the repeated values.
  const auv a = load(good + "1 1 0.5 3 0.2 0.01 4 0 " + std::string(400, ' ') + "\n");
  EXPECT_EQ(a.count, 3);
  ASSERT_EQ(a.warnings.size(), 2u);
  EXPECT_EQ(a.warnings[0].line, 2);
  EXPECT_NE(a.warnings[0].what.find("longer than 255"), std::string::npos);
  EXPECT_EQ(a.warnings[1].line, 2);
  EXPECT_NE(a.warnings[1].what.find("holds 0 of the 8"), std::string::npos);
}

}  // namespace
