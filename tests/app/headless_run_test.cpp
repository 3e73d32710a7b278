// A mission replayed on off-screen panes: the files it leaves, what an independent image
// reader finds in them, the table of estimates, and what a failed or stopped run leaves
// behind.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/mission_frames.h"
#include "app/qimage_canvas.h"
#include "app/qimage_panes.h"
#include "app/stop_signals.h"
#include "files/build_version.h"
#include "mission/estimate_table.h"
#include "mission_copy.h"
#include "observer/data_file.h"
#include "support/statuses.h"

namespace {
std::set<std::string> bitmap_names(bool with_png) {
  std::set<std::string> names;
  for (const pane_layout& p : pane_layouts) {
    names.insert(p.file);
    if (with_png) names.insert(fs::path(p.file).replace_extension(".png").string());
  }
  return names;
}

std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, separator)) fields.push_back(field);
  if (!line.empty() && line.back() == separator) fields.push_back("");
  return fields;
}

// A source of Qt panes for runs that must never need one.
class no_qt_panes : public raster_source {
 public:
  void prepare() override { ADD_FAILURE() << "Qt panes were asked for"; }
  std::unique_ptr<raster_pane> make_pane(int width, int height) override {
    ADD_FAILURE() << "a Qt pane was made";
    return std::make_unique<qimage_canvas>(width, height);
  }
};

class HeadlessRun : public ::testing::Test {
 protected:
  run_record options_for(const fs::path& input) {
    run_record o;
    o.input_folder = input;
    o.output_folder = out.path();
    return o;
  }

  temp_folder in{"-in"};
  temp_folder out{"-out"};
  recording_status status;
  qimage_source qt_panes;
};

TEST_F(HeadlessRun, WritesTheLogAndNineBitmapsOfThePaneSizes) {
  run_record o = options_for(reference_mission("tiny-1"));
  o.png = true;
  const run_summary summary = run_headless(o, status, qt_panes);

  EXPECT_EQ(summary.static_steps + summary.dynamic_steps, static_cast<int>(status.steps.size()));
  EXPECT_EQ(read_file(out / "info.txt"), read_file(reference_mission("tiny-1") / "info.txt"));
  std::set<std::string> expected = bitmap_names(true);
  expected.insert({"info.txt", "run.json"});
  EXPECT_EQ(names_in(out.path()), expected);  // nothing temporary is left

  std::vector<fs::path> files;
  for (const pane_layout& p : pane_layouts) files.push_back(out / p.file);
  for (const pane_layout& p : pane_layouts)
    files.push_back(out / fs::path(p.file).replace_extension(".png"));
  const std::vector<std::string> seen = probe_images(files);
  ASSERT_EQ(seen.size(), 2 * pane_layouts.size()) << "the image reader failed";
  for (std::size_t i = 0; i < pane_layouts.size(); ++i) {
    const pane_layout& p = pane_layouts[i];
    SCOPED_TRACE(p.file);
    // Only the speed pane is never drawn on; every other pane holds something.
    const std::string size = std::to_string(p.width) + " " + std::to_string(p.height) + " " +
                             (i == pane_v ? "white" : "drawn");
    EXPECT_EQ(seen[i], "BMP " + size);
    EXPECT_EQ(seen[pane_layouts.size() + i], "PNG " + size);
  }
}

TEST_F(HeadlessRun, WithoutDrawingWritesTheLogAndTableAlone) {
  write_file(out / "Rsivia.bmp", "earlier picture");
  run_record o = options_for(reference_mission("tiny-1"));
  o.csv = out / "drawn.csv";
  o.output_folder = out / "drawn";
  run_headless(o, status, qt_panes);

  o.draw = false;
  o.csv = out / "estimates.csv";
  o.output_folder = out.path();
  no_qt_panes none;
  const run_summary summary = run_headless(o, status, none);
  EXPECT_EQ(summary.dynamic_steps, 12);
  EXPECT_EQ(names_in(out.path()), (std::set<std::string>{"info.txt", "run.json", "estimates.csv",
                                                         "Rsivia.bmp", "drawn", "drawn.csv"}));
  EXPECT_EQ(read_file(out / "Rsivia.bmp"), "earlier picture");
  EXPECT_EQ(read_file(out / "info.txt"), read_file(reference_mission("tiny-1") / "info.txt"));
  EXPECT_EQ(read_file(out / "estimates.csv"), read_file(out / "drawn.csv"));
}

