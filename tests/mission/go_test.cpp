// The mission driver on small missions written for each test: the log text byte for
// byte, where the static and dynamic phases start and end, the status texts, and the
// refusal of a mission too short for its window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <locale>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "mission/mission.h"
#include "observer/data_file.h"
#include "support/files.h"
#include "support/observers.h"
#include "support/statuses.h"
#include "support/temp_folder.h"

namespace {
namespace fs = std::filesystem;

// The vehicle sits still at this pose in the pool [0, 9] x [0, 5]; its ranges are read to
// the walls, so the paving has something consistent to find.
constexpr double true_x = 2.123456789, true_y = 2.5, true_heading = 0.5;

double range_to_walls(double x, double y, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  double r = INFINITY;
  if (c > 0) r = std::min(r, (9 - x) / c);
  if (c < 0) r = std::min(r, -x / c);
  if (s > 0) r = std::min(r, (5 - y) / s);
  if (s < 0) r = std::min(r, -y / s);
  return r;
}

// A three-sample window round the still vehicle, with small bisection budgets.
observer_settings still_settings() {
  observer_settings s;
  s.window_size = 3;
  s.static_bisections = 6;
  s.dynamic_bisections = 2;
  s.x_min = 1, s.x_max = 5.5, s.y_min = 0.5, s.y_max = 4.5;
  s.heading_min = 0, s.heading_max = 1;
  s.range_error = 0.1;
  s.heading_error = 0.05;
  s.x_noise = 0.03, s.y_noise = 0.03, s.heading_noise = 0.02;
  s.area_x = 4.5, s.area_y = 2.5, s.area_radius = 5.2;
  return s;
}

// One sample per time stamp, beams sweeping round the vehicle.
std::string data_text(const std::vector<double>& times) {
  std::string text = "% time depth beam range heading turn_rate propulsion extra\n";
  for (std::size_t k = 0; k < times.size(); ++k) {
    const double beam = std::remainder(0.9 * static_cast<double>(k), 2 * M_PI);
    char line[256];
    std::snprintf(line, sizeof line, "%.17g 1 %.17g %.17g %.17g 0 0 0\n", times[k], beam,
                  range_to_walls(true_x, true_y, true_heading + beam), true_heading);
    text += line;
  }
  return text;
}

std::vector<double> every_tenth(int count) {
  std::vector<double> times;
  for (int k = 0; k < count; ++k) times.push_back(0.1 * k);
  return times;
}

// A mission folder of the still vehicle in the pool.
void write_mission(const fs::path& folder, const observer_settings& settings,
                   const std::vector<double>& times) {
  write_observer_file(folder, settings, room_map(9, 5), "a still vehicle in a pool");
  write_file(folder / "data.txt", data_text(times));
}

// The log's text of one interval, written independently of the stream output: a lone
// number with the precision then in force (6 until the first bracketed interval), or a
// bracketed pair with 14 significant digits, which stays in force afterwards.
std::string interval_text(const interval& x, int& precision) {
  if (x.isempty) return "EmptyInterval";
  char text[80];
  if (x.inf == x.sup) {
    std::snprintf(text, sizeof text, "%.*g", precision, x.inf);
    return text;
  }
  precision = 14;
  std::snprintf(text, sizeof text, "[%.14g, %.14g] ", x.inf, x.sup);
  return text;
}

double widest_side(const box& b) {
  double w = 0;
  for (int k = 1; k <= 3; ++k)
    if (!b[k].isempty) w = std::max(w, b[k].sup - b[k].inf);
  return w;
}

// The log that the reported steps call for.
std::string expected_log(const std::vector<step_record>& steps, int window_size) {
  std::string log =
      "D\xE9"
      "but\nLocalisation statique\n";
  int precision = 6;
  auto state_text = [&](const box& s) {
    std::string t = "xhat=" + interval_text(s[1], precision);
    t += ",  yhat=" + interval_text(s[2], precision);
    t += ",  thetahat=" + interval_text(s[3], precision);
    return t + "\n";
  };
  std::size_t k = 0;
  for (; k < steps.size() && steps[k].sample < window_size; ++k) log += state_text(steps[k].state);
  log += "Localisation dynamique\n";
  for (; k < steps.size(); ++k) {
    log += "i=" + std::to_string(steps[k].sample) + state_text(steps[k].state);
    if (widest_side(steps[k].state) > 5) return log + "No solution";
  }
  return log;
}

class MissionLog : public ::testing::Test {
 protected:
  run_summary run(recording_status& status) {
    std::ostringstream out;
    m.run.input_folder = folder.path();
    const run_summary summary = GO(m, out, status);
    log = out.str();
    return summary;
  }

