// Every example and test mission replayed headless writes the log and the nine bitmaps kept
// under tests/data/golden, on one thread as on several.
#include "support/golden_outputs.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "app/qimage_panes.h"
#include "support/statuses.h"
#include "support/temp_folder.h"

namespace {
// Replays one mission at one thread count into its own temporary folder, then compares that folder
// with the mission's golden files. The thread count plays no part in the comparison, so output
// that varied with it would fail.
class GoldenOutputs : public ::testing::TestWithParam<std::tuple<golden_mission, int>> {};

TEST_P(GoldenOutputs, LogAndBitmapsAreTheKeptOnes) {
  const auto& [mission, threads] = GetParam();
  temp_folder out;
  run_record options;
  options.input_folder = golden_input(mission);
  options.output_folder = out.path();
  options.threads = threads;
  silent_status status;
  qimage_source qt_panes;
  run_headless(options, status, qt_panes);
  EXPECT_TRUE(matches_golden(out.path(), mission));
}

INSTANTIATE_TEST_SUITE_P(Missions, GoldenOutputs,
                         ::testing::Combine(::testing::ValuesIn(golden_missions),
                                            ::testing::Values(1, 2, 4)),
                         [](const auto& info) {
                           std::string n = std::get<0>(info.param).name;
                           // GoogleTest accepts only letters, digits and underscores here, so a
                           // mission named tiny-1 on 2 threads becomes tiny_1_2_threads.
                           for (char& c : n)
                             if (c == '-') c = '_';
                           // Each mission comes up three times, so the thread count keeps the
                           // names unique, as GoogleTest requires.
                           return n + "_" + std::to_string(std::get<1>(info.param)) + "_threads";
                         });
}  // namespace
