// Replays of missions whose truth drifts off the motion model within the observer's drift
// bounds: the window that carries the drift keeps the true pose in every box, filtered and
// smoothed, in both roundings, where the window of the motion model alone loses it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "mission/estimate_table.h"
#include "mission/mission.h"
#include "support/random_seed.h"
#include "support/temp_folder.h"
#include "tools/evaluation.h"
#include "tools/log_reader.h"
#include "tools/mission_files.h"
#include "tools/scenario.h"
#include "tools/simulation.h"
#include "tools/truth_file.h"

namespace {
namespace fs = std::filesystem;

// A scenario whose truth drifts by share of the bounds, the sign held for hold samples; the
// vehicle may come closer to the map than without drift, which the autopilot corrects late.
scenario drifting(const char* name, double share, int hold) {
  scenario s = find_scenario(name);
  s.drift_share = share;
  s.drift_hold = hold;
  s.clearance = 0.3;
  return s;
}

struct replayed {
  evaluation filtered, smoothed;
  std::vector<estimate_row> rows, smoothed_rows;
};

evaluation evaluated(const std::vector<estimate_row>& rows, const fs::path& folder,
                     int window_size) {
  std::stringstream table;
  write_estimate_table(table, rows);
  return evaluate(parse_estimate_table(table), read_truth(folder / "truth.txt"), window_size);
}

replayed replay(const fs::path& folder, bool sound, bool guaranteed) {
  mission m;
  m.run.input_folder = folder;
  m.run.sound_window = sound;
  m.run.guaranteed = guaranteed;
  silent_status silent;
  estimate_recorder recorder(silent, m.obs);
  std::ostringstream log;
  recorder.finish(GO(m, log, recorder).lost);
  replayed r;
  r.rows = recorder.rows();
  r.smoothed_rows = smoothed_rows(r.rows, recorder.steps(), m.obs.settings, m.obs.map, guaranteed);
  r.filtered = evaluated(r.rows, folder, m.obs.settings.window_size);
  r.smoothed = evaluated(r.smoothed_rows, folder, m.obs.settings.window_size);
  return r;
}

class DriftingReplay : public ::testing::TestWithParam<const char*> {};

TEST_P(DriftingReplay, TheSoundWindowAndItsSmoothingHoldTheTruthInBothRoundings) {
  const std::uint64_t seed = test_rng()();
  struct drift_case {
    double share;
    int hold;
  };
  for (const drift_case c : {drift_case{1.0, 0}, drift_case{1.0, 20}}) {
    const scenario s = drifting(GetParam(), c.share, c.hold);
    temp_folder folder;
    write_mission(folder.path(), s, seed, simulate(s, seed));
    for (const bool guaranteed : {false, true}) {
      SCOPED_TRACE(std::string(guaranteed ? "guaranteed" : "rounded to nearest") + ", hold " +
                   std::to_string(c.hold));
      const replayed r = replay(folder.path(), true, guaranteed);
      EXPECT_FALSE(r.filtered.lost);
      EXPECT_EQ(r.filtered.contained, r.filtered.steps) << evaluation_table("filtered", r.filtered);
      EXPECT_EQ(r.smoothed.contained, r.smoothed.steps) << evaluation_table("smoothed", r.smoothed);
      // Every smoothed box lies within the filtered one, and most are narrower.
      ASSERT_EQ(r.rows.size(), r.smoothed_rows.size());
      for (std::size_t i = 0; i < r.rows.size(); ++i)
        for (int k = 1; k <= 3; ++k) {
          const interval& f = r.rows[i].state[k];
          const interval& g = r.smoothed_rows[i].state[k];
          ASSERT_TRUE(f.inf <= g.inf && g.sup <= f.sup) << "row " << i << ", coordinate " << k;
        }
      EXPECT_LT(r.smoothed.x.median, 0.9 * r.filtered.x.median);
      EXPECT_LT(r.smoothed.y.median, 0.9 * r.filtered.y.median);
      EXPECT_LT(r.smoothed.heading.median, 0.9 * r.filtered.heading.median);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, DriftingReplay, ::testing::Values("pool", "pillars", "lshape"));

// A vehicle drifting at 0.9 of the bounds, the sign held for 20 samples: the window of the
// motion model alone misses the truth on some rows; the window that carries the drift on
// none. The same mission without drift is the mission of the motion model, which both keep.
TEST(DriftingReplay, ThePlainWindowMissesWhatTheSoundOneKeeps) {
  for (const double share : {0.0, 0.9}) {
    SCOPED_TRACE("drift " + std::to_string(share));
    const scenario s = drifting("pool", share, 20);
    temp_folder folder;
    write_mission(folder.path(), s, 1, simulate(s, 1));
    const replayed plain = replay(folder.path(), false, false);
    const replayed sound = replay(folder.path(), true, false);
    EXPECT_EQ(sound.filtered.contained, sound.filtered.steps);
    if (share == 0)
      EXPECT_EQ(plain.filtered.contained, plain.filtered.steps);
    else
      EXPECT_LT(plain.filtered.contained, plain.filtered.steps - 5);
  }
}
}  // namespace
