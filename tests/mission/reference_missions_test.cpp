// The logs of the reference missions were written by an independent implementation; a
// replay must reproduce them byte for byte, whatever number of threads shares its pavings.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <tuple>

#include "mission/mission.h"
#include "support/files.h"
#include "support/statuses.h"

namespace {
class ReferenceMission : public ::testing::TestWithParam<std::tuple<const char*, int>> {};

TEST_P(ReferenceMission, ReplayWritesTheSameLogByteForByte) {
  const auto [name, threads] = GetParam();
  mission m;
  m.run.threads = threads;
  silent_status status;
  std::ostringstream log;
  m.run.input_folder = reference_mission(name);
  const run_summary summary = GO(m, log, status);
  EXPECT_FALSE(summary.lost);
  EXPECT_EQ(m.obs.threads, threads);
  const std::string expected = read_file(reference_mission(name) / "info.txt");
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(log.str() == expected) << "the log differs from the reference log of " << name;
}

INSTANTIATE_TEST_SUITE_P(Missions, ReferenceMission,
                         ::testing::Combine(::testing::Values("tiny-1", "pool-1"),
                                            ::testing::Values(1, 2, 4)),
                         [](const auto& info) {
                           std::string n = std::get<0>(info.param);
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n + "_" + std::to_string(std::get<1>(info.param)) + "_threads";
                         });
}  // namespace
