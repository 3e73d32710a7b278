// The logs of the reference missions were written by an independent implementation; a
// replay must reproduce them byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "mission/mission.h"
#include "support/files.h"
#include "support/statuses.h"

namespace {
class ReferenceMission : public ::testing::TestWithParam<const char*> {};

TEST_P(ReferenceMission, ReplayWritesTheSameLogByteForByte) {
  mission m;
  silent_status status;
  std::ostringstream log;
  const run_summary summary = GO(m, reference_mission(GetParam()), log, status);
  EXPECT_FALSE(summary.lost);
  const std::string expected = read_file(reference_mission(GetParam()) / "info.txt");
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(log.str() == expected) << "the log differs from the reference log of " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Missions, ReferenceMission, ::testing::Values("tiny-1", "pool-1"),
                         [](const auto& info) {
                           std::string n = info.param;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });
}  // namespace
