// The window as a user drives it: Start runs the mission of its folder and saves the
// panes there, the same files as a run without the window, the button stays hidden until a
// click on the window background, and a click on a pane does not bring it back. Closing the
// window or a signal stops a run, which leaves the folder as it was.
#include "app/window/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "../child_process.h"
#include "../mission_copy.h"
#include "support/files.h"
#include "support/golden_outputs.h"
#include "support/temp_folder.h"

namespace {
namespace fs = std::filesystem;

void copy_mission(const fs::path& from, const fs::path& to) {
  for (const char* file : {"observer.txt", "data.txt"}) fs::copy_file(from / file, to / file);
}

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override { copy_mission(reference, folder.path()); }

  const fs::path reference = reference_mission("tiny-1");
  temp_folder folder;
};

TEST_F(MainWindow, StartRunsTheMissionAndSavesTheNinePanes) {
  TForm1 form(folder.path());
  form.show();
  EXPECT_EQ(form.Edit1->text().toStdString(), "Edit1");
  EXPECT_FALSE(form.Button1->isHidden());

  QTest::mouseClick(form.Button1, Qt::LeftButton);

  EXPECT_TRUE(form.Button1->isHidden());
  EXPECT_EQ(read_file(folder / "info.txt"), read_file(reference / "info.txt"));
  for (const pane_layout& pane : pane_layouts) {
    const QImage saved(QString::fromStdString((folder / pane.file).string()));
    EXPECT_EQ(saved.width(), pane.width) << pane.file;
    EXPECT_EQ(saved.height(), pane.height) << pane.file;
  }
  // The dynamic phase shows the time cut to hundredths.
  EXPECT_TRUE(form.Edit1->text().startsWith("t = ")) << form.Edit1->text().toStdString();
}

// The panes the window shows are the ones it saves: a run from the window leaves the very
// log and bitmaps that are kept for the mission.
TEST(MainWindowOutputs, AreTheKeptOnesOfTheMission) {
  const auto pillars =
      std::find_if(std::begin(golden_missions), std::end(golden_missions),
                   [](const golden_mission& m) { return std::string(m.name) == "pillars"; });
  ASSERT_NE(pillars, std::end(golden_missions));
  temp_folder folder;
  copy_mission(golden_input(*pillars), folder.path());
  TForm1 form(folder.path());
  form.show();
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  EXPECT_TRUE(matches_golden(folder.path(), *pillars));
}

TEST_F(MainWindow, OnlyAClickOnTheBackgroundBringsStartBack) {
  TForm1 form(folder.path());
  form.show();
  form.Button1Click();
  ASSERT_TRUE(form.Button1->isHidden());

  QTest::mouseClick(form.images[0], Qt::LeftButton);
  EXPECT_TRUE(form.Button1->isHidden());

  QWidget* background = form.images[0]->parentWidget();
  QTest::mouseClick(background, Qt::LeftButton, {}, QPoint(1000, 300));
  EXPECT_FALSE(form.Button1->isHidden());
}

// The earlier files of the folder, to see that a stopped run leaves them.
void write_earlier_run(const fs::path& folder) {
  write_file(folder / "info.txt", "earlier log");
  write_file(folder / "Rsivia.bmp", "earlier picture");
}

void expect_earlier_run(const fs::path& folder) {
  EXPECT_EQ(names_in(folder),
            (std::set<std::string>{"observer.txt", "data.txt", "info.txt", "Rsivia.bmp"}));
  EXPECT_EQ(read_file(folder / "info.txt"), "earlier log");
  EXPECT_EQ(read_file(folder / "Rsivia.bmp"), "earlier picture");
}

TEST_F(MainWindow, ClosingItStopsTheRunWhichLeavesTheFolderAsItWas) {
  write_earlier_run(folder.path());
  TForm1 form(folder.path());
  form.show();
  // The window is asked to close as soon as the run lets the window system's requests in.
  QTimer::singleShot(0, &form, [&form] { form.close(); });
  form.Button1Click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.running());
  expect_earlier_run(folder.path());
}

// The program itself in the background, its output in files.
struct background_window {
  background_window(const fs::path& cwd, const std::vector<std::string>& args)
      : io("-io"), child(cwd, with_binary(args), io / "out", io / "err") {}
  static std::vector<std::string> with_binary(std::vector<std::string> args) {
    args.insert(args.begin(), TAVORIN_GUI);
    return args;
  }
  // What it wrote to stderr, Qt's own notices left out.
  std::string err() const {
    std::string ours;
    for (const std::string& line : lines_of(read_file(io / "err")))
      if (line.rfind("tavorin-gui: ", 0) == 0) ours += line + "\n";
    return ours;
  }

  temp_folder io;
  child_process child;
};

TEST_F(MainWindow, ASignalDuringARunStopsItAndEndsTheProgram) {
  copy_slow_mission(folder.path());
  write_earlier_run(folder.path());
  background_window run(folder.path(), {"--run", "--threads", "1", "."});
  ASSERT_TRUE(wait_until([&] { return holds_run_folder(folder.path()); }));
  run.child.signal(SIGTERM);
  EXPECT_EQ(run.child.wait(), 128 + SIGTERM);
  EXPECT_FALSE(run.child.ended_by_signal());
  EXPECT_EQ(run.err(), "tavorin-gui: stopped by SIGTERM; the folder was left as it was\n");
  expect_earlier_run(folder.path());
}

// The folder is taken as the bytes it is given in; a signal once the run is over ends the
// program too.
TEST_F(MainWindow, RunsInAFolderWhoseNameIsNoUtf8AndEndsOnASignalWhenIdle) {
  const fs::path odd = folder / "m\xff\xfe";
  fs::create_directories(odd);
  copy_mission(reference, odd);
  background_window run(folder.path(), {"--run", "m\xff\xfe"});
  ASSERT_TRUE(wait_until([&] { return fs::exists(odd / "info.txt"); }));
  run.child.signal(SIGHUP);
  EXPECT_EQ(run.child.wait(), 128 + SIGHUP);
  EXPECT_FALSE(run.child.ended_by_signal());
  EXPECT_EQ(run.err(), "tavorin-gui: stopped by SIGHUP\n");
  EXPECT_EQ(read_file(odd / "info.txt"), read_file(reference / "info.txt"));
  EXPECT_EQ(names_in(odd).size(), pane_layouts.size() + 3);
}

TEST_F(MainWindow, ABrokenMissionIsShownInTheStatusField) {
  write_file(folder / "observer.txt", "0\n");
  TForm1 form(folder.path());
  EXPECT_NE(form.Edit1->text().toStdString().find("observer.txt:1"), std::string::npos)
      << form.Edit1->text().toStdString();
}
}  // namespace

// Widgets need the application object for the whole run, and it must go before Qt's own
// globals do, so it lives in main rather than in a static. Without a display the tests
// draw off screen.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
