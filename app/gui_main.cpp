// The desktop window: `tavorin-gui [--run] [--threads N] [MISSION_FOLDER]` opens the window
// on the mission of the folder (the working directory by default); --run presses Start at
// once; --threads sets how many threads share the estimator's pavings (0, the default, for
// the cores available). SIGINT, SIGTERM and SIGHUP end it with 128 + the signal; a run
// going then stops first and leaves its folder as it was.
#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/printable_text.h"
#include "app/stop_signals.h"
#include "app/window/main_window.h"

namespace {
// The folder as the bytes it was given in: Qt's arguments are text, which a name that is
// no UTF-8 does not survive. The argument whose text is the folder's is the one.
std::filesystem::path folder_argument(int argc, char** argv, const QString& folder) {
  for (int k = argc - 1; k > 0; --k)
    if (QString::fromLocal8Bit(argv[k]) == folder) return argv[k];
  return folder.toStdString();
}
}  // namespace

int main(int argc, char** argv) {
  catch_stop_signals();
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
  const std::filesystem::path folder =
      folders.isEmpty() ? std::filesystem::current_path() : folder_argument(argc, argv, folders[0]);
  try {
    TForm1 form(folder, thread_count);
    // A signal while no run goes ends the program here; during a run, the run stops first.
    QSocketNotifier stop(stop_signal_fd(), QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, [&form, &stop] {
      stop.setEnabled(false);
      if (form.running()) return;
      const run_stopped stopped(stop_signal());
      std::cerr << "tavorin-gui: " << stopped.what() << "\n";
      QApplication::exit(stopped.exit_code());
    });
    form.showMaximized();
    if (parser.isSet(run)) QTimer::singleShot(0, &form, [&form] { form.Button1Click(); });
    return QApplication::exec();
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, "Tavorin", QString::fromStdString(printable(e.what())));
    return 1;
  }
}
