// The window as an instrument: a run paused, taken one step on and resumed, the paving of
// the latest step on the paving pane as the run goes and of any step chosen afterwards,
// each the very picture its paving's reports draw; zooming on screen only; the command
// line's options and the settings dialog; counts that agree with the summary.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../child_process.h"
#include "../mission_copy.h"
#include "app/qimage_canvas.h"
#include "app/qimage_panes.h"
#include "app/window/main_window.h"
#include "app/window/pane_zoom.h"
#include "app/window/settings_dialog.h"
#include "app/window/status_texts.h"
#include "app/window/step_history.h"
#include "plot/mission_drawings.h"
#include "plot/paving_drawing.h"
#include "support/files.h"
#include "support/recording_views.h"
#include "support/temp_folder.h"

namespace {
namespace fs = std::filesystem;

class quiet_status : public mission_status {
 public:
  void show(const std::string&, bool) override {}
};

// The paving pane of each paving step of a mission, drawn straight from the reports of a
// run of it: the map the pane was cleared to, then every report of the step's paving.
std::vector<QImage> pavings_drawn(const fs::path& folder) {
  mission m;
  m.run.input_folder = folder;
  m.run.threads = 1;
  recording_localisation_view heard;
  std::ostringstream log;
  quiet_status quiet;
  GO(m, log, quiet, heard);
  std::vector<QImage> pictures;
  std::unique_ptr<qimage_canvas> canvas;
  std::unique_ptr<Repere> frame;
  std::unique_ptr<paving_drawing> drawing;
  for (const paving_report& r : heard.pieces.reports) {
    if (r.kind == "started") {
      if (canvas) pictures.push_back(canvas->image().copy());
      canvas = std::make_unique<qimage_canvas>(360, 200);
      frame = std::make_unique<Repere>(pane_frame(pane_sivia, *canvas));
      draw_map(*frame, m.obs.map);
      drawing = std::make_unique<paving_drawing>(*frame);
      drawing->started(r.piece);
    } else if (r.kind == "taken") {
      drawing->piece_taken(r.piece);
    } else if (r.kind == "kept") {
      drawing->piece_kept(r.piece);
    } else {
      drawing->result(r.piece);
    }
  }
  pictures.push_back(canvas->image().copy());
  return pictures;
}

bool holds_colour(const QImage& image, QRgb colour) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
  return false;
}

QImage rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

bool waits(const TForm1& form) {
  return QTest::qWaitFor([&] { return form.paused() || !form.running(); }, 120000);
}

TEST(WindowInspection, PausesStepsResumesAndShowsThePavingOfTheLatestAndOfAChosenStep) {
  temp_folder folder;
  copy_slow_mission(folder.path());
  const std::vector<QImage> expected = pavings_drawn(folder.path());
  const int first_paving = 9;  // the pool's window of 10 fills at step 9
  TForm1 form(folder.path(), 1);
  form.show();
  form.Button1Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.history()->size() > first_paving + 5; }, 120000));
  form.pause();
  ASSERT_TRUE(waits(form));
  ASSERT_TRUE(form.running()) << "the slow mission ended before the pause";
  const int paused_at = form.history()->size();
  // The window shows where the run waits, and the run takes no step while it does.
  pane_widget& paving = *form.images[pane_sivia];
  const auto shows_paving_of = [&](int step) {
    return QTest::qWaitFor(
        [&] { return rgb(paving.displayed()) == rgb(expected.at(step - first_paving)); });
  };
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return form.status_text().startsWith("Paused in the mission");
  })) << form.status_text().toStdString();
  EXPECT_TRUE(form.status_text().contains(" of 427 (437 samples)"))
      << form.status_text().toStdString();
  // The paving pane shows the latest paving, as its reports draw it, over the map.
  EXPECT_TRUE(shows_paving_of(paused_at - 1));
  EXPECT_TRUE(paving.showing_instead());
  EXPECT_TRUE(holds_colour(paving.displayed(), qRgb(255, 0, 0)));
  EXPECT_EQ(form.history()->size(), paused_at);

  // One step, and one only.
  form.one_step();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.history()->size() == paused_at + 1; }, 120000));
  ASSERT_TRUE(waits(form));
  EXPECT_TRUE(shows_paving_of(paused_at));
  EXPECT_EQ(form.history()->size(), paused_at + 1);

  // An earlier step chosen while paused: its paving, and a mark on the time panes.
  form.bar().step_box->setValue(first_paving + 2);
  EXPECT_EQ(form.inspector().chosen(), first_paving + 2);
  EXPECT_EQ(rgb(paving.displayed()), rgb(expected.at(2)));
  EXPECT_TRUE(form.bar().step_text().startsWith("Step 11 (dynamic, t = "))
      << form.bar().step_text().toStdString();
  EXPECT_TRUE(form.images[pane_diagramme]->showing_instead());

  form.resume();
  EXPECT_EQ(form.inspector().chosen(), -1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.running(); }, 120000));
  EXPECT_GT(form.history()->size(), paused_at + 1);
  // At the end every pane shows its bitmap again; the bitmaps are those of any run.
  for (int i = 0; i < pane_count; ++i) {
    EXPECT_FALSE(form.images[i]->showing_instead()) << pane_layouts[i].file;
    EXPECT_EQ(rgb(form.images[i]->displayed()),
              rgb(QImage(QString::fromStdString((folder / pane_layouts[i].file).string()))))
        << pane_layouts[i].file;
  }
  // After the run any step can be chosen; a click on a time pane chooses the step there.
  form.bar().slider->setValue(200);
  EXPECT_EQ(rgb(paving.displayed()), rgb(expected.at(200 - first_paving)));
  const kept_step s300 = form.history()->step(300);
  const world_ranges x_pane = default_ranges()[pane_x];
  const int column =
      static_cast<int>((s300.time - x_pane.x_lo) / (x_pane.x_hi - x_pane.x_lo) * 745 + 0.5);
  QTest::mouseClick(form.images[pane_x], Qt::LeftButton, {}, QPoint(column, 20));
  EXPECT_EQ(form.inspector().chosen(), 300);
  form.bar().latest->click();
  EXPECT_FALSE(paving.showing_instead());
}

