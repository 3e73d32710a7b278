// The desktop window: `tavorin-gui [--run] [--quit-when-done] [--threads N] [--guaranteed]
// [--sound-window | --no-sound-window] [-o DIR] [--csv FILE] [--png] [--set NAME=VALUE]...
// [--fit] [MISSION_FOLDER]` opens the window on the mission of the folder (the working
// directory by default, the bundled example when that holds no mission, its results then
// going to the working directory); -o, --csv, --png, --set and --fit are those of tavorin,
// set in the Mission menu for every run of the window; --run presses Start once the window shows;
// --quit-when-done ends the program when a run ends, with 0, or 2 when the run failed, and prints
// the status bar's last text; --threads sets how many threads share the estimator's pavings (0, the
// default, for the cores available); --guaranteed starts with the menu's outward-rounding toggle
// on, and with it the sound window's, which --sound-window and --no-sound-window set themselves.
// --help and
// --version exit 0; a bad command line exits 2. SIGINT, SIGTERM and SIGHUP end it with 128 +
// the signal; a run going then stops first and leaves its folder as it was.
#include <QApplication>
#include <QCommandLineParser>
#include <QEvent>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/bundled_example.h"
#include "app/printable_text.h"
#include "app/stop_signals.h"
#include "app/window/main_window.h"
#include "files/build_version.h"
#include "mission/effective_observer.h"

namespace fs = std::filesystem;

namespace {
// The folder as the bytes it was given in: Qt's arguments are text, which a name that is
// no UTF-8 does not survive. The argument whose text is the folder's is the one.
fs::path folder_argument(int argc, char** argv, const QString& folder) {
  for (int k = argc - 1; k > 0; --k)
    if (QString::fromLocal8Bit(argv[k]) == folder) return argv[k];
  return folder.toStdString();
}

// Presses Start once the form has been painted, so that a run from the command line starts
// on a window in view, as one started with a click does.
class press_start_when_painted : public QObject {
 public:
  press_start_when_painted(TForm1& form, bool wanted) : form_(form) {
    if (wanted) form_.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      form_.removeEventFilter(this);
      QTimer::singleShot(0, &form_, [this] { form_.Button1Click(); });
    }
    return false;
  }

 private:
  TForm1& form_;
};

struct command_line {
  bool run = false;
  bool quit_when_done = false;
  bool guaranteed = false;
  std::optional<bool> sound_window;  // unset: as the guaranteed toggle has it
  int threads = 0;
  fs::path folder;  // empty: the working directory, or the bundled example
  fs::path output, csv;
  bool png = false, fit = false;
  std::vector<std::string> overrides;
};

// Reads the command line before the window system is reached, so that --help, --version
// and mistakes need no display. Returns the exit code when the program ends here, else -1.
int read_command_line(int argc, char** argv, command_line& line) {
  QStringList arguments;
  for (int k = 0; k < argc; ++k) arguments << QString::fromLocal8Bit(argv[k]);
  QCommandLineParser parser;
  parser.setApplicationDescription("Replays a recorded mission and localises the vehicle.");
  const QCommandLineOption help({"h", "help"}, "Show this help and exit.");
  const QCommandLineOption version("version", "Show the version and exit.");
  const QCommandLineOption run("run", "Press Start as soon as the window shows.");
  const QCommandLineOption quit("quit-when-done",
                                "End the program when a run ends, printing how it ended: 0 when "
                                "it wrote its files, 2 when it failed.");
  const QCommandLineOption threads(
      "threads", "Threads that share the estimator's pavings (0: the cores available).", "N", "0");
  const QCommandLineOption guaranteed(
      "guaranteed", "Start with the Guaranteed bounds toggle on: every bound rounded outward.");
  const QCommandLineOption sound(
      "sound-window",
      "Start with the Sound window toggle on: the window carries the drift bounds (on with "
      "--guaranteed unless --no-sound-window).");
  const QCommandLineOption plain("no-sound-window", "Start with the Sound window toggle off.");
  const QCommandLineOption output({"o", "output"},
                                  "The folder for info.txt, the pictures and the tables (default: "
                                  "the mission folder).",
                                  "DIR");
  const QCommandLineOption csv("csv", "Write one row per step to this file.", "FILE");
  const QCommandLineOption png("png", "Write PNG copies of the nine bitmaps.");
  const QCommandLineOption set("set", "Override a setting of observer.txt (repeatable).",
                               "NAME=VALUE");
  const QCommandLineOption fit("fit", "Fit the panes to the map and the mission's duration.");
  parser.addOptions(
      {help, version, run, quit, threads, guaranteed, sound, plain, output, csv, png, set, fit});
  parser.addPositionalArgument(
      "folder",
      "The mission folder (default: the working directory; the bundled example when that "
      "holds no observer.txt or data.txt).");
  if (!parser.parse(arguments)) {
    std::cerr << "tavorin-gui: " << parser.errorText().toStdString()
              << "\nRun with --help for more information.\n";
    return 2;
  }
  if (parser.isSet(help)) {
    std::cout << parser.helpText().replace("<executable_name>", "tavorin-gui").toStdString();
    return 0;
  }
  if (parser.isSet(version)) {
    std::cout << version_line("tavorin-gui") << "\n";
    return 0;
  }
  bool whole = false;
  line.threads = parser.value(threads).toInt(&whole);
  if (!whole || line.threads < 0) {
    std::cerr << "tavorin-gui: --threads expects a whole number of at least 0, not \""
              << parser.value(threads).toStdString() << "\"\n";
    return 2;
  }
  const QStringList folders = parser.positionalArguments();
  if (folders.size() > 1) {
    std::cerr << "tavorin-gui: one mission folder at most, not " << folders.size()
              << "\nRun with --help for more information.\n";
    return 2;
  }
  if (!folders.isEmpty()) line.folder = folder_argument(argc, argv, folders[0]);
  line.run = parser.isSet(run);
  line.quit_when_done = parser.isSet(quit);
  line.guaranteed = parser.isSet(guaranteed);
  if (parser.isSet(sound) && parser.isSet(plain)) {
    std::cerr << "tavorin-gui: --sound-window and --no-sound-window exclude each other\n";
    return 2;
  }
  if (parser.isSet(sound) || parser.isSet(plain)) line.sound_window = parser.isSet(sound);
  if (parser.isSet(output)) line.output = parser.value(output).toStdString();
  if (parser.isSet(csv)) line.csv = parser.value(csv).toStdString();
  line.png = parser.isSet(png);
  line.fit = parser.isSet(fit);
  for (const QString& assignment : parser.values(set))
    line.overrides.push_back(assignment.toStdString());
  return -1;
}

