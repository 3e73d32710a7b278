// Settings of observer.txt overridden for one replay: the run uses them, writes the file it
// ran on beside the log, and refuses a name or a value observer.txt would not take before
// anything is written.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/headless_run.h"
#include "app/qimage_panes.h"
#include "mission_copy.h"
#include "observer/observer_file.h"
#include "support/statuses.h"

namespace {
// Options for a run that draws no panes, so what it leaves behind is the log and the small files
// beside it. The settings are taken by value and moved into the record.
run_record log_only(const fs::path& input, const fs::path& output,
                    std::vector<std::string> settings) {
  run_record o;
  o.input_folder = input;
  o.output_folder = output;
  o.draw = false;
  o.overrides = std::move(settings);
  return o;
}

TEST(SettingOverride, TheRunUsesTheSettingsGivenAndWritesTheFileItRanOn) {
  // The copy's file says otherwise; the overrides bring back the reference mission's values.
  temp_folder in("-in"), out("-out"), again("-again");
  copy_mission("tiny-1", in.path(), 8, "0.4 0.05 % range_error heading_error");
  const std::string text = read_file(in / "observer.txt");
  // rfind from position 0 matches only at the start of the text. The edit below swaps just the
  // first character, so it needs a one-digit window size there: "3 % window_size" becomes "5 %
  // window_size".
  ASSERT_EQ(text.rfind("3 % window_size\n", 0), 0u);
  write_file(in / "observer.txt", "5" + text.substr(1));
  silent_status status;
  qimage_source qt_panes;
  // window_size is given twice on purpose. The reference mission runs with 3, so the log can match
  // its log only if the later value wins over both the 4 before it and the 5 in the file.
  run_headless(
      log_only(in.path(), out.path(), {"window_size=4", "window_size=3", "range_error=0.1"}),
      status, qt_panes);
  // The whole set of names is compared, so a stray bitmap would fail here too.
  EXPECT_EQ(names_in(out.path()),
            (std::set<std::string>{"info.txt", "run.json", effective_observer_name}));
  EXPECT_EQ(read_file(out / "info.txt"), read_file(reference_mission("tiny-1") / "info.txt"));

  // Both files are compared as parsed, not byte for byte, so differences in comments or layout do
  // not count.
  const observer_file ran = read_observer_file(out / effective_observer_name);
  const observer_file reference = read_observer_file(reference_mission("tiny-1") / "observer.txt");
  EXPECT_EQ(ran.settings, reference.settings);
  EXPECT_EQ(ran.map.segment_x1, reference.map.segment_x1);
  EXPECT_EQ(ran.map.circle_radius, reference.map.circle_radius);

  // The file replays the run on its own.
  fs::copy_file(out / effective_observer_name, again / "observer.txt");
  fs::copy_file(in / "data.txt", again / "data.txt");
  // One folder serves as input and output, and no overrides are given: the settings can come only
  // from the copied file.
  run_headless(log_only(again.path(), again.path(), {}), status, qt_panes);
  EXPECT_EQ(read_file(again / "info.txt"), read_file(out / "info.txt"));
}

TEST(SettingOverride, AWrongNameOrValueIsRefusedBeforeAnythingIsWritten) {
  // Each message need only occur somewhere in the error, so the first may stop partway through the
  // list of names. A limit may depend on another setting: with window_size=3, outlier_count may be
  // at most 3 - 1 = 2.
  const struct {
    std::vector<std::string> settings;
    std::string message;
  } cases[] = {
      {{"window_sise=4"},
       "window_sise=4: unknown setting \"window_sise\"; the settings are window_size, "
       "outlier_count, static_bisections, dynamic_bisections, x_min,"},
      {{"window_size"}, "expected NAME=VALUE, not \"window_size\""},
      {{"window_size=3.5"}, "window_size=3.5: setting window_size expects a whole number"},
      {{"range_error=nan"}, "range_error=nan: setting range_error expects a finite real number"},
      {{"window_size=0"}, "window_size=0: window_size must be at least 1"},
      {{"window_size=3", "outlier_count=3"},
       "window_size=3, outlier_count=3: outlier_count must lie between 0 and window_size - 1 = 2"},
      {{"static_bisections=100001"}, "static_bisections=100001: static_bisections"},
  };
  silent_status status;
  qimage_source qt_panes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings.front());
    temp_folder out;
    try {
      // The output folder does not exist beforehand, so finding it afterwards would show that the
      // run had begun to write.
      run_headless(log_only(reference_mission("tiny-1"), out / "made", c.settings), status,
                   qt_panes);
      // Not fatal, so the remaining cases are still tried.
      ADD_FAILURE() << "the run went ahead";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(out / "made"));
  }
}
}  // namespace
