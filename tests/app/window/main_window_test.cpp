// The window as a user drives it: Start runs the mission of its folder and saves the
// panes there, the same files as a run without the window, each pane then showing what its
// bitmap holds; the button stays hidden until a click on the window background, and a click
// on a pane does not bring it back. Closing the window or a signal stops a run, which leaves
// the folder as it was. The status bar says how a run ended and where its files went.
#include "app/window/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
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
#include "files/folder_lock.h"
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

bool run_ends(const TForm1& form) {
  return QTest::qWaitFor([&form] { return !form.running(); }, 120000);
}

// Each pane on screen holds the pixels of the bitmap saved from it.
void expect_panes_show_their_bitmaps(const TForm1& form, const fs::path& folder) {
  for (int i = 0; i < pane_count; ++i) {
    const QImage saved(QString::fromStdString((folder / pane_layouts[i].file).string()));
    EXPECT_EQ(form.images[i]->shown().convertToFormat(QImage::Format_RGB32),
              saved.convertToFormat(QImage::Format_RGB32))
        << pane_layouts[i].file;
  }
}

TEST_F(MainWindow, StartRunsTheMissionAndSavesTheNinePanes) {
  TForm1 form(folder.path());
  form.show();
  EXPECT_EQ(form.Edit1->text().toStdString(), "Press Start");
  EXPECT_FALSE(form.Button1->isHidden());

  QTest::mouseClick(form.Button1, Qt::LeftButton);
  EXPECT_TRUE(form.running());
  ASSERT_TRUE(run_ends(form));

  EXPECT_TRUE(form.Button1->isHidden());
  EXPECT_EQ(read_file(folder / "info.txt"), read_file(reference / "info.txt"));
  expect_panes_show_their_bitmaps(form, folder.path());
  EXPECT_TRUE(form.status_text().contains("info.txt and the nine pictures were written to " +
                                          QString::fromStdString(folder.path().string())))
      << form.status_text().toStdString();
  for (const pane_layout& pane : pane_layouts) {
    const QImage saved(QString::fromStdString((folder / pane.file).string()));
    EXPECT_EQ(saved.width(), pane.width) << pane.file;
    EXPECT_EQ(saved.height(), pane.height) << pane.file;
  }
  // The dynamic phase shows the time cut to hundredths.
  EXPECT_TRUE(form.Edit1->text().startsWith("t = ")) << form.Edit1->text().toStdString();
}

// The panes the window shows are the ones it saves: a run from the window leaves the very
// log and bitmaps that are kept for the mission, and shows them on its panes. A lost run
// says so, with its step.
TEST(MainWindowOutputs, AreTheKeptOnesOfTheMission) {
  const struct {
    const char* name;
    const char* status;
  } cases[] = {
      {"pillars", "Mission done: "},
      {"lshape-no-outliers", "No solution at sample 35 (t = "},
  };
  for (const auto& c : cases) {
    const auto kept =
        std::find_if(std::begin(golden_missions), std::end(golden_missions),
                     [&c](const golden_mission& m) { return std::string(m.name) == c.name; });
    ASSERT_NE(kept, std::end(golden_missions));
    temp_folder folder;
    copy_mission(golden_input(*kept), folder.path());
    TForm1 form(folder.path());
    form.show();
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    ASSERT_TRUE(run_ends(form));
    EXPECT_TRUE(matches_golden(folder.path(), *kept)) << c.name;
    expect_panes_show_their_bitmaps(form, folder.path());
    EXPECT_TRUE(form.status_text().startsWith(c.status)) << form.status_text().toStdString();
  }
}

// A run of another mission in the same window starts from white panes: it saves its own
// pictures, not those of the run before drawn over.
TEST_F(MainWindow, ASecondRunOfAnotherMissionSavesItsOwnPictures) {
  const auto kept =
      std::find_if(std::begin(golden_missions), std::end(golden_missions),
                   [](const golden_mission& m) { return std::string(m.name) == "pool-1"; });
  ASSERT_NE(kept, std::end(golden_missions));
  TForm1 form(folder.path());
  form.Button1Click();
  ASSERT_TRUE(run_ends(form));
  temp_folder second;
  copy_mission(golden_input(*kept), second.path());
  ASSERT_TRUE(form.open_mission(second.path()));
  form.Button1Click();
  ASSERT_TRUE(run_ends(form));
  EXPECT_TRUE(matches_golden(second.path(), *kept));
  expect_panes_show_their_bitmaps(form, second.path());
}

