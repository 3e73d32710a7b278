// The logs of the reference missions were written by an independent implementation; a
// replay must reproduce them byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "mission/mission.h"

namespace {
namespace fs = std::filesystem;

class silent_status : public mission_status {
 public:
  void show(const std::string&, bool) override {}
};

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class ReferenceMission : public ::testing::TestWithParam<const char*> {};

TEST_P(ReferenceMission, ReplayWritesTheSameLogByteForByte) {
  const fs::path input = fs::path(TAVORIN_TEST_DATA) / "reference" / GetParam();
  const fs::path output = fs::temp_directory_path() / ("tavorin-ref-" + std::string(GetParam()));
  fs::create_directories(output);
  mission m;
  silent_status status;
  const run_summary summary = GO(m, {input, output}, status);
  EXPECT_FALSE(summary.lost);
  const std::string expected = read_all(input / "info.txt");
  const std::string actual = read_all(output / "info.txt");
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(actual == expected) << "info.txt differs from the reference log of " << GetParam();
  fs::remove_all(output);
}

INSTANTIATE_TEST_SUITE_P(Missions, ReferenceMission, ::testing::Values("tiny-1", "pool-1"),
                         [](const auto& info) {
                           std::string n = info.param;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });
}  // namespace