// The wheel zooms the paving pane on screen and a double-click shows it whole again; the
// bitmap's picture stays as it is.
TEST(WindowInspection, ZoomsOnScreenOnly) {
  temp_folder folder;
  copy_mission("tiny-1", folder.path());
  TForm1 form(folder.path(), 1);
  form.Button1Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.running(); }, 120000));
  for (const pane_index i : {pane_sivia, pane_xy}) {
    pane_widget& pane = *form.images[i];
    const QImage before = pane.shown();
    pane.wheel_turned(QPoint(180, 100), 3);
    EXPECT_TRUE(pane.showing_instead()) << pane_layouts[i].file;
    EXPECT_NE(rgb(pane.displayed()), rgb(before)) << pane_layouts[i].file;
    pane.dragged(QPoint(40, -10));
    pane.double_clicked();
    EXPECT_FALSE(pane.showing_instead()) << pane_layouts[i].file;
    EXPECT_EQ(pane.shown(), before);
  }
  EXPECT_EQ(rgb(form.images[pane_sivia]->shown()),
            rgb(QImage(QString::fromStdString((folder / "Rsivia.bmp").string()))));

  pane_zoom zoom({0, 9, 0, 5}, 360, 200);
  zoom.zoom_at(90, 50, 4);
  EXPECT_NEAR(zoom.view().x_lo, 2.25 - 2.25 / 4, 1e-12);
  EXPECT_NEAR(zoom.view().y_hi, 3.75 + 1.25 / 4, 1e-12);
  zoom.pan_by(36, 0);  // a tenth of the pane to the right: the world follows the mouse
  EXPECT_NEAR(zoom.view().x_lo, 2.25 - 2.25 / 4 - 0.9 / 4, 1e-12);
  zoom.zoom_at(0, 0, 1.0 / 100);
  EXPECT_FALSE(zoom.zoomed()) << "no further out than the whole pane";
}

// Tells the history each step done, as the window's run does.
class history_feed : public mission_status {
 public:
  explicit history_feed(step_history& history) : history_(history) {}
  void show(const std::string&, bool) override {}
  void step_done(int sample, int, double time, const box& state) override {
    history_.step_done(sample, time, state);
  }

 private:
  step_history& history_;
};

// Past its cap the history lets the oldest pavings go and keeps every step's box.
TEST(WindowInspection, TheHistoryKeepsItsPiecesWithinItsCap) {
  temp_folder folder;
  copy_mission("tiny-1", folder.path());
  auto history = std::make_shared<step_history>(50);
  run_record run;
  run.input_folder = folder.path();
  run.output_folder = folder.path();
  run.outliers = true;
  history_feed feed(*history);
  const pane_set panes = make_panes();
  replay(run, refs_of(panes), feed, *history);
  ASSERT_EQ(history->size(), 15);
  std::size_t pieces = 0;
  int with_pieces = 0;
  for (int k = 0; k < history->size(); ++k) {
    const kept_step s = history->step(k);
    EXPECT_EQ(s.sample, k);
    EXPECT_EQ(s.paved, k >= 2);
    pieces += s.pieces.size();
    with_pieces += s.has_pieces;
    if (s.paved) EXPECT_FALSE(s.localised.is_empty());
  }
  EXPECT_LE(pieces, 50u);
  EXPECT_GT(with_pieces, 0);
  EXPECT_FALSE(history->step(2).has_pieces) << "the oldest go first";
  EXPECT_TRUE(history->step(14).has_pieces);
  EXPECT_EQ(history->window_of(14, 3).size(), 3u);
  EXPECT_TRUE(history->window_of(1, 3).empty());
}

