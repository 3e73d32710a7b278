// What each step of a run did, as the tables give it: the paving's counts and kept pieces
// against a view that hears the same pavings, the readings left out against the truth of
// the examples, the resets of a mission whose data break the bounds, and the choice of
// steps for the paving table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "mission/estimate_table.h"
#include "mission/paving_table.h"
#include "mission/step_list.h"
#include "observer/map_contractors.h"
#include "observer/view_tee.h"
#include "support/boxes.h"
#include "support/files.h"
#include "support/recording_views.h"

namespace {
namespace fs = std::filesystem;

fs::path example(const std::string& name) {
  return fs::path(TAVORIN_SOURCE_DIR) / "examples" / name;
}

// One paving as its view heard it.
struct heard_paving {
  int taken = 0;
  std::vector<box> kept;
};

// Splits the reports of many pavings at each "started".
std::vector<heard_paving> pavings_of(const recording_paving_view& view) {
  std::vector<heard_paving> pavings;
  for (const paving_report& r : view.reports) {
    if (r.kind == "started") pavings.emplace_back();
    if (r.kind == "taken") ++pavings.back().taken;
    if (r.kind == "kept") pavings.back().kept.push_back(r.piece);
  }
  return pavings;
}

// The pieces of a paving table, by step, each read back from its six bounds.
std::vector<std::vector<box>> table_pieces(const std::string& table, int steps) {
  std::vector<std::vector<box>> pieces(steps);
  const std::vector<std::string> lines = lines_of(table);
  EXPECT_EQ(lines.at(0), paving_table_header);
  for (std::size_t k = 1; k < lines.size(); ++k) {
    std::istringstream fields(lines[k]);
    std::string f;
    std::vector<double> v;
    while (std::getline(fields, f, ',')) v.push_back(std::strtod(f.c_str(), nullptr));
    EXPECT_EQ(v.size(), 8u) << lines[k];
    std::vector<box>& of_step = pieces.at(static_cast<std::size_t>(v[0]));
    EXPECT_EQ(v[1], static_cast<double>(of_step.size())) << lines[k];
    of_step.push_back(pose_box({v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]}));
  }
  return pieces;
}

struct recorded_run {
  run_summary summary;
  std::vector<estimate_row> rows;
  std::vector<heard_paving> pavings;
  std::string paving_table_text;
  int window_size = 0;
};

recorded_run record(const fs::path& mission_folder, std::vector<std::string> overrides = {},
                    std::vector<step_span> steps = {}) {
  mission m;
  m.run.input_folder = mission_folder;
  m.run.overrides = std::move(overrides);
  m.run.outliers = true;
  silent_status quiet;
  estimate_recorder rows(quiet, m.obs);
  recording_localisation_view heard;
  std::ostringstream pieces;
  paving_table table(pieces, std::move(steps));
  localisation_tee both(heard, table);
  std::ostringstream log;
  recorded_run r;
  r.summary = GO(m, log, rows, both);
  rows.finish(r.summary.lost);
  r.rows = rows.rows();
  r.pavings = pavings_of(heard.pieces);
  r.paving_table_text = pieces.str();
  r.window_size = m.obs.settings.window_size;
  return r;
}

TEST(StepDiagnostics, TheTablesSayWhatThePavingsTheViewHeardDid) {
  const recorded_run r = record(example("pillars"));
  const int steps = static_cast<int>(r.rows.size());
  const std::vector<std::vector<box>> pieces = table_pieces(r.paving_table_text, steps);
  // Every step from the one that fills the window on paves, and only those.
  ASSERT_EQ(static_cast<int>(r.pavings.size()), steps - (r.window_size - 1));
  for (int k = 0; k < steps; ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    const estimate_row& row = r.rows[k];
    EXPECT_EQ(row.step, k);
    EXPECT_EQ(row.paved, k >= r.window_size - 1);
    if (!row.paved) {
      EXPECT_EQ(row.budget + row.paving.splits + row.paving.contractions + row.paving.kept, 0);
      EXPECT_TRUE(pieces[k].empty());
      continue;
    }
    const heard_paving& heard = r.pavings[k - (r.window_size - 1)];
    EXPECT_EQ(row.budget, row.dynamic ? 6 : 40);
    EXPECT_EQ(2 * row.paving.splits + 1, heard.taken);
    EXPECT_LE(row.paving.splits, row.budget + 1);
    EXPECT_GE(row.paving.contractions, heard.taken);
    EXPECT_EQ(row.paving.kept, static_cast<int>(heard.kept.size()));
    // The paving table holds the very pieces the view heard, in the same order.
    ASSERT_EQ(pieces[k].size(), heard.kept.size());
    for (std::size_t p = 0; p < heard.kept.size(); ++p)
      EXPECT_SAME_BOX(pieces[k][p], heard.kept[p]);
    EXPECT_FALSE(row.reset);
  }
}