// What is wrong with overrides of the settings of folder's observer.txt, empty when
// nothing is or the file itself cannot be read.
std::string overrides_fault(const fs::path& folder, const std::vector<std::string>& overrides) {
  if (overrides.empty()) return {};
  run_record run;
  run.input_folder = folder;
  run.overrides = overrides;
  try {
    effective_observer(run);
  } catch (const input_error&) {
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return {};
}
}  // namespace

int main(int argc, char** argv) {
  command_line line;
  if (const int code = read_command_line(argc, argv, line); code >= 0) return code;
  catch_stop_signals();
  QApplication application(argc, argv);
  QApplication::setApplicationName("Tavorin");
  QApplication::setApplicationDisplayName("Tavorin");
  QApplication::setOrganizationName("Tavorin");

  fs::path folder = line.folder, output;
  if (folder.empty()) {
    folder = fs::current_path();
    if (!holds_mission_file(folder)) {
      const fs::path example = find_example("pool");
      if (!example.empty()) {
        std::cerr << "tavorin-gui: no observer.txt or data.txt here; opening the bundled example "
                     "mission "
                  << printable(example.string()) << "\n";
        output = folder;
        folder = example;
      }
    }
  }
  if (!line.output.empty()) output = line.output;
  // Overrides that do not apply end the program as they end tavorin; a broken mission is
  // shown in the window.
  if (const std::string fault = overrides_fault(folder, line.overrides); !fault.empty()) {
    std::cerr << "tavorin-gui: " << printable(fault) << "\n";
    return 2;
  }
  try {
    TForm1 form(folder, line.threads, output);
    form.set_guaranteed(line.guaranteed);
    form.set_sound_window(line.sound_window.value_or(line.guaranteed));
    form.set_png(line.png);
    form.set_table(line.csv);
    form.set_fit(line.fit);
    form.set_overrides(line.overrides);
    // A signal while no run goes ends the program here; during a run, the run stops first.
    QSocketNotifier stop(stop_signal_fd(), QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, [&form, &stop] {
      stop.setEnabled(false);
      if (form.running() || form.ended_by_signal()) return;
      const run_stopped stopped(stop_signal());
      std::cerr << "tavorin-gui: " << stopped.what() << "\n";
      QApplication::exit(stopped.exit_code());
    });
    if (line.quit_when_done)
      form.run_ended = [&form](const run_outcome& outcome) {
        // A window closed or a signal ends the program with its own code.
        if (outcome.signal != 0 || form.close_asked()) return;
        std::cout << form.status_text().toStdString() << "\n";
        QApplication::exit(outcome.completed ? 0 : 2);
      };
    // Large enough for the whole form where the screen allows, and maximised.
    if (const QScreen* screen = form.screen()) {
      const QRect room = screen->availableGeometry();
      form.resize(form.sizeHint().boundedTo(room.size()));
      if (!room.contains(form.frameGeometry())) form.move(room.topLeft());
    }
    form.showMaximized();
    press_start_when_painted press(form, line.run);
    return QApplication::exec();
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, "Tavorin", QString::fromStdString(printable(e.what())));
    return 1;
  }
}