TEST(WindowOptions, TheCommandLinesOptionsWriteWhatTavorinWrites) {
  temp_folder folder, out, headless;
  copy_mission("tiny-1", folder.path());
  TForm1 form(folder.path(), 1, out.path());
  form.set_png(true);
  form.set_table(out / "steps.csv");
  form.set_fit(true);
  form.set_overrides({"range_error=0.2"});
  form.Button1Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.running(); }, 120000));
  EXPECT_TRUE(form.status_text().contains("The table of estimates: "))
      << form.status_text().toStdString();

  run_record run;
  run.input_folder = folder.path();
  run.output_folder = headless.path();
  run.threads = 1;
  run.png = true;
  run.csv = headless / "steps.csv";
  run.fit = true;
  run.overrides = {"range_error=0.2"};
  quiet_status quiet;
  qimage_source qt_panes;
  run_headless(run, quiet, qt_panes);
  EXPECT_EQ(names_in(out.path()), names_in(headless.path()));
  // observer.effective.txt's first line names the folder of the run, and run.json records the
  // run's own folders and start.
  for (const std::string& name : names_in(headless.path()))
    if (name != "observer.effective.txt" && name != "run.json")
      EXPECT_EQ(read_file(out / name), read_file(headless / name)) << name;
  EXPECT_EQ(lines_of(read_file(out / "observer.effective.txt")).size(),
            lines_of(read_file(headless / "observer.effective.txt")).size());
}

TEST(SettingsDialog, TakesOverridesHeldToTheLimitsOfARun) {
  temp_folder folder;
  copy_mission("tiny-1", folder.path());
  settings_dialog dialog(folder.path(), {"range_error=0.25"}, nullptr);
  EXPECT_EQ(dialog.field("range_error")->text(), "0.25");
  EXPECT_EQ(dialog.overrides(), (std::vector<std::string>{"range_error=0.25"}));
  struct bad {
    const char* name;
    const char* value;
    const char* says;
  };
  const bad cases[] = {
      {"outlier_count", "3", "outlier_count must lie between 0 and window_size - 1 = 2"},
      {"window_size", "many", "expects a whole number"},
      {"heading_noise", "nan", "expects a finite real number"},
  };
  for (const bad& c : cases) {
    SCOPED_TRACE(c.name);
    const QString was = dialog.field(c.name)->text();
    dialog.field(c.name)->setText(c.value);
    EXPECT_FALSE(dialog.check());
    EXPECT_TRUE(dialog.fault().contains(c.says)) << dialog.fault().toStdString();
    dialog.field(c.name)->setText(was);
  }
  dialog.field("window_size")->setText("5");
  EXPECT_TRUE(dialog.check());
  EXPECT_TRUE(dialog.fault().isEmpty());
  EXPECT_EQ(dialog.overrides(), (std::vector<std::string>{"window_size=5", "range_error=0.25"}));
}

// The status bar counts steps and samples as the summary does, and says when the paving
// found no pose.
TEST(WindowStatus, CountsAsTheSummaryDoesAndSaysWhenTheStateRestarted) {
  const QString going = progress_text("m", 209, 437, 16.72, 0, false);
  EXPECT_TRUE(going.endsWith(": step 210 of 427 (437 samples), t = 16.72")) << going.toStdString();
  EXPECT_TRUE(progress_text("m", 9, 437, 1.3, 2, true).contains(", 2 resets (no pose agreed"));

  temp_folder folder;
  for (const char* file : {"observer.txt", "data.txt"})
    fs::copy_file(fs::path(TAVORIN_SOURCE_DIR) / "examples" / "pool" / file, folder / file);
  TForm1 form(folder.path(), 1);
  form.set_overrides({"range_error=0.02"});
  form.Button1Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.running(); }, 120000));
  EXPECT_TRUE(form.status_text().startsWith(
      "No solution at sample 10 (t = 1.43): no pose agreed with the readings within their bounds, "
      "and the initial box the state restarted from is wider than 5 and the run ended there (437 "
      "samples, 10 static and 1 dynamic steps, 2 resets)."))
      << form.status_text().toStdString();
  EXPECT_EQ(form.history()->resets(), 2);
}
}  // namespace
