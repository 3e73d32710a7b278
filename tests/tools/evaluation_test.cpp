/*
 * Checks how logged boxes are held against true poses: which pose belongs to a line, what counts
 * as contained, which widths are measured and how the step table prints it all. The tests box
 * poses of their own making in six log lines, shift or spoil a few, and pass log, truth and window
 * size to the evaluation. The usual pairing, with a window of 3, gives the lines of samples 0 and
 * 1 their own pose and later lines the next one. The last test reads stored missions instead.
 */
#include "tools/evaluation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>

#include "files/build_version.h"
#include "observer/observer.h"

namespace {
constexpr double two_pi = 2 * std::numbers::pi;
constexpr int window = 3;

// Poses far apart, so that a box around one sample holds no other.
std::vector<true_pose> spread_truth(int n) {
  // Time, x, y and heading: sample 3 stands at (30, -30) with heading 3. Headings count up to
  // whole turns, so 6 lies only 0.28 from 0, still outside a half width of 0.25.
  std::vector<true_pose> truth;
  for (int k = 0; k < n; ++k) truth.push_back({0.1 * k, 10.0 * k, -10.0 * k, 1.0 * k});
  return truth;
}

// The last member is the empty flag. A logged_interval made with {} is empty instead, which is how
// the tests below spoil a coordinate.
logged_interval around(double v, double half_width = 0.25) {
  return {v - half_width, v + half_width, false};
}

logged_step step_around(int sample, const true_pose& p) {
  logged_step s;
  s.sample = sample;
  // The phase changes one line later than the pairing: sample 2 fills the window and is still
  // static, yet its box is held against the pose of sample 3.
  s.dynamic = sample >= window;
  s.x = around(p.x);
  s.y = around(p.y);
  s.heading = around(p.heading);
  return s;
}

// A log of samples 0 to 5 whose line k boxes the truth at sample of(k).
template <class F>
mission_log log_boxing(const std::vector<true_pose>& truth, F of) {
  // The truth must reach the largest index that of gives; with k + 1 that is 6, so it needs at
  // least seven poses. The index is not checked.
  mission_log log;
  for (int k = 0; k < 6; ++k) log.steps.push_back(step_around(k, truth[of(k)]));
  return log;
}

TEST(Evaluation, FillingLinesHoldTheirOwnSampleAndLaterLinesTheNext) {
  const auto truth = spread_truth(8);
  const evaluation right =
      evaluate(log_boxing(truth, [](int k) { return k < window - 1 ? k : k + 1; }), truth, window);
  EXPECT_EQ(right.steps, 6);
  EXPECT_EQ(right.static_steps, 3);
  EXPECT_EQ(right.dynamic_steps, 3);
  EXPECT_EQ(right.contained, 6);
  EXPECT_EQ(right.first_miss, -1);

  // Boxes of the current sample once the window is full: the line of the sample that
  // fills the window is the first to miss.
  const evaluation current = evaluate(log_boxing(truth, [](int k) { return k; }), truth, window);
  EXPECT_EQ(current.contained, window - 1);
  EXPECT_EQ(current.first_miss, window - 1);

  // Predictions from the very first line on: the first line misses.
  const evaluation ahead = evaluate(log_boxing(truth, [](int k) { return k + 1; }), truth, window);
  EXPECT_EQ(ahead.contained, 6 - (window - 1));
  EXPECT_EQ(ahead.first_miss, 0);
}

TEST(Evaluation, EachCoordinateIsCountedOnItsOwn) {
  const auto truth = spread_truth(8);
  mission_log log = log_boxing(truth, [](int k) { return k < window - 1 ? k : k + 1; });
  log.steps[3].y = around(1000);
  log.steps[4].heading = {};  // empty
  const evaluation e = evaluate(log, truth, window);
  EXPECT_EQ(e.contained, 4);
  EXPECT_EQ(e.x_contained, 6);
  EXPECT_EQ(e.y_contained, 5);
  EXPECT_EQ(e.heading_contained, 5);
  EXPECT_EQ(e.first_miss, 3);
  EXPECT_EQ(e.empty_steps, 1);
}

TEST(Evaluation, AStepBeyondTheTruthIsAnError) {
  const auto truth = spread_truth(6);  // the line of sample 5 needs sample 6
  // What throws is the absence of pose 6. A box that misses its pose is merely counted, as in the
  // tests above.
  EXPECT_THROW(evaluate(log_boxing(spread_truth(8), [](int k) { return k; }), truth, window),
               std::runtime_error);
}

TEST(Evaluation, HeadingsCountUpToWholeTurns) {
  struct heading_case {
    logged_interval h;
    double heading;
    bool inside;
  };
  // A heading is inside if adding some number of whole turns puts it between the bounds, bounds
  // included. For [6.2, 6.4], 0 becomes 6.283 and is inside, while 0.2 becomes 6.483 and is not.
  // [0, 7] is wider than a turn and so holds any heading; an empty interval holds none.
  const heading_case cases[] = {
      {{-0.1, 0.1, false}, 0, true},
      {{-0.1, 0.1, false}, two_pi, true},
      {{-0.1, 0.1, false}, -3 * two_pi + 0.05, true},
      {{-0.1, 0.1, false}, two_pi + 0.2, false},
      {{6.2, 6.4, false}, 0, true},
      {{6.2, 6.4, false}, 0.2, false},
      {{-12.0, -11.9, false}, 0, false},
      {{-12.0, -11.9, false}, -11.95 + 5 * two_pi, true},
      {{0, 7, false}, 3.5 - two_pi, true},
      {{0.5, 0.5, false}, 0.5, true},
      {{}, 0, false},
  };
  for (const heading_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.h.lo << ", " << c.h.hi << "] " << c.heading);
    EXPECT_EQ(heading_inside(c.h, c.heading), c.inside);
  }
}

