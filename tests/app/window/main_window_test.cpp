// The window as a user drives it: Start runs the mission of its folder and saves the
// panes there, the same files as a run without the window, the button stays hidden until a
// click on the window background, and a click on a pane does not bring it back.
#include "app/window/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>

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