TEST_F(HeadlessRun, NeedsNoQtUnlessAPaneShowsAWidePenEllipse) {
  // No circle on the map of pool-1: every pane is painted without Qt.
  no_qt_panes none;
  run_headless(options_for(reference_mission("pool-1")), status, none);
  EXPECT_EQ(names_in(out.path()).size(), 2u + pane_layouts.size());
}

TEST_F(HeadlessRun, WritesPngCopiesWithoutQtThatHoldTheBitmapsPixels) {
  no_qt_panes none;
  run_record o = options_for(reference_mission("pool-1"));
  o.png = true;
  run_headless(o, status, none);
  std::set<std::string> expected = bitmap_names(true);
  expected.insert({"info.txt", "run.json"});
  EXPECT_EQ(names_in(out.path()), expected);
  for (const pane_layout& p : pane_layouts) {
    SCOPED_TRACE(p.file);
    const QImage bmp(QString::fromStdString((out / p.file).string()));
    const QImage png(
        QString::fromStdString((out / fs::path(p.file).replace_extension(".png")).string()));
    ASSERT_FALSE(bmp.isNull() || png.isNull());
    EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), bmp.convertToFormat(QImage::Format_RGB32));
  }
}

// The table's rows, header left out.
std::vector<std::vector<std::string>> table_rows(const fs::path& file) {
  std::istringstream table(read_file(file));
  std::string line;
  std::getline(table, line);
  EXPECT_EQ(line, std::string(estimate_table_header) + "," + version_column);
  std::vector<std::vector<std::string>> rows;
  while (std::getline(table, line)) rows.push_back(split(line, ','));
  return rows;
}

TEST_F(HeadlessRun, TableHoldsOneExactRowPerLoggedEstimate) {
  run_record o = options_for(reference_mission("tiny-1"));
  o.csv = out / "estimates.csv";
  run_headless(o, status, qt_panes);

  const auto rows = table_rows(o.csv);
  ASSERT_EQ(rows.size(), status.steps.size());
  EXPECT_EQ(static_cast<int>(rows.size()), estimate_lines(read_file(out / "info.txt")));
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const std::vector<std::string>& f = rows[k];
    SCOPED_TRACE(k);
    ASSERT_EQ(f.size(), 20u);
    const step_record& s = status.steps[k];
    EXPECT_EQ(f[0], std::to_string(k));
    EXPECT_EQ(f[1], s.sample < 3 ? "static" : "dynamic");
    EXPECT_EQ(f[2], std::to_string(s.sample));
    // A window of 3: the first two boxes are those of their own sample, at the time
    // before their step; from the third on a box is predicted to the next sample.
    const bool predicted = s.sample >= 2;
    EXPECT_EQ(f[3], std::to_string(predicted ? s.sample + 1 : s.sample));
    EXPECT_EQ(std::strtod(f[4].c_str(), nullptr),
              predicted ? s.time : (k == 0 ? 0 : status.steps[k - 1].time));
    // The shortest text that reads back as the very same doubles.
    for (int c = 1; c <= 3; ++c) {
      EXPECT_EQ(std::strtod(f[2 * c + 3].c_str(), nullptr), s.state[c].inf);
      EXPECT_EQ(std::strtod(f[2 * c + 4].c_str(), nullptr), s.state[c].sup);
    }
    EXPECT_EQ(f[11], "0");
    // Then what the step did: the window fills with the third sample, which paves first.
    EXPECT_EQ(f[12], predicted ? "1" : "0");
    EXPECT_EQ(f[14], predicted ? (s.sample < 3 ? "10" : "3") : "0");
    EXPECT_EQ(f[19], version_word());
  }
  // The shortest text, not seventeen digits: the second box is at the first time step.
  EXPECT_EQ(rows[1][4], "0.135");
}