TEST_F(MainWindow, OnlyAClickOnTheBackgroundBringsStartBack) {
  TForm1 form(folder.path());
  form.show();
  form.Button1Click();
  ASSERT_TRUE(form.Button1->isHidden());
  ASSERT_TRUE(run_ends(form));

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
  copy_slow_mission(folder.path());
  write_earlier_run(folder.path());
  TForm1 form(folder.path(), 1);
  form.show();
  form.Button1Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return holds_run_folder(folder.path()); }));
  // A background click while the run goes does not bring Start back.
  QTest::mouseClick(form.images[0]->parentWidget(), Qt::LeftButton, {}, QPoint(1000, 300));
  EXPECT_TRUE(form.Button1->isHidden());
  form.close();
  EXPECT_TRUE(form.isVisible()) << "closes once the run has stopped";
  ASSERT_TRUE(run_ends(form));
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.running());
  expect_earlier_run(folder.path());
}

// The program itself in the background, its output in files.
struct background_window : background_program {
  background_window(const fs::path& cwd, const std::vector<std::string>& args)
      : background_program(TAVORIN_GUI, cwd, args) {}
  // What it wrote to stderr, Qt's own notices left out.
  std::string err() const {
    std::string ours;
    for (const std::string& line : lines_of(background_program::err()))
      if (line.rfind("tavorin-gui: ", 0) == 0) ours += line + "\n";
    return ours;
  }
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
  EXPECT_EQ(names_in(odd).size(), pane_layouts.size() + 4);
}

// At start-up, and when another folder is opened: the whole message in the status bar and
// in a dialog; a bad folder opened leaves the window with the mission it had.
TEST_F(MainWindow, TheEndOfARunCountsTheLinesOfDataTxtThatWereRepaired) {
  std::string data = read_file(folder / "data.txt");
  std::size_t fourth = 0;  // where the line after the first sample starts
  for (int line = 0; line < 3; ++line) fourth = data.find('\n', fourth) + 1;
  data.insert(fourth, "0.1 deep\n0.2 deeper\n");
  write_file(folder / "data.txt", data);
  TForm1 form(folder.path());
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  ASSERT_TRUE(run_ends(form));
  const std::string status = form.status_text().toStdString();
  EXPECT_NE(
      status.find("warnings on data.txt, the first: " + (folder / "data.txt").string() + ":4: "),
      std::string::npos)
      << status;
}

// The window's run takes the folder's lock as the command line's does: while another run
// holds the folder, Start is refused with the reason and writes nothing.
TEST_F(MainWindow, ARunIntoAFolderAnotherRunHoldsIsRefused) {
  const std::set<std::string> before = names_in(folder.path());
  {
    const folder_lock other(folder.path(), folder_lock::kind::exclusive);
    TForm1 form(folder.path());
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    ASSERT_TRUE(run_ends(form));
    const std::string status = form.status_text().toStdString();
    EXPECT_NE(status.find(": another run (or a Tavorin tool) is writing into this folder; try "
                          "again once it has ended"),
              std::string::npos)
        << status;
    for (QMessageBox* box : form.findChildren<QMessageBox*>()) delete box;
  }
  EXPECT_EQ(names_in(folder.path()), before);
}

TEST_F(MainWindow, ABrokenMissionIsShownInTheStatusFieldTheStatusBarAndADialog) {
  const auto dialog_text = [](const TForm1& form) {
    QString text;
    EXPECT_TRUE(QTest::qWaitFor([&] {
      const auto boxes = form.findChildren<QMessageBox*>();
      if (!boxes.isEmpty()) text = boxes.back()->text();
      return !boxes.isEmpty();
    })) << "no dialog came";
    for (QMessageBox* box : form.findChildren<QMessageBox*>()) delete box;
    return text.toStdString();
  };
  write_file(folder / "observer.txt", "0\n");
  TForm1 form(folder.path());
  const std::string status = form.status_text().toStdString();
  EXPECT_EQ(status.rfind((folder / "observer.txt").string() + ":1", 0), 0) << status;
  EXPECT_NE(form.Edit1->text().toStdString().find("observer.txt:1"), std::string::npos)
      << form.Edit1->text().toStdString();
  EXPECT_EQ(dialog_text(form), status);

  temp_folder good;
  copy_mission(reference, good.path());
  EXPECT_TRUE(form.open_mission(good.path()));
  EXPECT_EQ(form.mission_folder(), good.path());
  EXPECT_FALSE(form.open_mission(good / "missing"));
  EXPECT_EQ(form.mission_folder(), good.path());
  EXPECT_NE(dialog_text(form).find("missing: the mission folder cannot be read"),
            std::string::npos);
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
