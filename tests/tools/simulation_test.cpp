// The simulated missions are read back with the replay's own readers, so the checks see
// the numbers exactly as the estimator will.
#include "tools/simulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "mission/auv.h"
#include "observer/map_contractors.h"
#include "observer/observer.h"
#include "support/files.h"
#include "support/random_seed.h"
#include "support/temp_folder.h"
#include "tools/mission_files.h"
#include "tools/scenario.h"
#include "tools/truth_file.h"

namespace {
namespace fs = std::filesystem;
// Simulates missions, writes them to a temporary folder, loads them again and holds the loaded
// numbers against a calculation made in the test. The parameterized tests share a fixture that
// does this once per test with a random seed, which stays with the mission so that it can be
// simulated again. The later tests call simulate or check_path directly on an altered copy of a
// scenario, and the last one checks the reader of the truth file itself.
constexpr double two_pi = 2 * std::numbers::pi;

// A mission as the replay would load it, with its truth.
struct loaded_mission {
  std::uint64_t seed;
  observer obs;
  auv vehicle;
  std::vector<true_pose> truth;
};

// One seed goes both to the simulation and to the writer, and is returned with the files read
// back. The files must be written before the return statement, whose braces read them in order.
loaded_mission simulate_and_load(const std::string& name, const fs::path& folder) {
  const std::uint64_t seed = test_rng()();
  const scenario& s = find_scenario(name);
  write_mission(folder, s, seed, simulate(s, seed));
  return {seed, observer(folder / "observer.txt"), auv(folder / "data.txt"),
          read_truth(folder / "truth.txt")};
}

class SimulatedMission : public ::testing::TestWithParam<const char*> {
 protected:
  temp_folder folder;
  // Declared after folder because its initializer writes there; members are built in the order
  // they are declared.
  loaded_mission m = simulate_and_load(GetParam(), folder.path());
};

TEST_P(SimulatedMission, TheSameSeedWritesTheSameFiles) {
  const scenario& s = find_scenario(GetParam());
  temp_folder again, other;
  write_mission(again.path(), s, m.seed, simulate(s, m.seed));
  write_mission(other.path(), s, m.seed + 1, simulate(s, m.seed + 1));
  for (const char* file : {"observer.txt", "data.txt", "truth.txt"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(read_file(folder.path() / file), read_file(again.path() / file));
  }
  // Only the two files that must vary with the seed are compared here; observer.txt is not
  // required to differ.
  EXPECT_NE(read_file(folder.path() / "data.txt"), read_file(other.path() / "data.txt"));
  EXPECT_NE(read_file(folder.path() / "truth.txt"), read_file(other.path() / "truth.txt"));
}

TEST_P(SimulatedMission, ObserverFileHoldsTheScenariosSettingsAndMap) {
  const scenario& s = find_scenario(GetParam());
  const std::string text = read_file(folder.path() / "observer.txt");
  // The comparison is exact, so the text of observer.txt has to carry enough digits to give back
  // the same settings and map.
  EXPECT_TRUE(m.obs.settings == s.settings) << text;
  EXPECT_TRUE(m.obs.map == s.map) << text;
  // Two empty maps would also compare equal, so this makes the check above mean something.
  EXPECT_GT(s.map.segment_count(), 0);
}

TEST_P(SimulatedMission, TruthHasOnePoseAtEachSampleTime) {
  // An assertion that stops the test, since the loop below indexes the truth by the sample count
  // of the vehicle.
  ASSERT_EQ(static_cast<int>(m.truth.size()), m.vehicle.count);
  for (int k = 0; k < m.vehicle.count; ++k) EXPECT_EQ(m.truth[k].time, m.vehicle.time[k]) << k;
  // The log runs up to the time of sample count - 10, which should fill the time panes.
  EXPECT_LE(m.vehicle.time[m.vehicle.count - 10], 60.0);
  // The first sample past time 60 is the one at count - 9. With 310 samples, sample 300 is at or
  // before 60 and sample 301 after it.
  EXPECT_GT(m.vehicle.time[m.vehicle.count - 9], 60.0);
  EXPECT_LT(m.vehicle.count, 500);
}

TEST_P(SimulatedMission, RangesAreTheMapDistanceWithinTheRangeError) {
  const observer_settings& o = m.obs.settings;
  int wrong = 0;
  std::vector<int> wrong_at;
  for (int k = 0; k < m.vehicle.count; ++k) {
    const true_pose& p = m.truth[k];
    // The beam angle is relative to the vehicle, so the true heading is added to get the direction
    // in the map.
    const double expected = expected_range(p.x, p.y, p.heading + m.vehicle.beam[k], m.obs.map);
    ASSERT_TRUE(std::isfinite(expected)) << "sample " << k;
    // Written as a negated less-than so that a reading that is not a number counts as wrong, as
    // does an error of exactly range_error.
    const bool is_wrong = !(std::fabs(m.vehicle.range[k] - expected) < o.range_error);
    wrong += is_wrong;
    wrong_at.push_back(is_wrong);
  }
  // Every window must keep enough right ranges for the relaxed intersection.
  for (int start = 0; start + o.window_size <= m.vehicle.count; ++start) {
    int in_window = 0;
    for (int k = start; k < start + o.window_size; ++k) in_window += wrong_at[k];
    // The wrong ranges in a window must stay below outlier_count: at most 2 when it is 3. With
    // outlier_count 0 the maximum gives 1, so no wrong range is allowed.
    ASSERT_LT(in_window, std::max(o.outlier_count, 1)) << "window from sample " << start;
  }
  if (find_scenario(GetParam()).outlier_chance > 0)
    EXPECT_GT(wrong, 0);
  else
    EXPECT_EQ(wrong, 0);
}

TEST_P(SimulatedMission, HeadingReadingsAreTheTrueHeadingPlusOffsetWithinTheError) {
  for (int k = 0; k < m.vehicle.count; ++k) {
    // The remainder brings the difference into -pi to pi, so whole turns do not count. A reading
    // of 6.25 against a sum of 0 is an error of about -0.033, not 6.25.
    const double error = std::remainder(
        m.vehicle.heading[k] - m.obs.settings.heading_offset - m.truth[k].heading, two_pi);
    EXPECT_LT(std::fabs(error), m.obs.settings.heading_error) << "sample " << k;
  }
}

// Recomputes the path from the logged times, propulsion and turn rates. Pose k + 1 follows from
// pose k and sample k, so the pose at index ws is still the starting one although sample ws may
// already push.
TEST_P(SimulatedMission, TrajectoryFollowsTheMotionModelWithTheDriversSpeed) {
  const int ws = m.obs.settings.window_size;
  const auv& d = m.vehicle;
  for (int k = 0; k <= ws; ++k) {
    EXPECT_EQ(m.truth[k].x, m.truth[0].x) << k;
    EXPECT_EQ(m.truth[k].y, m.truth[0].y) << k;
    EXPECT_EQ(m.truth[k].heading, m.truth[0].heading) << k;
  }
  double speed = 0;
  for (int k = ws; k + 1 < d.count; ++k) {
    const double dt = d.time[k + 1] - d.time[k];
    // An Euler step of a first-order lag towards propulsion / 12. From rest, with propulsion 6 and
    // dt 0.2, the target is 0.5 and the speed becomes 0.2 * 0.5 * 0.5 = 0.05.
    speed = speed + dt * 0.5 * ((0.5 / 6.0) * d.propulsion[k] - speed);
    const true_pose& p = m.truth[k];
    const true_pose& q = m.truth[k + 1];
    // Exact equality needs the simulation to do the same arithmetic in the same order, and the
    // files to keep every digit that matters. The step uses the speed already updated but the
    // heading from before the turn.
    ASSERT_EQ(q.x, p.x + dt * speed * std::cos(p.heading)) << "sample " << k;
    ASSERT_EQ(q.y, p.y + dt * speed * std::sin(p.heading)) << "sample " << k;
    ASSERT_EQ(q.heading, p.heading + dt * d.turn_rate[k]) << "sample " << k;
  }
  EXPECT_GT(speed, 0.2);  // the vehicle does move
}

TEST_P(SimulatedMission, VehicleStaysInsideItsBoxAndDiskAndClearOfTheMap) {
  const observer_settings& o = m.obs.settings;
  EXPECT_GE(m.truth[0].heading, o.heading_min);
  EXPECT_LE(m.truth[0].heading, o.heading_max);
  for (int k = 0; k < m.vehicle.count; ++k) {
    SCOPED_TRACE("sample " + std::to_string(k));
    const true_pose& p = m.truth[k];
    EXPECT_TRUE(p.x >= o.x_min && p.x <= o.x_max && p.y >= o.y_min && p.y <= o.y_max);
    EXPECT_LE(std::hypot(p.x - o.area_x, p.y - o.area_y), o.area_radius);
    // Rays all round see the room from inside and meet nothing close by.
    for (int i = 0; i < 72; ++i) {
      // The rays are 5 degrees apart and start at 2.5 degrees, so none runs along an axis.
      // Directions are in the map frame, hence no heading is added.
      const double r = expected_range(p.x, p.y, (i + 0.5) * two_pi / 72, m.obs.map);
      ASSERT_TRUE(std::isfinite(r) && r > 0.45) << "direction " << i << " range " << r;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, SimulatedMission,
                         ::testing::Values("pool", "pillars", "lshape"));

TEST(Simulation, SampleCountCanBeChosen) {
  const simulated_mission m = simulate(find_scenario("pool"), 5, 40);
  EXPECT_EQ(m.samples.size(), 40u);
  EXPECT_EQ(m.truth.size(), 40u);
  const int ws = find_scenario("pool").settings.window_size;
  // The count must exceed the window size: with the pool's window of 10, asking for 10 samples is
  // refused and 11 is the least accepted.
  EXPECT_THROW(simulate(find_scenario("pool"), 5, ws), std::invalid_argument);
  EXPECT_NO_THROW(simulate(find_scenario("pool"), 5, ws + 1));
}

TEST(Simulation, RefusesATrajectoryThatRunsIntoAWall) {
  scenario s = find_scenario("pool");
  // The first leg runs 0.3 from the pool's wall along y = 0, closer than the 0.5 that a path has
  // to keep.
  s.path = {{1.0, 0.3}, {8.0, 0.3}, {8.0, 2.0}};
  EXPECT_THROW(simulate(s, 1), std::runtime_error);
}

// Runs 2500 samples, over five times the 500 that a mission of default length stays below, so slow
// departures from the path have time to show. The seeds are fixed, which makes a failure
// repeatable.
TEST(Simulation, EveryScenarioKeepsToItsLoopFarBeyondItsDuration) {
  for (const scenario& s : known_scenarios())
    for (std::uint64_t seed : {1, 2}) {
      SCOPED_TRACE(s.name + " seed " + std::to_string(seed));
      EXPECT_NO_THROW(simulate(s, seed, 2500));
    }
}

TEST(Simulation, APathIsCheckedWholeBeforeAnySampleIsSimulated) {
  struct path_case {
    std::vector<waypoint> path;
    bool clockwise;    // the pool's walls listed the other way round
    const char* says;  // empty: the path is good
  };
  // In the third case the last leg falls 0.8 over a width of 3.8, so it passes y = 0.5 at x =
  // 5.425; the reported point (5.413, 0.497) lies just beyond. Waypoints are numbered from 1 in
  // the messages.
  const path_case cases[] = {
      {{{1.2, 1.0}, {7.8, 1.0}, {7.8, 4.0}}, false, ""},
      {{{9.5, 1.0}, {7.8, 1.0}, {7.8, 4.0}},
       false,
       "waypoint 1 (9.500, 1.000) is outside the initial box"},
      {{{1.2, 1.0}, {7.8, 1.0}, {4.0, 0.2}},
       false,
       "the leg from waypoint 2 to waypoint 3, at (5.413, 0.497), comes within 0.5 of the wall "
       "(0.000, 0.000) to (9.000, 0.000)"},
      {{{1.2, 1.0}, {7.8, 1.0}, {7.8, 4.0}}, true, "waypoint 1 (1.200, 1.000) sees no wall"},
  };
  for (const path_case& c : cases) {
    SCOPED_TRACE(c.says);
    scenario s = find_scenario("pool");
    s.path = c.path;
    if (c.clockwise) {
      // The old walls are cleared before the same rectangle is added in the opposite sense. A wall
      // is seen from one side only, so from inside this pool nothing is visible. The first corner
      // is repeated to close the outline.
      s.map = {};
      s.map.add_walls({{0, 0}, {0, 5}, {9, 5}, {9, 0}, {0, 0}});
    }
    if (*c.says == '\0') {
      EXPECT_NO_THROW(check_path(s));
      continue;
    }
    try {
      check_path(s);
      // Reached only when check_path returns normally. An exception of another type is not caught
      // below and fails the test too.
      ADD_FAILURE() << "not refused";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(Simulation, StillPeriodSamplePeriodAndNoiseFollowTheirSettings) {
  scenario s = find_scenario("pool");
  s.still_samples = 25;
  s.mean_dt = 0.25;
  s.dt_jitter = 0;
  s.range_noise = 0;
  s.heading_noise = 0;
  const simulated_mission m = simulate(s, 7, 60);
  for (std::size_t k = 0; k < m.samples.size(); ++k) {
    SCOPED_TRACE(k);
    const data_sample& d = m.samples[k];
    const true_pose& p = m.truth[k];
    if (k > 0) {
      EXPECT_NEAR(d.time - m.samples[k - 1].time, 0.25, 1e-9);
    }
    // Comparing the two truth values checks both directions: the position is the starting one up
    // to sample 25, and differs from it at each later sample. Sample 25 may push already, which
    // shows in pose 26.
    EXPECT_EQ(k <= 25, p.x == m.truth[0].x && p.y == m.truth[0].y);
    if (k < 25) {
      EXPECT_EQ(d.propulsion, 0);
    }
    // Without noise a reading is the true value, rounded to the decimals it is written with.
    EXPECT_NEAR(d.range, expected_range(p.x, p.y, p.heading + d.beam, s.map), 0.5e-4 + 1e-12);
    // The tolerances are half a unit of the last decimal, the fourth for ranges and the fifth for
    // headings, plus a little for floating-point error.
    EXPECT_NEAR(std::remainder(d.heading - s.settings.heading_offset - p.heading, two_pi), 0,
                0.5e-5 + 1e-12);
  }
}

// The truth of a drifting mission leaves the motion model by no more than its share of the
// drift bounds in a sample, reaches that share when the sign is held, and keeps that sign
// for the samples held; the same seed gives the same mission.
TEST(Simulation, DriftMovesTheTruthOffTheModelWithinItsShareOfTheBounds) {
  struct drifting {
    double share;
    int hold;
  };
  for (const drifting c : {drifting{1.0, 0}, drifting{0.9, 7}}) {
    SCOPED_TRACE("share " + std::to_string(c.share) + ", hold " + std::to_string(c.hold));
    scenario s = find_scenario("pool");
    s.drift_share = c.share;
    s.drift_hold = c.hold;
    const std::uint64_t seed = test_rng()();
    const simulated_mission m = simulate(s, seed, 200);
    // The same seed without drift, for comparison with the drifting truth.
    const simulated_mission plain = simulate(find_scenario("pool"), seed, 200);
    ASSERT_EQ(m.samples.size(), plain.samples.size());
    const observer_settings& o = s.settings;
    const double bounds[] = {o.x_noise, o.y_noise, o.heading_noise};
    double sign[3] = {0, 0, 0};
    bool apart = false;  // from the truth of the same mission without drift
    double speed = 0;
    for (std::size_t k = 0; k + 1 < m.samples.size(); ++k) {
      SCOPED_TRACE("sample " + std::to_string(k));
      const data_sample& d = m.samples[k];
      const double dt = m.samples[k + 1].time - d.time;
      // The speed stays 0 through the still phase, which lasts for the longer of still_samples and
      // the window. The model then predicts no movement, and what is left of a step is drift
      // alone.
      if (static_cast<int>(k) >= std::max(s.still_samples, o.window_size))
        speed = next_speed(speed, dt, d.propulsion);
      const true_pose& p = m.truth[k];
      const true_pose& q = m.truth[k + 1];
      const double model[] = {p.x + dt * speed * std::cos(p.heading),
                              p.y + dt * speed * std::sin(p.heading), p.heading + dt * d.turn_rate};
      const double moved[] = {q.x, q.y, q.heading};
      for (int i = 0; i < 3; ++i) {
        // The bounds are rates, so they scale with the time step: a share of 0.9, a bound of 0.1
        // and a dt of 0.2 allow 0.018.
        const double limit = c.share * bounds[i] * dt;
        const double off = moved[i] - model[i];
        ASSERT_LE(std::fabs(off), limit * (1 + 1e-9) + 1e-15) << "coordinate " << i;
        // Without a hold only the upper limit is checked; the size and sign of the drift are left
        // free.
        if (c.hold == 0) continue;
        EXPECT_NEAR(std::fabs(off), limit, 1e-12) << "coordinate " << i;
        const double now = off > 0 ? 1 : -1;
        // With a hold of 7 the sign may change at samples 0, 7, 14 and so on, and must match the
        // previous one in between. Sample 0 is skipped, so the initial zeros are never compared.
        if (k % c.hold != 0) EXPECT_EQ(now, sign[i]) << "coordinate " << i;
        sign[i] = now;
      }
      apart = apart || std::fabs(q.x - plain.truth[k + 1].x) > 1e-3;
    }
    EXPECT_TRUE(apart) << "the drift never took the truth 0.001 away from the undrifted one";
    const simulated_mission again = simulate(s, seed, 200);
    for (std::size_t k = 0; k < m.samples.size(); ++k) {
      ASSERT_EQ(again.truth[k].x, m.truth[k].x);
      ASSERT_EQ(again.samples[k].range, m.samples[k].range);
    }
  }
}

TEST(Simulation, UnknownScenarioIsRefused) {
  EXPECT_THROW(find_scenario("ocean"), std::invalid_argument);
  // Comparing addresses shows that the lookup returns the listed scenario itself, not a copy. It
  // also fails if two scenarios share a name, as the second would not be found.
  for (const scenario& s : known_scenarios()) EXPECT_EQ(&find_scenario(s.name), &s);
}
}  // namespace

namespace {
TEST(TruthFile, SkipsCommentsAndBlanksAndNamesTheLineThatHoldsTooFewNumbers) {
  temp_folder folder;
  const fs::path file = folder / "truth.txt";
  // The short line is the sixth: the skipped header, blank lines and comment still count in the
  // number reported. The good line mixes tabs and spaces and ends in a word that is ignored.
  write_file(file, "% time x y heading\n\n \t\r\n0.5\t1 -2 7.25 after\n%1 2\n1 2 3\n");
  try {
    read_truth(file);
    ADD_FAILURE() << "not refused";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), file.string() + ":6: expected time x y heading");
  }
  write_file(file, "% time x y heading\n\n \t\r\n0.5\t1 -2 7.25 after\n%1 2\n");
  const std::vector<true_pose> truth = read_truth(file);
  ASSERT_EQ(truth.size(), 1u);
  EXPECT_EQ(truth[0].time, 0.5);
  EXPECT_EQ(truth[0].x, 1);
  EXPECT_EQ(truth[0].y, -2);
  EXPECT_EQ(truth[0].heading, 7.25);
}
}  // namespace