// The smoothed table: the columns and rows of the table of estimates, each box within the
// filtered one and the last one as it was (no later step narrows it), while info.txt and
// the table stay byte for byte what a run without smoothing writes.
TEST_F(HeadlessRun, TheSmoothedTableNarrowsTheRowsOfTheTableAndChangesNothingElse) {
  run_record o = options_for(reference_mission("pool-1"));
  o.csv = out / "estimates.csv";
  run_headless(o, status, qt_panes);
  const std::string log = read_file(out / "info.txt");
  const std::string table = read_file(o.csv);

  o.output_folder = out / "smoothed";
  o.csv = o.output_folder / "estimates.csv";
  o.smooth = o.output_folder / "smoothed.csv";
  run_headless(o, status, qt_panes);
  EXPECT_EQ(read_file(o.output_folder / "info.txt"), log);
  EXPECT_EQ(read_file(o.csv), table);

  const auto filtered = table_rows(o.csv);
  const auto smoothed = table_rows(o.smooth);
  ASSERT_EQ(smoothed.size(), filtered.size());
  int narrower = 0;
  for (std::size_t k = 0; k < filtered.size(); ++k) {
    SCOPED_TRACE(k);
    for (int f : {0, 1, 2, 3, 4, 11}) EXPECT_EQ(smoothed[k][f], filtered[k][f]);
    for (int c = 0; c < 3; ++c) {
      const double lo = std::strtod(smoothed[k][5 + 2 * c].c_str(), nullptr);
      const double hi = std::strtod(smoothed[k][6 + 2 * c].c_str(), nullptr);
      EXPECT_GE(lo, std::strtod(filtered[k][5 + 2 * c].c_str(), nullptr));
      EXPECT_LE(hi, std::strtod(filtered[k][6 + 2 * c].c_str(), nullptr));
      narrower += hi - lo < std::strtod(filtered[k][6 + 2 * c].c_str(), nullptr) -
                                std::strtod(filtered[k][5 + 2 * c].c_str(), nullptr);
    }
  }
  EXPECT_EQ(smoothed.back(), filtered.back());
  EXPECT_GT(narrower, static_cast<int>(2 * filtered.size()));
}

TEST_F(HeadlessRun, TheSmoothedTableCannotBeTheTableOfEstimates) {
  run_record o = options_for(reference_mission("tiny-1"));
  o.csv = o.smooth = out / "estimates.csv";
  EXPECT_THROW(run_headless(o, status, qt_panes), std::runtime_error);
  EXPECT_FALSE(fs::exists(out / "estimates.csv"));
  EXPECT_FALSE(fs::exists(out / "info.txt"));
}

TEST_F(HeadlessRun, OnlyTheLastRowOfALostRunIsFlagged) {
  copy_mission("tiny-1", in.path(), 9, "0.03 0.03 100 % x_noise y_noise heading_noise");
  run_record o = options_for(in.path());
  o.csv = out / "estimates.csv";
  run_headless(o, status, qt_panes);

  const auto rows = table_rows(o.csv);
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(rows[k][11], k == 3 ? "1" : "0");
}

TEST_F(HeadlessRun, AnEmptyCoordinateLeavesItsFieldsEmpty) {
  // Heading bounds that no heading reading of the mission fits: until the window is full
  // the heading is empty.
  copy_mission("tiny-1", in.path(), 7, "2 3 % heading_min heading_max");
  run_record o = options_for(in.path());
  o.csv = out / "estimates.csv";
  run_headless(o, status, qt_panes);

  std::istringstream log(read_file(out / "info.txt"));
  std::string line;
  for (int k = 0; k < 3; ++k) std::getline(log, line);
  EXPECT_NE(line.find("thetahat=EmptyInterval"), std::string::npos) << line;

  const std::vector<std::string> f = table_rows(o.csv).at(0);
  ASSERT_EQ(f.size(), 20u);
  EXPECT_EQ(f[0], "0");
  EXPECT_FALSE(f[5].empty());
  EXPECT_EQ(f[9], "");
  EXPECT_EQ(f[10], "");
  EXPECT_EQ(f[11], "0");
}

// An earlier run's files in the output folder, to see that a failed run leaves them.
void write_earlier_run(const fs::path& folder) {
  write_file(folder / "info.txt", "earlier log");
  write_file(folder / "Rsivia.bmp", "earlier picture");
  write_file(folder / "estimates.csv", "earlier table");
}

void expect_earlier_run(const fs::path& folder, const std::set<std::string>& names) {
  EXPECT_EQ(names_in(folder), names);
  EXPECT_EQ(read_file(folder / "info.txt"), "earlier log");
  EXPECT_EQ(read_file(folder / "estimates.csv"), "earlier table");
}

