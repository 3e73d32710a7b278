// The command line: replays one mission folder without a window and writes the log, the
// nine pictures and optionally their PNG copies and a table of the estimates. The pictures
// are painted without Qt unless a pane shows an ellipse with a wide pen or PNG copies are
// asked for; the raster module (app/raster_module.h) is then loaded, on a thread of its own
// while the mission runs. A run with --no-draw draws nothing and never loads it. Exit code 0
// when the run ends (also when the estimate is lost), 2 on bad input, unwritable output
// or a bad command line, 128 + the signal when SIGINT, SIGTERM or SIGHUP stopped it (the
// output then left as it was), 1 on anything unforeseen. Messages show the bytes of a
// path that are no UTF-8 as \xNN.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/bundled_example.h"
#include "app/headless_run.h"
#include "app/printable_text.h"
#include "app/raster_module.h"
#include "app/stop_signals.h"
#include "files/build_version.h"
#include "mission/run_json.h"
#include "mission/status_text.h"

namespace fs = std::filesystem;

namespace {
using steady = std::chrono::steady_clock;

// A progress bar redrawn in place on stderr, at most twenty times a second.
class progress_line : public mission_status {
 public:
  explicit progress_line(bool visible) : visible_(visible) {}

  void show(const std::string&, bool) override {}

  // Lines of data.txt read leniently: the first few in full, then how many more.
  void warn(const input_warning& w) override {
    constexpr int shown = 20;
    if (warnings_++ < shown) std::cerr << "tavorin: warning: " << printable(w.text()) << "\n";
  }

  void step_done(int sample, int count, double time, const box& state) override {
    if (!visible_) return;
    const int total = std::max(count - samples_left_at_end, sample + 1);
    const int done = sample + 1;
    const steady::time_point now = steady::now();
    if (drawn_ && done < total && now - last_drawn_ < std::chrono::milliseconds(50)) return;
    last_drawn_ = now;
    drawn_ = true;
    constexpr int bar_width = 30;
    const int filled = static_cast<int>(static_cast<long long>(done) * bar_width / total);
    const std::string bar = std::string(filled, '#') + std::string(bar_width - filled, '.');
    // The time as the window's status field shows it in the dynamic phase.
    const std::string shown = FloatToStr(std::floor(time * 100) * 0.01);
    std::fprintf(stderr, "\r\x1b[K[%s] sample %d of %d  t = %s  width %.4g", bar.c_str(), done,
                 total, shown.c_str(), state.max_width());
    std::fflush(stderr);
  }

  // Wipes the bar so that what follows starts on a clean line.
  void finish() {
    constexpr int shown = 20;
    if (warnings_ > shown)
      std::cerr << "tavorin: warning: and " << warnings_ - shown << " more lines of data.txt\n";
    warnings_ = 0;
    if (!drawn_) return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    drawn_ = false;
  }

