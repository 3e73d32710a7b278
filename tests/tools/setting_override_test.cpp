// A scenario copy with settings overridden by name, as tavorin-simulate --set makes it:
// the mission written carries the new settings and holds the vehicle still for the new
// window.
#include <gtest/gtest.h>

#include "observer/observer.h"
#include "observer/setting_assignment.h"
#include "support/temp_folder.h"
#include "tools/mission_files.h"
#include "tools/scenario.h"
#include "tools/simulation.h"

namespace {
class SettingOverride : public ::testing::TestWithParam<int> {};

TEST_P(SettingOverride, MissionCarriesTheSettingsAndItsStillPhaseFollowsTheWindow) {
  const int window = GetParam();
  scenario s = find_scenario("pool");
  assign_setting(s.settings, "window_size=" + std::to_string(window));
  assign_setting(s.settings, "static_bisections=150");
  assign_setting(s.settings, "range_error=0.125");
  temp_folder folder;
  const simulated_mission m = simulate(s, 7);
  write_mission(folder.path(), s, 7, m);

  const observer read(folder.path() / "observer.txt");
  EXPECT_TRUE(read.settings == s.settings);
  EXPECT_EQ(read.settings.window_size, window);
  EXPECT_EQ(find_scenario("pool").settings.window_size, 10);

  // Still for the first window samples (the pose moves after the sample that starts the
  // speed filter), with neither turn nor propulsion.
  for (int k = 0; k <= window; ++k) {
    EXPECT_EQ(m.truth[k].x, m.truth[0].x) << k;
    EXPECT_EQ(m.truth[k].y, m.truth[0].y) << k;
  }
  for (int k = 0; k < window; ++k) EXPECT_EQ(m.samples[k].propulsion, 0) << k;
  EXPECT_GT(m.samples[window].propulsion, 0);
  EXPECT_NE(m.truth[window + 1].x, m.truth[0].x);
}

INSTANTIATE_TEST_SUITE_P(Windows, SettingOverride, ::testing::Values(3, 25, 30));
}  // namespace
