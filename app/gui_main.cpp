// The desktop window: `tavorin-gui [--run] [MISSION_FOLDER]` opens the window on the
// mission of the folder (the working directory by default); --run presses Start at once.
#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QTimer>
#include <exception>
#include <filesystem>

#include "app/window/main_window.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Tavorin");
  QApplication::setApplicationDisplayName("Tavorin");

  QCommandLineParser parser;
  parser.setApplicationDescription("Replays a recorded mission and localises the vehicle.");
  parser.addHelpOption();
  const QCommandLineOption run("run", "Press Start as soon as the window opens.");
  parser.addOption(run);
  parser.addPositionalArgument("folder", "The mission folder (default: the working directory).");
  parser.process(application);
  const QStringList folders = parser.positionalArguments();
  const std::filesystem::path folder = folders.isEmpty()
                                           ? std::filesystem::current_path()
                                           : std::filesystem::path(folders[0].toStdString());
  try {
    TForm1 form(folder);
    form.showMaximized();
    if (parser.isSet(run)) QTimer::singleShot(0, &form, [&form] { form.Button1Click(); });
    return QApplication::exec();
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, "Tavorin", QString::fromStdString(e.what()));
    return 1;
  }
}
