// The window as a user drives it: Start runs the mission of its folder and saves the
// panes there, the button stays hidden until a click on the window background, and a
// click on a pane does not bring it back.
#include "app/window/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
namespace fs = std::filesystem;

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("tavorin-window-" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* file : {"observer.txt", "data.txt"})
      fs::copy_file(reference / file, folder / file);
  }
  void TearDown() override { fs::remove_all(folder); }

  const fs::path reference = fs::path(TAVORIN_TEST_DATA) / "reference" / "tiny-1";
  fs::path folder;
};

TEST_F(MainWindow, StartRunsTheMissionAndSavesTheNinePanes) {
  TForm1 form(folder);
  form.show();
  EXPECT_EQ(form.Edit1->text().toStdString(), "Edit1");
  EXPECT_FALSE(form.Button1->isHidden());

  QTest::mouseClick(form.Button1, Qt::LeftButton);

  EXPECT_TRUE(form.Button1->isHidden());
  EXPECT_EQ(read_all(folder / "info.txt"), read_all(reference / "info.txt"));
  for (const pane_layout& pane : pane_layouts) {
    const QImage saved(QString::fromStdString((folder / pane.file).string()));
    EXPECT_EQ(saved.width(), pane.width) << pane.file;
    EXPECT_EQ(saved.height(), pane.height) << pane.file;
  }
  // The dynamic phase shows the time cut to hundredths.
  EXPECT_TRUE(form.Edit1->text().startsWith("t = ")) << form.Edit1->text().toStdString();
}

TEST_F(MainWindow, OnlyAClickOnTheBackgroundBringsStartBack) {
  TForm1 form(folder);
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
  std::ofstream(folder / "observer.txt") << "0\n";
  TForm1 form(folder);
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