  temp_folder folder;
  mission m;
  std::string log;
};

TEST_F(MissionLog, MatchesTheReportedStatesByteForByte) {
  write_mission(folder.path(), still_settings(), every_tenth(20));
  recording_status status;
  const run_summary summary = run(status);

  ASSERT_EQ(status.steps.size(), 10u);
  EXPECT_EQ(log, expected_log(status.steps, 3));
  EXPECT_FALSE(summary.lost);
  EXPECT_EQ(log.back(), '\n');
  // The still vehicle is found: the last estimate holds the true position.
  const box& last = status.steps.back().state;
  EXPECT_TRUE(last[1].inf <= true_x && true_x <= last[1].sup);
  EXPECT_TRUE(last[2].inf <= true_y && true_y <= last[2].sup);
  EXPECT_LT(last.max_width(), 0.5);
  // Nothing is written beside the mission: the log goes to the stream only.
  EXPECT_EQ(names_in(folder.path()), (std::set<std::string>{"observer.txt", "data.txt"}));
}

// A decimal comma and two digits, as a stream of the caller's might hold.
struct comma_point : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST_F(MissionLog, IsTheSameWhateverLocaleAndPrecisionTheStreamHeld) {
  write_mission(folder.path(), still_settings(), every_tenth(20));
  recording_status status;
  run(status);

  std::ostringstream out;
  out.imbue(std::locale(std::locale::classic(), new comma_point));
  out.precision(2);
  mission again;
  silent_status quiet;
  again.run.input_folder = folder.path();
  GO(again, out, quiet);
  EXPECT_EQ(out.str(), log);
}

TEST_F(MissionLog, PrintsASingleValueWithThePrecisionThenInForce) {
  // x is a single value from the initial box on; with no x drift and no speed it stays one.
  observer_settings s = still_settings();
  s.x_min = s.x_max = 2.123456789;
  s.x_noise = 0;
  write_mission(folder.path(), s, every_tenth(20));
  recording_status status;
  run(status);
  EXPECT_EQ(log, expected_log(status.steps, 3));

  // The first line prints x before any bracketed interval, so with 6 digits; every later
  // line inherits the 14 digits that the first line's brackets set.
  const std::vector<std::string> lines = lines_of(log);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[2].substr(0, 44), "xhat=2.12346,  yhat=[0.5, 4.5] ,  thetahat=[");
  EXPECT_EQ(lines[3].substr(0, 33), "xhat=2.123456789,  yhat=[0.5, 4.5");
  EXPECT_EQ(lines[6].substr(0, 21), "i=3xhat=2.123456789, ");
  EXPECT_EQ(lines[12].substr(0, 21), "i=9xhat=2.123456789, ");
}

TEST_F(MissionLog, EndsWithNoSolutionAndNoLineEndOnceTheEstimateIsTooWide) {
  observer_settings s = still_settings();
  s.heading_noise = 100;  // the heading widens by 20 over each step of 0.1
  write_mission(folder.path(), s, every_tenth(20));
  recording_status status;
  const run_summary summary = run(status);

  EXPECT_TRUE(summary.lost);
  ASSERT_EQ(status.steps.size(), 4u);  // three static steps, and the first dynamic step stops
  EXPECT_GT(widest_side(status.steps.back().state), 5);
  EXPECT_EQ(log, expected_log(status.steps, 3));
  const std::string tail = "] \nNo solution";
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
}

struct phase_case {
  const char* name;
  int window_size;
  int count;
  std::vector<int> dynamic_samples;
};

class MissionPhases : public ::testing::TestWithParam<phase_case> {
 protected:
  temp_folder folder;
  mission m;
};