TEST(Evaluation, WidthsLeaveOutFillingLinesAndEmptyBoxes) {
  const auto truth = spread_truth(8);
  mission_log log = log_boxing(truth, [](int k) { return k < window - 1 ? k : k + 1; });
  log.steps[0].x = around(0, 4.5);  // the initial box while the window fills
  log.steps[1].x = around(10, 4.5);
  log.steps[2].x = around(30, 0.1);
  log.steps[3].x = around(40, 0.2);
  log.steps[4].x = around(50, 0.4);
  log.steps[4].y = {};
  log.steps[5].x = around(60, 0.3);
  log.lost = true;
  const evaluation e = evaluate(log, truth, window);
  EXPECT_EQ(e.measured_steps, 3);
  EXPECT_NEAR(e.x.median, 0.4, 1e-9);
  EXPECT_NEAR(e.x.max, 0.6, 1e-9);
  EXPECT_NEAR(e.y.median, 0.5, 1e-9);
  EXPECT_TRUE(e.lost);

  log.steps[4].y = around(truth[5].y);  // four widths 0.2, 0.4, 0.8, 0.6
  // With an even count the median is the mean of the middle two, (0.4 + 0.6) / 2.
  EXPECT_NEAR(evaluate(log, truth, window).x.median, 0.5, 1e-9);
}

TEST(Evaluation, StepTableHasOneRowPerStepBesideTheTruthItShouldHold) {
  const auto truth = spread_truth(8);
  mission_log log = log_boxing(truth, [](int k) { return k < window - 1 ? k : k + 1; });
  log.steps[3].y = around(1000);
  log.steps[4].heading = {};
  log.lost = true;
  // The empty heading leaves its bounds and width blank, and the log's lost flag appears on the
  // last row alone. Rows are compared as text, so the time 0.1 * 3 must show all its digits and
  // -10 * 0 its sign.
  std::istringstream table(step_table(log, truth, window));
  std::string line;
  std::getline(table, line);
  EXPECT_EQ(line, std::string(step_table_header) + ",tavorin_version");
  const char* const expected[] = {
      "0,static,0,0,0,-0.25,0.25,-0.25,0.25,-0.25,0.25,0,0,-0,0,1,1,1,1,0.5,0.5,0.5",
      "1,static,1,1,0.1,9.75,10.25,-10.25,-9.75,0.75,1.25,0,10,-10,1,1,1,1,1,0.5,0.5,0.5",
      "2,static,2,3,0.30000000000000004,29.75,30.25,-30.25,-29.75,2.75,3.25,0,30,-30,3,1,1,1,1,"
      "0.5,0.5,0.5",
      "3,dynamic,3,4,0.4,39.75,40.25,999.75,1000.25,3.75,4.25,0,40,-40,4,1,0,1,0,0.5,0.5,0.5",
      "4,dynamic,4,5,0.5,49.75,50.25,-50.25,-49.75,,,0,50,-50,5,1,1,0,0,0.5,0.5,",
      "5,dynamic,5,6,0.6000000000000001,59.75,60.25,-60.25,-59.75,5.75,6.25,1,60,-60,6,1,1,1,1,"
      "0.5,0.5,0.5",
  };
  for (const char* row : expected) {
    std::getline(table, line);
    EXPECT_EQ(line, row + ("," + version_word()));
  }
  EXPECT_FALSE(std::getline(table, line));
}

// From a table that says what each step did, the step table says it too, after its own
// columns.
TEST(Evaluation, StepTablePassesOnWhatEachStepDid) {
  const auto truth = spread_truth(8);
  mission_log log = log_boxing(truth, [](int k) { return k < window - 1 ? k : k + 1; });
  log.diagnosed = log.timed = true;
  // The values stand in the order the row prints them, flags as 0 or 1 and the outliers joined by
  // a semicolon.
  log.steps[3].did = {true, 3, 2, 9, 4, {1, 3}, false, 0.125};
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> l;
    std::istringstream in(step_table(log, truth, window));
    for (std::string line; std::getline(in, line);) l.push_back(line);
    return l;
  }();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], std::string(step_table_header) + "," + step_diagnostics_header +
                          ",wall_time_s,tavorin_version");
  const std::string version = "," + version_word();
  // Index 0 is the header, so index 4 is sample 3. The 25 characters before the version run from
  // the heading width to the wall time.
  EXPECT_EQ(lines[4].substr(lines[4].size() - 25 - version.size()),
            "0.5,1,3,2,9,4,1;3,0,0.125" + version);
  EXPECT_EQ(lines[1].substr(lines[1].size() - 18 - version.size()), "0.5,0,0,0,0,0,,0,0" + version);
}

// Logs written by an independent implementation hold the truth in every box, paired
// the same way.
TEST(Evaluation, ReferenceMissionsAreFullyContained) {
  for (const char* name : {"tiny-1", "pool-1"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path folder =
        std::filesystem::path(TAVORIN_TEST_DATA) / "reference" / name;
    const observer obs(folder / "observer.txt");
    const evaluation e = evaluate(read_log(folder / "info.txt"), read_truth(folder / "truth.txt"),
                                  obs.settings.window_size);
    // Without this, a log with no steps would pass the next check with no box compared.
    EXPECT_GT(e.steps, obs.settings.window_size);
    EXPECT_EQ(e.contained, e.steps);
    EXPECT_FALSE(e.lost);
  }
}
}  // namespace
