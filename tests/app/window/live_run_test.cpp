// A run from the window goes on a thread of its own: while a long mission runs, the event
// loop keeps turning and the panes come to the screen as they are drawn, and the run leaves
// the very files a run without the window writes. The program's command line follows that
// of tavorin.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "../child_process.h"
#include "../mission_copy.h"
#include "app/qimage_panes.h"
#include "app/window/main_window.h"
#include "files/build_version.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace {
namespace fs = std::filesystem;

class quiet_status : public mission_status {
 public:
  void show(const std::string&, bool) override {}
};

bool all_white(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != 0xFFFFFFFFu) return false;
  return true;
}

TEST(LiveRun, KeepsTheEventLoopTurningAndWritesWhatTheHeadlessRunWrites) {
  temp_folder folder, headless;
  copy_slow_mission(folder.path());
  TForm1 form(folder.path(), 1);
  form.show();

  // The event loop's liveness is counted, not timed: a loop that stands still while the run
  // goes on sees few of the run's states, one that keeps turning sees the time move on and
  // on in the status field.
  int ticks = 0;
  std::set<std::string> times_seen;
  bool drawn_during_run = false;
  QTimer beat;
  QObject::connect(&beat, &QTimer::timeout, [&] {
    ++ticks;
    if (form.running()) times_seen.insert(form.Edit1->text().toStdString());
    if (form.running() && !all_white(form.images[pane_d]->shown())) drawn_during_run = true;
  });
  beat.start(10);
  form.Button1Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.running(); }, 120000));
  beat.stop();

  EXPECT_GT(ticks, 20) << "the run should take a while";
  EXPECT_GE(times_seen.size(), 10u) << "the event loop stood still while the run went on";
  EXPECT_TRUE(drawn_during_run) << "the panes came to the screen only at the end";

  run_record options;
  options.input_folder = folder.path();
  options.output_folder = headless.path();
  options.threads = 1;
  quiet_status quiet;
  qimage_source qt_panes;
  run_headless(options, quiet, qt_panes);
  for (const char* name : {"info.txt", "Rsivia.bmp", "Rchenille.bmp", "Rdiagramme.bmp", "Rd.bmp",
                           "Rx.bmp", "Ry.bmp", "Rtheta.bmp", "Rv.bmp", "Rxy.bmp"})
    EXPECT_EQ(read_file(folder / name), read_file(headless / name)) << name;
}

// The menu's toggles give the window's run the outward rounding of tavorin --guaranteed and
// the window of --sound-window; turning the guaranteed bounds on turns the sound window on.
TEST(LiveRun, TheTogglesWriteWhatAHeadlessRunOfTheSameModeWrites) {
  struct mode {
    bool guaranteed;
    std::optional<bool> sound;  // unset: as turning the guaranteed bounds on leaves it
    bool sound_run;             // the headless run's window
  };
  const mode modes[] = {{true, {}, true}, {true, false, false}, {false, true, true}};
  const std::string nearest = read_file(reference_mission("tiny-1") / "info.txt");
  for (const mode& m : modes) {
    SCOPED_TRACE(std::string(m.guaranteed ? "guaranteed" : "nearest") +
                 (m.sound_run ? ", sound window" : ", plain window"));
    temp_folder folder, headless;
    copy_mission("tiny-1", folder.path());
    TForm1 form(folder.path(), 1);
    form.set_guaranteed(m.guaranteed);
    if (m.sound) form.set_sound_window(*m.sound);
    EXPECT_EQ(form.sound_window(), m.sound_run);
    form.Button1Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.running(); }, 120000));

    run_record options;
    options.input_folder = folder.path();
    options.output_folder = headless.path();
    options.draw = false;
    options.guaranteed = m.guaranteed;
    options.sound_window = m.sound_run;
    quiet_status quiet;
    qimage_source qt_panes;
    run_headless(options, quiet, qt_panes);
    EXPECT_EQ(read_file(folder / "info.txt"), read_file(headless / "info.txt"));
    EXPECT_NE(read_file(folder / "info.txt"), nearest);
  }
}

struct gui_result {
  int code;
  std::string out, err;
};

gui_result run_gui(const fs::path& cwd, const std::vector<std::string>& args) {
  background_program gui(TAVORIN_GUI, cwd, args);
  const int code = gui.child.wait();
  std::string err;
  // Qt's own notices left out.
  for (const std::string& line : lines_of(gui.err()))
    if (line.rfind("QStandardPaths:", 0) != 0) err += line + "\n";
  return {code, read_file(gui.io / "out"), err};
}

TEST(GuiCommandLine, FollowsTheConventionsOfTheCommandLine) {
  temp_folder cwd;
  const gui_result help = run_gui(cwd.path(), {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--quit-when-done"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.rfind("Usage: tavorin-gui", 0), 0) << help.out;

  const gui_result version = run_gui(cwd.path(), {"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, version_line("tavorin-gui") + "\n");

  const struct {
    std::vector<std::string> args;
    const char* message;
  } mistakes[] = {
      {{"--bogus"}, "tavorin-gui: Unknown option 'bogus'."},
      {{"--threads", "x"}, "tavorin-gui: --threads expects a whole number"},
      {{"a", "b"}, "tavorin-gui: one mission folder at most"},
      {{"--set", "window_sise=4", TAVORIN_SOURCE_DIR "/examples/pool"},
       "tavorin-gui: window_sise=4: unknown setting \"window_sise\""},
  };
  for (const auto& m : mistakes) {
    const gui_result r = run_gui(cwd.path(), m.args);
    EXPECT_EQ(r.code, 2) << m.message;
    EXPECT_EQ(r.err.rfind(m.message, 0), 0) << r.err;
  }
}

// The options the window shares with tavorin: the output folder, the table, PNG copies,
// overrides and fitted panes.
TEST(GuiCommandLine, TakesTheOptionsOfTavorin) {
  temp_folder cwd;
  copy_mission("tiny-1", cwd.path());
  const gui_result r =
      run_gui(cwd.path(), {"--run", "--quit-when-done", "-o", "out", "--csv", "steps.csv", "--png",
                           "--fit", "--set", "range_error=0.2", "."});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(cwd / "steps.csv"));
  for (const char* name : {"info.txt", "Rsivia.bmp", "Rsivia.png", "observer.effective.txt"})
    EXPECT_TRUE(fs::exists(cwd / "out" / name)) << name;
  EXPECT_NE(read_file(cwd / "out" / "observer.effective.txt").find("with range_error=0.2"),
            std::string::npos);
}

// With no mission in the working directory the window opens the bundled example and writes
// its results there, as the command line does.
TEST(GuiCommandLine, OpensTheBundledExampleWhenTheWorkingDirectoryHoldsNoMission) {
  temp_folder cwd;
  const gui_result r = run_gui(cwd.path(), {"--run", "--quit-when-done"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("opening the bundled example mission"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(cwd / "info.txt"),
            read_file(fs::path(TAVORIN_SOURCE_DIR) / "tests/data/golden/pool/info.txt"));
}
}  // namespace