TEST_P(MissionPhases, StaticForTheWindowThenDynamicUpToTenSamplesBeforeTheEnd) {
  const phase_case& c = GetParam();
  observer_settings s = still_settings();
  s.window_size = c.window_size;
  s.static_bisections = 3;
  write_mission(folder.path(), s, every_tenth(c.count));
  recording_status status;
  std::ostringstream out;
  m.run.input_folder = folder.path();
  const run_summary summary = GO(m, out, status);

  std::vector<int> dynamic_samples;
  for (const step_record& r : status.steps)
    if (r.sample >= c.window_size) dynamic_samples.push_back(r.sample);
  EXPECT_EQ(dynamic_samples, c.dynamic_samples);
  EXPECT_EQ(summary.static_steps, c.window_size);
  EXPECT_EQ(summary.dynamic_steps, static_cast<int>(c.dynamic_samples.size()));
  EXPECT_EQ(summary.samples, c.count);
  // The samples after the last one localised are never handed out.
  EXPECT_EQ(m.vehicle.cursor, c.window_size + static_cast<int>(c.dynamic_samples.size()));

  const std::string log = out.str();
  EXPECT_EQ(log, expected_log(status.steps, c.window_size));
  const std::vector<std::string> lines = lines_of(log);
  ASSERT_EQ(lines.size(), 3u + c.window_size + c.dynamic_samples.size());
  EXPECT_EQ(lines[2 + c.window_size], "Localisation dynamique");
  for (std::size_t k = 0; k < c.dynamic_samples.size(); ++k)
    EXPECT_EQ(lines[3 + c.window_size + k].rfind(
                  "i=" + std::to_string(c.dynamic_samples[k]) + "xhat=", 0),
              0u)
        << lines[3 + c.window_size + k];
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, MissionPhases,
    ::testing::Values(phase_case{"window_3_of_20", 3, 20, {3, 4, 5, 6, 7, 8, 9}},
                      phase_case{"window_11_of_22", 11, 22, {11}},
                      phase_case{"window_of_count_minus_10", 5, 15, {}},
                      phase_case{"window_of_count_minus_1", 14, 15, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MissionInput, AWindowTheSamplesCannotFillIsRefusedBeforeAnythingIsLogged) {
  struct window_case {
    const char* name;
    int window_size;
    const char* file;
    const char* expected;
  };
  const window_case cases[] = {
      {"15 over 15 samples", 15, "data.txt", "the static phase needs window_size + 1 = 16"},
      // window_size + 1 would not fit an int; the observer's file already refuses it.
      {"the largest int", 2147483647, "observer.txt", "window_size must be at most 10000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_folder folder;
    observer_settings s = still_settings();
    s.window_size = c.window_size;
    write_mission(folder.path(), s, every_tenth(15));
    mission m;
    recording_status status;
    std::ostringstream out;
    try {
      m.run.input_folder = folder.path();
      GO(m, out, status);
      ADD_FAILURE() << "the mission ran";
    } catch (const input_error& e) {
      EXPECT_EQ(e.file(), folder / c.file);
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(status.steps.empty());
  }
}

TEST(MissionInput, AStepThatLeavesANanInTheEstimateStopsTheRunBeforeItsLine) {
  // Every value is a number, but the stamp of sample 6 is infinite: the prediction of the
  // step of sample 5 takes an infinite time step, and 0 * inf is nan.
  temp_folder folder;
  write_mission(folder.path(), still_settings(), every_tenth(20));
  std::vector<std::string> lines = lines_of(read_file(folder / "data.txt"));
  lines[1 + 6].replace(0, lines[1 + 6].find(' '), "inf");
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  write_file(folder / "data.txt", text);

  mission m;
  recording_status status;
  std::ostringstream out;
  try {
    m.run.input_folder = folder.path();
    GO(m, out, status);
    FAIL() << "the run ended";
  } catch (const estimate_error& e) {
    EXPECT_EQ(e.file(), folder / "data.txt");
    EXPECT_EQ(e.line(), 7);  // sample 5, after the comment line
    const std::string message = e.what();
    EXPECT_NE(message.find("the step of sample 5 (counted from 0), with a time step of inf"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("not a number"), std::string::npos) << message;
  }
  // Samples 0 to 4 were logged and reported, and nothing of sample 5.
  ASSERT_EQ(status.steps.size(), 5u);
  const std::vector<std::string> logged = lines_of(out.str());
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back().rfind("i=4xhat=[", 0), 0u) << logged.back();
  EXPECT_EQ(out.str().find("nan"), std::string::npos);
}

// Static steps show the mission time with all its digits, dynamic steps cut it to
// hundredths and ask for an immediate repaint.
class MissionStatus : public ::testing::TestWithParam<char> {};

TEST_P(MissionStatus, ShowsTheMissionTimeWholeThenCutToHundredths) {
  const char point = GetParam();
  temp_folder folder;
  observer_settings s = still_settings();
  s.window_size = 2;
  std::vector<double> times = {0, 2.3456, 10, 12.3456};
  for (int k = 13; times.size() < 13; ++k) times.push_back(k);
  write_mission(folder.path(), s, times);
  mission m;
  recording_status status(point);
  std::ostringstream out;
  m.run.input_folder = folder.path();
  GO(m, out, status);

  auto with_point = [point](std::string text) {
    for (char& c : text)
      if (c == '.') c = point;
    return text;
  };
  const std::vector<std::pair<std::string, bool>> expected = {
      {"Inside GO", false},
      {with_point("t = 2.3456"), false},
      {"t = 10", false},
      {with_point("t = 12.34"), true},
  };
  EXPECT_EQ(status.shown, expected);
  ASSERT_EQ(status.steps.size(), 3u);
  EXPECT_NEAR(status.steps[2].time, 12.3456, 1e-12);  // the callback gets the uncut time
}

INSTANTIATE_TEST_SUITE_P(DecimalPoints, MissionStatus, ::testing::Values('.', ','),
                         [](const auto& info) {
                           return std::string(info.param == '.' ? "point" : "comma");
                         });
}  // namespace