 private:
  bool visible_;
  int warnings_ = 0;
  bool drawn_ = false;
  steady::time_point last_drawn_;
};

// The mission to run, and whether it is the bundled example.
std::pair<fs::path, bool> mission_folder(const std::string& given) {
  if (!given.empty()) {
    check_mission_folder(given);
    return {given, false};
  }
  if (holds_mission_file(".")) return {".", false};
  const fs::path example = find_example("pool");
  if (example.empty())
    throw std::runtime_error(
        "the working directory holds no observer.txt or data.txt, and the bundled example "
        "mission was not found");
  std::cerr << "tavorin: no observer.txt or data.txt here; running the bundled example mission "
            << printable(example.string()) << "\n";
  return {example, true};
}

// The log and the pictures go beside the mission they come from, as they always have. The
// bundled example's results, and those of a mission in a folder that cannot be written
// (a shared or installed one), go to the working directory instead.
fs::path default_output(const fs::path& input, bool bundled) {
  if (bundled) return ".";
  // A folder without write bits counts as read-only even for a user who could write there.
  std::error_code ec;
  const fs::perms write_bits =
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  const bool has_write_bits = (fs::status(input, ec).permissions() & write_bits) != fs::perms::none;
  if (::access(input.c_str(), W_OK) != 0 || !has_write_bits) {
    std::cerr << "tavorin: " << printable(input.string())
              << " cannot be written; the results go to the working directory\n";
    return ".";
  }
  return input;
}

// The first option given beside --replay that the replay takes from run.json instead.
std::string options_beside_replay(const CLI::App& app, const std::string& replayed) {
  if (replayed.empty()) return "";
  for (const char* option : {"--png", "--no-draw", "--threads", "--csv", "--smooth", "--set",
                             "--guaranteed", "--sound-window"})
    if (app.count(option) > 0) return option;
  return "";
}

void print_summary(const run_summary& s, double seconds) {
  char wall[32];
  std::snprintf(wall, sizeof wall, "%.2f s", seconds);
  std::cout << counts_text(s) << ", "
            << (s.lost ? "No solution (" + lost_text(s) + ")" : "estimate kept") << ", " << wall;
  if (!s.warnings.empty())
    std::cout << ", " << s.warnings.size() << (s.warnings.size() == 1 ? " warning" : " warnings")
              << " on data.txt";
  std::cout << "\n";
}
}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Replays a recorded mission and localises the vehicle along it.", "tavorin"};
  std::string mission, output, csv;
  bool png = false, quiet = false, no_draw = false, guaranteed = false;
  int threads = 0;
  app.add_option("MISSION_FOLDER", mission,
                 "folder holding observer.txt and data.txt (default: the working directory; "
                 "the bundled example when that holds neither)")
      ->type_name("DIR");
  app.add_option("-o,--output", output,
                 "folder for info.txt and the pictures (default: the mission folder; the working "
                 "directory for the bundled example or a read-only mission folder; created when "
                 "missing)")
      ->type_name("DIR");
  CLI::Option* png_flag = app.add_flag("--png", png, "also write PNG copies of the nine bitmaps");
  app.add_flag("--no-draw", no_draw,
               "draw no panes and write no pictures: info.txt (and the table) alone")
      ->excludes(png_flag);
  app.add_option("--threads", threads,
                 "threads for the estimator, 1 or more (default, or 0: the cores available); the "
                 "log and the pictures are the same for every count")
      ->type_name("N")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--csv", csv, "write one row per logged estimate to this file")->type_name("FILE");
  std::string smooth;
  app.add_option("--smooth", smooth,
                 "write the same table with every box narrowed by the later steps (a backward "
                 "pass over the whole mission) to this file; info.txt and --csv stay as they are")
      ->type_name("FILE");
  std::string paving, paving_steps;
  app.add_option("--paving", paving,
                 "write every kept piece of every paving (or of the steps of --paving-steps) to "
                 "this file, one row per piece")
      ->type_name("FILE");
  app.add_option("--paving-steps", paving_steps,
                 "the steps whose pieces --paving writes, numbers and ranges from 0 such as "
                 "10,20-30 (default: every step)")
      ->type_name("LIST");
  bool step_times = false, fit = false;
  app.add_flag("--step-times", step_times,
               "add each step's wall time (wall_time_s) to the tables of --csv and --smooth; it "
               "differs from run to run");
  app.add_flag("--fit", fit,
               "fit the panes to the map and to the mission's duration instead of the fixed "
               "9 x 5 area and 60 time units");
  app.add_flag("-q,--quiet", quiet, "no progress bar and no summary");
  std::vector<std::string> settings;
  app.add_option("--set", settings,
                 "override a setting of observer.txt for this run, NAME=VALUE with the names of "
                 "observer.txt (repeatable); the file the run used is written as " +
                     std::string(effective_observer_name) + " beside info.txt")
      ->allow_extra_args(false)
      ->type_name("NAME=VALUE");
  app.add_flag("--guaranteed", guaranteed,
               "round every bound outward, so that each box holds every pose that the readings "
               "and the model allow; the log's bounds are rounded outward too");
  bool sound = false;
  CLI::Option* sound_flag = app.add_flag(
      "--sound-window,!--no-sound-window", sound,
      "carry the drift bounds of observer.txt through every step of the window, so that the "
      "true pose stays in the boxes whenever the readings and the drift keep to their bounds "
      "(default: on with --guaranteed, off otherwise)");
  std::string replayed;
  app.add_option("--replay", replayed,
                 "make again the run that FILE (the run.json of a run) records: its mission folder "
                 "(or MISSION_FOLDER, which must hold the same files), settings, options and "
                 "outputs, into -o DIR or where they went")
      ->type_name("FILE");
  app.set_version_flag("--version", version_line("tavorin"));
  std::vector<step_span> chosen_steps;
  try {
    app.parse(argc, argv);
    if (!paving_steps.empty()) {
      if (paving.empty()) throw CLI::ValidationError("--paving-steps", "needs --paving FILE");
      chosen_steps = parse_step_list(paving_steps);
    }
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  } catch (const std::invalid_argument& e) {
    std::cerr << "tavorin: --paving-steps " << printable(e.what()) << "\n";
    return 2;
  }
  if (const std::string taken = options_beside_replay(app, replayed); !taken.empty()) {
    std::cerr << "tavorin: --replay takes the run's options from its run.json, not " << taken
              << "\n";
    return 2;
  }

  catch_stop_signals();
  progress_line progress(!quiet && ::isatty(STDERR_FILENO));
  try {
    run_record run;
    if (!replayed.empty()) {
      run = record_to_replay(read_run_json(replayed), mission, output);
    } else {
      const auto [input, bundled] = mission_folder(mission);
      run.input_folder = input;
      run.output_folder = output.empty() ? default_output(input, bundled) : fs::path(output);
      run.overrides = settings;
      run.threads = threads;
      run.guaranteed = guaranteed;
      if (sound_flag->count() > 0) run.sound_window = sound;
      run.draw = !no_draw;
      run.png = png;
      run.csv = csv;
      run.smooth = smooth;
      run.paving = paving;
      run.paving_steps = chosen_steps;
      run.step_times = step_times;
      run.fit = fit;
    }
    run.command.assign(argv, argv + argc);
    const steady::time_point start = steady::now();
    raster_module_source qt_panes;
    const run_summary summary = run_headless(run, progress, qt_panes);
    progress.finish();
    if (!quiet)
      print_summary(summary, std::chrono::duration<double>(steady::now() - start).count());
    return 0;
  } catch (const run_stopped& e) {
    progress.finish();
    std::cerr << "tavorin: " << e.what() << "; the output was left as it was\n";
    return e.exit_code();
  } catch (const std::runtime_error& e) {
    // Bad input names its file and line; unwritable output names its file.
    progress.finish();
    std::cerr << "tavorin: " << printable(e.what()) << "\n";
    return 2;
  } catch (const std::exception& e) {
    progress.finish();
    std::cerr << "tavorin: internal error: " << printable(e.what()) << "\n";
    return 1;
  } catch (...) {
    progress.finish();
    std::cerr << "tavorin: internal error\n";
    return 1;
  }
}