// The true pose of every sample of a simulated mission.
std::vector<std::vector<double>> truth_of(const fs::path& mission_folder) {
  std::vector<std::vector<double>> poses;
  for (const std::string& line : lines_of(read_file(mission_folder / "truth.txt"))) {
    if (line.empty() || line[0] == '%') continue;
    std::istringstream in(line);
    double t, x, y, h;
    in >> t >> x >> y >> h;
    poses.push_back({x, y, h});
  }
  return poses;
}

// The readings a step leaves out are wrong ones: in a mission without drift the true pose
// agrees with every right reading, and with the result, so a right one always meets it.
TEST(StepDiagnostics, TheReadingsLeftOutAreThoseTheTruthSaysAreWrong) {
  for (const char* name : {"lshape", "room"}) {
    SCOPED_TRACE(name);
    const fs::path folder = example(name);
    const recorded_run r = record(folder);
    const std::vector<std::vector<double>> truth = truth_of(folder);
    mission m;
    m.run.input_folder = folder;
    std::ostringstream log;
    silent_status quiet;
    GO(m, log, quiet);
    const observer& o = m.obs;
    std::vector<int> wrong_rows;
    for (int k = 0; k < m.vehicle.count; ++k) {
      const std::vector<double>& p = truth[k];
      const double expected = expected_range(p[0], p[1], p[2] + m.vehicle.beam[k], o.map);
      if (std::abs(m.vehicle.range[k] - expected) > o.settings.range_error + 1e-9)
        wrong_rows.push_back(k);
    }
    ASSERT_FALSE(wrong_rows.empty());
    int left_out = 0;
    for (const estimate_row& row : r.rows) {
      for (const int data_row : row.outlier_rows) {
        ++left_out;
        EXPECT_NE(std::find(wrong_rows.begin(), wrong_rows.end(), data_row), wrong_rows.end())
            << "step " << row.step << " left out the right reading of row " << data_row;
        EXPECT_GT(data_row, row.localised_row - r.window_size);
        EXPECT_LE(data_row, row.localised_row);
      }
    }
    EXPECT_GT(left_out, 0);
  }
}

// Ranges read ten times as precisely as the readings are: no pose agrees with them, every
// paving keeps nothing, and the run is lost on the initial box it restarts from.
TEST(StepDiagnostics, AMissionWhoseDataBreakTheBoundsMarksAndCountsEveryReset) {
  const recorded_run r = record(example("pool"), {"range_error=0.02"});
  int resets = 0;
  for (const estimate_row& row : r.rows) {
    resets += row.reset;
    if (row.reset) {
      EXPECT_TRUE(row.paved);
      EXPECT_EQ(row.paving.kept, 0);
      EXPECT_TRUE(row.outlier_rows.empty());
    }
  }
  EXPECT_GT(resets, 0);
  EXPECT_EQ(r.summary.resets, resets);
  EXPECT_TRUE(r.summary.lost);
  EXPECT_TRUE(r.summary.lost_on_reset);
  EXPECT_TRUE(r.rows.back().reset);
  EXPECT_NE(counts_text(r.summary).find(", " + std::to_string(resets) + " resets"),
            std::string::npos)
      << counts_text(r.summary);
  EXPECT_NE(lost_text(r.summary).find("no pose agreed with the readings"), std::string::npos);
  EXPECT_EQ(r.paving_table_text, std::string(paving_table_header) + "\n");
  // A run without resets says nothing of them.
  const run_summary kept = record(example("pool")).summary;
  EXPECT_EQ(kept.resets, 0);
  EXPECT_EQ(counts_text(kept), "437 samples, 10 static and 417 dynamic steps");
}

TEST(StepDiagnostics, ThePavingTableHoldsTheStepsAskedFor) {
  const recorded_run r = record(example("pool"), {}, parse_step_list("9,20-21,1000"));
  const std::vector<std::vector<box>> pieces = table_pieces(r.paving_table_text, 427);
  for (int k = 0; k < 427; ++k) {
    const bool asked = k == 9 || k == 20 || k == 21;
    EXPECT_EQ(static_cast<int>(pieces[k].size()), asked ? r.rows[k].paving.kept : 0) << k;
  }
}

TEST(StepList, ReadsNumbersAndRangesAndRefusesTheRest) {
  EXPECT_EQ(parse_step_list("10"), (std::vector<step_span>{{10, 10}}));
  EXPECT_EQ(parse_step_list("0,20-30,7-7"), (std::vector<step_span>{{0, 0}, {20, 30}, {7, 7}}));
  const std::vector<step_span> spans = parse_step_list("3,10-12");
  for (const auto& [step, held] : std::vector<std::pair<int, bool>>{
           {2, false}, {3, true}, {4, false}, {10, true}, {12, true}, {13, false}})
    EXPECT_EQ(holds_step(spans, step), held) << step;
  EXPECT_TRUE(holds_step({}, 12345));
  for (const char* bad :
       {"", "a", "1,", ",1", "-3", "5-", "3-1", "1.5", "2 ", "1--2", "99999999999"}) {
    SCOPED_TRACE(bad);
    try {
      parse_step_list(bad);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("such as 10,20-30"), std::string::npos) << e.what();
    }
  }
}
}  // namespace
