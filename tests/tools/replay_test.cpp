// A replay of a freshly simulated mission must keep the true pose in every logged box.
#include <gtest/gtest.h>

#include <sstream>

#include "mission/mission.h"
#include "support/random_seed.h"
#include "support/statuses.h"
#include "support/temp_folder.h"
#include "tools/evaluation.h"
#include "tools/log_reader.h"
#include "tools/map_file.h"
#include "tools/mission_files.h"
#include "tools/scenario.h"
#include "tools/simulation.h"
#include "tools/truth_file.h"
#include "tools/waypoint_file.h"

namespace {
class Replay : public ::testing::TestWithParam<const char*> {};

TEST_P(Replay, EveryLoggedBoxHoldsTheTruePose) {
  const std::uint64_t seed = test_rng()();
  const scenario& s = find_scenario(GetParam());
  temp_folder folder;
  const simulated_mission simulated = simulate(s, seed);
  write_mission(folder.path(), s, seed, simulated);

  mission m;
  silent_status status;
  std::stringstream log;
  m.run.input_folder = folder.path();
  const run_summary summary = GO(m, log, status);
  EXPECT_FALSE(summary.lost);

  const evaluation e =
      evaluate(parse_log(log), read_truth(folder / "truth.txt"), s.settings.window_size);
  EXPECT_EQ(e.steps, static_cast<int>(simulated.samples.size()) - 10);
  EXPECT_EQ(e.contained, e.steps) << evaluation_table(GetParam(), e);
  EXPECT_FALSE(e.lost);
  // A tracked vehicle, not an estimate that merely stays inside a huge box. Where a path
  // crosses itself a few steps may be briefly ambiguous, so the typical width is what
  // tells.
  EXPECT_LT(e.x.median, 0.5) << evaluation_table(GetParam(), e);
  EXPECT_LT(e.y.median, 0.5) << evaluation_table(GetParam(), e);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, Replay, ::testing::Values("pool", "pillars", "lshape"));

// The room drawn in a GIS and in a CAD program, simulated on its path and replayed.
class ReplayOnDrawnMap : public ::testing::TestWithParam<const char*> {};

TEST_P(ReplayOnDrawnMap, EveryLoggedBoxHoldsTheTruePose) {
  // The seed of examples/room: from some starts the room's ten first readings leave its
  // two halves apart, and the run is lost before it moves.
  const std::uint64_t seed = 4;
  const std::filesystem::path examples = std::filesystem::path(TAVORIN_SOURCE_DIR) / "examples";
  scenario s;
  s.name = "room";
  s.map = read_mission_sources(examples / "room" / "observer.txt", examples / "import" / GetParam(),
                               {}, {})
              .file.map;
  s.settings = read_observer_file(examples / "room" / "observer.txt").settings;
  s.path = read_waypoints(examples / "room" / "path.txt");
  s.mean_dt = 0.2;
  // As examples/room was simulated: a still start longer than the window, a few wrong
  // ranges.
  s.still_samples = 15;
  s.outlier_chance = 0.05;
  temp_folder folder;
  const simulated_mission simulated = simulate(s, seed, 500);
  write_mission(folder.path(), s, seed, simulated);

  mission m;
  silent_status status;
  std::stringstream log;
  m.run.input_folder = folder.path();
  EXPECT_FALSE(GO(m, log, status).lost);
  const evaluation e =
      evaluate(parse_log(log), read_truth(folder / "truth.txt"), s.settings.window_size);
  EXPECT_EQ(e.contained, e.steps) << evaluation_table(GetParam(), e);
  EXPECT_LT(e.x.median, 0.5) << evaluation_table(GetParam(), e);
}

INSTANTIATE_TEST_SUITE_P(Files, ReplayOnDrawnMap, ::testing::Values("room.geojson", "room.dxf"),
                         [](const auto& info) { return std::string(info.param).substr(5); });
}  // namespace

// A heading range of many turns is taken as any other: the mission replays, its estimate
// is lost soon (two headings a turn apart fit every reading alike), and every logged box
// holds the true pose.
TEST(WideHeadingRange, ReplaysAndHoldsTheTruthOnEveryLoggedStep) {
  for (const double half_width : {9.0, 1e9}) {
    SCOPED_TRACE(half_width);
    const std::uint64_t seed = test_rng()();
    scenario s = find_scenario("pool");
    s.settings.heading_min = -half_width;
    s.settings.heading_max = half_width;
    temp_folder folder;
    const simulated_mission simulated = simulate(s, seed);
    write_mission(folder.path(), s, seed, simulated);

    mission m;
    silent_status status;
    std::stringstream log;
    m.run.input_folder = folder.path();
    GO(m, log, status);
    const evaluation e =
        evaluate(parse_log(log), read_truth(folder / "truth.txt"), s.settings.window_size);
    EXPECT_GT(e.steps, 0);
    EXPECT_EQ(e.contained, e.steps) << evaluation_table("pool", e);
  }
}