TEST_F(HeadlessRun, BadInputLeavesTheOutputFolderAsItWas) {
  copy_mission("tiny-1", in.path(), 5, "1.0 5.5 0.5 % x_min x_max y_min y_max");
  write_earlier_run(out.path());
  run_record o = options_for(in.path());
  o.csv = out / "estimates.csv";
  o.png = true;
  try {
    run_headless(o, status, qt_panes);
    FAIL() << "an initial box of three numbers was accepted";
  } catch (const input_error& e) {
    EXPECT_EQ(e.file(), in / "observer.txt");
    EXPECT_EQ(e.line(), 5);
  }
  expect_earlier_run(out.path(), {"info.txt", "Rsivia.bmp", "estimates.csv"});
  EXPECT_EQ(read_file(out / "Rsivia.bmp"), "earlier picture");
}

// What cannot be read or written fails the run before its first step, naming the file, and
// the output folder is left as it was; a missing mission folder gets no output folder.
TEST_F(HeadlessRun, WhatCannotBeReadOrWrittenFailsBeforeTheRun) {
  write_earlier_run(out.path());
  fs::create_directories(out / "Rd.bmp" / "inside");
  fs::create_directories(out / "a folder");
  struct failing {
    fs::path input, csv, output;
    std::string message;
  };
  const fs::path tiny = reference_mission("tiny-1");
  const failing cases[] = {
      {tiny, out / "estimates.csv", out.path(),
       (out / "Rd.bmp").string() + ": is a folder, not a file"},
      {tiny, out / "a folder", out.path(),
       (out / "a folder").string() + ": is a folder, not a file"},
      {tiny, out / "none" / "t.csv", out.path(),
       (out / "none" / "t.csv").string() + ": cannot be written (No such file or directory)"},
      {in / "none", "", out / "new",
       (in / "none").string() + ": the mission folder cannot be read (No such file or directory)"},
  };
  for (const failing& c : cases) {
    SCOPED_TRACE(c.message);
    run_record o = options_for(c.input);
    o.csv = c.csv;
    o.output_folder = c.output;
    recording_status steps;
    try {
      run_headless(o, steps, qt_panes);
      ADD_FAILURE() << "the run went through";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_TRUE(steps.steps.empty());
    expect_earlier_run(out.path(),
                       {"info.txt", "Rsivia.bmp", "estimates.csv", "Rd.bmp", "a folder"});
    EXPECT_EQ(read_file(out / "Rsivia.bmp"), "earlier picture");
  }
}

// The command line's run and the window's, into an output folder and a table of names that
// are no UTF-8 and hold a control character.
template <class Run>
void for_both_runs(qimage_source& qt_panes, const Run& run) {
  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "window" : "command line");
    run(window, [&](const run_record& o, mission_status& status) {
      if (!window) return run_headless(o, status, qt_panes);
      const pane_set panes = make_panes();
      return replay(o, refs_of(panes), status);
    });
  }
}

TEST_F(HeadlessRun, FolderNamesAreBytes) {
  const fs::path mission = in / "mission \xff\xfe";
  fs::create_directories(mission);
  copy_mission("tiny-1", mission);
  for_both_runs(qt_panes, [&](bool window, const auto& run) {
    run_record o = options_for(mission);
    o.output_folder = out / (window ? "window \xff\x1b" : "command \xff\x1b");
    o.csv = o.output_folder / "t\xe9.csv";
    o.png = true;
    run(o, status);
    std::set<std::string> expected = bitmap_names(true);
    expected.insert({"info.txt", "run.json", "t\xe9.csv"});
    EXPECT_EQ(names_in(o.output_folder), expected);
    EXPECT_EQ(read_file(o.output_folder / "info.txt"),
              read_file(reference_mission("tiny-1") / "info.txt"));
  });
}

TEST_F(HeadlessRun, NoFileIsWrittenThroughALinkThatIsThere) {
  for_both_runs(qt_panes, [&](bool window, const auto& run) {
    const fs::path folder = out / (window ? "window" : "command line");
    fs::create_directories(folder);
    write_file(out / "victim", "not to be touched");
    // Links at final names, and at the names that earlier versions staged under.
    const std::vector<std::string> targets = {"Rsivia.bmp", "Rxy.png", "info.txt", "estimates.csv"};
    for (const std::string& name : targets) fs::create_symlink(out / "victim", folder / name);
    for (const char* name : {"info.txt.part", "estimates.csv.part"})
      fs::create_symlink(out / "victim", folder / name);
    run_record o = options_for(reference_mission("tiny-1"));
    o.output_folder = folder;
    o.csv = folder / "estimates.csv";
    o.png = true;
    run(o, status);
    EXPECT_EQ(read_file(out / "victim"), "not to be touched");
    for (const std::string& name : targets) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / name))) << name;
      EXPECT_GT(fs::file_size(folder / name), 0u) << name;
    }
  });
}

