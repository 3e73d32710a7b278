// The desktop window: `tavorin-gui [--run] [--threads N] [MISSION_FOLDER]` opens the window
// on the mission of the folder (the working directory by default); --run presses Start at
// once; --threads sets how many threads share the estimator's pavings (0, the default, for
// the cores available).
#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QTimer>
#include <exception>
#include <filesystem>
#include <iostream>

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
  const QCommandLineOption threads(
      "threads", "Threads that share the estimator's pavings (0: the cores available).", "N", "0");
  parser.addOption(threads);
  parser.addPositionalArgument("folder", "The mission folder (default: the working directory).");
  parser.process(application);
  bool whole = false;
  const int thread_count = parser.value(threads).toInt(&whole);
  if (!whole || thread_count < 0) {
    std::cerr << "tavorin-gui: --threads expects a whole number of at least 0, not \""
              << parser.value(threads).toStdString() << "\"\n";
    return 2;
  }
  const QStringList folders = parser.positionalArguments();
  const std::filesystem::path folder = folders.isEmpty()
                                           ? std::filesystem::current_path()
                                           : std::filesystem::path(folders[0].toStdString());
  try {
    TForm1 form(folder, thread_count);
    form.showMaximized();
    if (parser.isSet(run)) QTimer::singleShot(0, &form, [&form] { form.Button1Click(); });
    return QApplication::exec();
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, "Tavorin", QString::fromStdString(e.what()));
    return 1;
  }
}
