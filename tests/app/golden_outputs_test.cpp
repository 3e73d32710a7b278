// Every example and test mission replayed headless writes the log and the nine bitmaps kept
// under tests/data/golden.
#include "support/golden_outputs.h"

#include <gtest/gtest.h>

#include "app/qimage_panes.h"
#include "support/statuses.h"
#include "support/temp_folder.h"

namespace {
class GoldenOutputs : public ::testing::TestWithParam<golden_mission> {};

TEST_P(GoldenOutputs, LogAndBitmapsAreTheKeptOnes) {
  temp_folder out;
  replay_options options;
  options.input_folder = golden_input(GetParam());
  options.output_folder = out.path();
  silent_status status;
  qimage_source qt_panes;
  run_headless(options, status, qt_panes);
  EXPECT_TRUE(matches_golden(out.path(), GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Missions, GoldenOutputs, ::testing::ValuesIn(golden_missions),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });
}  // namespace