// Raises a signal after the given step, as if it came then.
class signalling_status : public mission_status {
 public:
  signalling_status(int signal, int sample) : signal_(signal), sample_(sample) {}
  void show(const std::string&, bool) override {}
  void step_done(int sample, int, double, const box&) override {
    if (sample == sample_) ::raise(signal_);
  }

 private:
  int signal_, sample_;
};

// Raises a signal as the given Qt pane is asked for (tiny-1 has a circle, which the panes that
// show the map draw with a wide pen): while the pictures are saved.
class signalling_panes : public qimage_source {
 public:
  signalling_panes(int signal, int pane) : signal_(signal), pane_(pane) {}
  std::unique_ptr<raster_pane> make_pane(int width, int height) override {
    if (made_++ == pane_) ::raise(signal_);
    return qimage_source::make_pane(width, height);
  }

 private:
  int signal_, pane_, made_ = 0;
};

// Each run in a process of its own, where the signal handler is installed, so that the
// signal it gets stays its own.
TEST_F(HeadlessRun, AStopSignalStopsTheRunAndLeavesTheOutputAsItWas) {
  struct stop {
    int signal;
    const char* name;
    bool window;
    int sample, pane;  // -1: none
  };
  const stop cases[] = {
      {SIGINT, "SIGINT", false, 5, -1},
      {SIGTERM, "SIGTERM", true, 0, -1},
      {SIGHUP, "SIGHUP", false, -1, 1},
  };
  write_earlier_run(out.path());
  for (const stop& c : cases) {
    SCOPED_TRACE(c.name);
    run_record o = options_for(reference_mission("tiny-1"));
    o.csv = out / "estimates.csv";
    o.png = true;
    o.threads = 1;
    const auto run = [&] {
      catch_stop_signals();
      signalling_status status(c.signal, c.sample);
      signalling_panes panes(c.signal, c.pane);
      try {
        if (c.window) {
          const pane_set shown = make_panes();
          replay(o, refs_of(shown), status);
        } else {
          run_headless(o, status, panes);
        }
      } catch (const run_stopped& e) {
        std::fputs(e.what(), stderr);
        std::_Exit(e.exit_code());
      }
      std::_Exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(128 + c.signal),
                std::string("^stopped by ") + c.name + "$");
    expect_earlier_run(out.path(), {"info.txt", "Rsivia.bmp", "estimates.csv"});
    EXPECT_EQ(read_file(out / "Rsivia.bmp"), "earlier picture");
  }
}

TEST_F(HeadlessRun, CreatesAMissingOutputFolderAndTakesItBackOnFailure) {
  run_record o = options_for(reference_mission("tiny-1"));
  o.output_folder = out / "new";
  run_headless(o, status, qt_panes);
  EXPECT_TRUE(fs::exists(out / "new" / "info.txt"));

  copy_mission("tiny-1", in.path(), 1, "none % window_size");
  o.input_folder = in.path();
  o.output_folder = out / "newer";
  EXPECT_THROW(run_headless(o, status, qt_panes), input_error);
  EXPECT_FALSE(fs::exists(out / "newer"));
}
}  // namespace

namespace {
// truth.txt's poses in order, "%" lines left out: time x y heading.
std::vector<std::vector<double>> truth_poses(const fs::path& file) {
  std::istringstream in(read_file(file));
  std::vector<std::vector<double>> poses;
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] == '%') continue;
    std::istringstream fields(l);
    std::vector<double> pose(4);
    for (double& v : pose) fields >> v;
    poses.push_back(pose);
  }
  return poses;
}

// Whether the row's box holds the pose, the heading up to whole turns.
bool holds(const std::vector<std::string>& row, const std::vector<double>& pose) {
  const auto bound = [&](int field) { return std::strtod(row[field].c_str(), nullptr); };
  const double two_pi = 2 * std::acos(-1.0);
  const double turns = std::round((pose[3] - (bound(9) + bound(10)) / 2) / two_pi);
  const double heading = pose[3] - turns * two_pi;
  return bound(5) <= pose[1] && pose[1] <= bound(6) && bound(7) <= pose[2] && pose[2] <= bound(8) &&
         bound(9) <= heading && heading <= bound(10);
}
}  // namespace

// With fit, the panes of the room example hold its whole map and every step's time, and
// the run logs what it logs without; without fit, the ranges are the fixed ones.
TEST_F(HeadlessRun, FittedPanesHoldTheWholeMissionAndChangeNothingButThePictures) {
  const fs::path room = fs::path(TAVORIN_SOURCE_DIR) / "examples" / "room";
  run_record o = options_for(room);
  EXPECT_EQ(mission_frames(o), default_ranges());
  o.output_folder = out / "fixed";
  run_headless(o, status, qt_panes);
  o.fit = true;
  o.output_folder = out / "fitted";
  o.csv = out / "fitted.csv";
  run_headless(o, status, qt_panes);

  const frame_ranges r = mission_frames(o);
  const auto rows = table_rows(o.csv);
  const double last_time = std::strtod(rows.back()[4].c_str(), nullptr);
  // The room's vehicle turns a whole turn clockwise; every paving step's heading is in view.
  double lowest = 0;
  for (const auto& row : rows) {
    if (row[12] != "1") continue;
    const double lo = std::strtod(row[9].c_str(), nullptr),
                 hi = std::strtod(row[10].c_str(), nullptr);
    lowest = std::min(lowest, lo);
    EXPECT_TRUE(r[pane_theta].y_lo <= lo && hi <= r[pane_theta].y_hi) << "step " << row[0];
  }
  EXPECT_LT(lowest, -6);
  ASSERT_GT(last_time, 95);
  for (const pane_index i : {pane_d, pane_x, pane_y, pane_theta}) {
    EXPECT_EQ(r[i].x_lo, 0);
    EXPECT_GE(r[i].x_hi, last_time);
    EXPECT_LT(r[i].x_hi, last_time + 1);
  }
  for (const pane_index i : {pane_sivia, pane_chenille, pane_xy}) {
    SCOPED_TRACE(pane_layouts[i].file);
    // The room's walls run from 0 to 10 across and from 0 to 7 up.
    EXPECT_TRUE(r[i].x_lo <= 0 && r[i].x_hi >= 10 && r[i].y_lo <= 0 && r[i].y_hi >= 7);
  }
  EXPECT_EQ(read_file(out / "fitted" / "info.txt"), read_file(out / "fixed" / "info.txt"));
  for (const pane_layout& p : pane_layouts)
    EXPECT_EQ(read_file(out / "fitted" / p.file) == read_file(out / "fixed" / p.file),
              std::string(p.file) == "Rv.bmp")
        << p.file;
}

// The join the README gives: the row whose data_row is k against the k-th pose of
// truth.txt, at the same time.
TEST_F(HeadlessRun, JoinedOnDataRowEveryExampleBoxHoldsTheTruth) {
  for (const char* name : {"pool", "pillars", "lshape", "room"}) {
    SCOPED_TRACE(name);
    const fs::path example = fs::path(TAVORIN_SOURCE_DIR) / "examples" / name;
    run_record o = options_for(example);
    o.draw = false;
    o.csv = out / (std::string(name) + ".csv");
    run_headless(o, status, qt_panes);

    const auto truth = truth_poses(example / "truth.txt");
    const auto rows = table_rows(o.csv);
    ASSERT_GT(rows.size(), 400u);
    int held = 0, held_on_localised_row = 0;
    for (const auto& row : rows) {
      const std::size_t k = std::stoul(row[3]);
      ASSERT_LT(k, truth.size());
      EXPECT_EQ(std::strtod(row[4].c_str(), nullptr), truth[k][0]) << "row " << row[0];
      held += holds(row, truth[k]);
      held_on_localised_row += holds(row, truth[std::stoul(row[2])]);
      EXPECT_EQ(row[11], "0");
    }
    EXPECT_EQ(held, static_cast<int>(rows.size()));
    // The other column is no key: it names the sample before the one a predicted box
    // bounds.
    EXPECT_LT(held_on_localised_row, held);
  }
}
