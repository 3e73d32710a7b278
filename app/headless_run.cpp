#include "app/headless_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/printable_text.h"
#include "app/raster_canvas.h"
#include "app/recorded_panes.h"
#include "app/stop_signals.h"
#include "mission/staged_output.h"
#include "observer/observer_file.h"
#include "observer/setting_assignment.h"
#include "observer/setting_limits.h"

namespace fs = std::filesystem;

namespace {
// The shortest text that reads back as the very same double, "." always.
std::string exact_text(double v) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, v);
  return std::string(text, result.ptr);
}

// Writes one row of the estimate table per step, then passes the step on. A row waits for
// the next step, or for finish, to know whether the run was lost after it.
class table_writer : public mission_status {
 public:
  table_writer(mission_status& next, std::ostream& out, const observer& obs)
      : next_(next), out_(out), obs_(obs) {}

  void show(const std::string& text, bool repaint) override { next_.show(text, repaint); }
  char decimal_point() const override { return next_.decimal_point(); }
  void warn(const input_warning& w) override { next_.warn(w); }

  void step_done(int sample, int count, double time, const box& state) override {
    write_pending(false);
    // The static phase lasts window_size samples; the observer holds the run's value
    // from the first step on. Until the window is full a step does not predict, so its
    // box is still that of the sample it localised, at the time before its step.
    const int window_size = obs_.settings.window_size;
    const bool predicted = sample >= window_size - 1;
    std::string row = std::to_string(steps_++) + ',' +
                      (sample < window_size ? "static" : "dynamic") + ',' + std::to_string(sample) +
                      ',' + std::to_string(predicted ? sample + 1 : sample) + ',' +
                      exact_text(predicted ? time : time_before_);
    for (int k = 1; k <= 3; ++k) {
      const interval& c = state[k];
      row += ',' + (c.isempty ? std::string() : exact_text(c.inf)) + ',' +
             (c.isempty ? std::string() : exact_text(c.sup));
    }
    pending_ = row;
    time_before_ = time;
    next_.step_done(sample, count, time, state);
  }

  // The last row, with whether the run ended with "No solution".
  void finish(bool lost) { write_pending(lost); }

 private:
  void write_pending(bool lost) {
    if (pending_.empty()) return;
    out_ << pending_ << ',' << (lost ? '1' : '0') << '\n';
    pending_.clear();
  }

  mission_status& next_;
  std::ostream& out_;
  const observer& obs_;
  std::string pending_;
  int steps_ = 0;
  double time_before_ = 0;
};

// Tells the recorded panes of every step done, then passes the step on.
class pane_watcher : public mission_status {
 public:
  pane_watcher(mission_status& next, recorded_panes& panes, const observer& obs)
      : next_(next), panes_(panes), obs_(obs) {}

  void show(const std::string& text, bool repaint) override { next_.show(text, repaint); }
  char decimal_point() const override { return next_.decimal_point(); }
  void warn(const input_warning& w) override { next_.warn(w); }

  void step_done(int sample, int count, double time, const box& state) override {
    panes_.step_done(sample, count, obs_.settings.window_size);
    next_.step_done(sample, count, time, state);
  }

 private:
  mission_status& next_;
  recorded_panes& panes_;
  const observer& obs_;
};

class silent_status : public mission_status {
 public:
  void show(const std::string&, bool) override {}
};

// Stops the run after any step once a stop signal has come (app/stop_signals.h).
class stop_check : public mission_status {
 public:
  explicit stop_check(mission_status& next) : next_(next) {}

  void show(const std::string& text, bool repaint) override { next_.show(text, repaint); }
  char decimal_point() const override { return next_.decimal_point(); }
  void warn(const input_warning& w) override { next_.warn(w); }

  void step_done(int sample, int count, double time, const box& state) override {
    next_.step_done(sample, count, time, state);
    stop_if_signalled();
  }

 private:
  mission_status& next_;
};

std::string overrides_text(const std::vector<std::string>& settings) {
  std::string text;
  for (const std::string& s : settings) text += (text.empty() ? "" : ", ") + s;
  return text;
}

// observer.txt of the mission with the overrides applied in order, checked against the
// limits that reading observer.txt applies.
observer_file overridden_observer(const replay_options& options) {
  observer_file file = read_observer_file(options.input_folder / "observer.txt");
  for (const std::string& assignment : options.settings) {
    try {
      assign_setting(file.settings, assignment);
    } catch (const std::invalid_argument& e) {
      throw std::runtime_error(assignment + ": " + e.what());
    }
  }
  for (int record = 1; record <= 10; ++record) {
    const std::string fault = record_fault(file.settings, record);
    if (!fault.empty()) throw std::runtime_error(overrides_text(options.settings) + ": " + fault);
  }
  return file;
}

fs::path png_name(const pane_layout& p) { return fs::path(p.file).replace_extension(".png"); }

// The pictures of a run in the order they are moved in: the bitmaps in save order, then
// the PNG copies.
std::vector<fs::path> picture_names(bool draw, bool png) {
  std::vector<fs::path> names;
  if (draw)
    for (const pane_layout& p : pane_layouts) names.emplace_back(p.file);
  if (draw && png)
    for (const pane_layout& p : pane_layouts) names.push_back(png_name(p));
  return names;
}

// Writes the pictures of the run into their files, given in the order of picture_names.
using picture_writer = std::function<void(const std::vector<picture_file>&)>;

// Runs the mission with the log and the table staged, has the pictures written, then moves
// everything in. Every file is made before the run, so that one that cannot be written
// fails at once, not after the whole mission.
run_summary run_staged(const replay_options& options, mission& m, mission_status& status,
                       const picture_writer& write_pictures) {
  check_mission_folder(options.input_folder);
  std::optional<observer_file> effective;
  if (!options.settings.empty()) effective = overridden_observer(options);
  staged_output staged(options.output_folder);

  // The table first and the log last, so that a fresh info.txt always stands beside the
  // pictures of the same run.
  std::ostream* table = nullptr;
  if (!options.csv.empty()) {
    table = &staged.create_at(options.csv).stream();
    table->imbue(std::locale::classic());
    *table << estimate_table_header << '\n';
  }
  std::vector<picture_file> pictures;
  for (const fs::path& name : picture_names(options.draw, options.png)) {
    const staged_file& file = staged.create(name);
    pictures.push_back({file.fd(), file.target()});
  }
  if (effective) {
    m.settings = effective->settings;
    staged.create(effective_observer_name).stream()
        << observer_file_text(effective->settings, effective->map,
                              "observer.txt of " + printable(options.input_folder.string()) +
                                  " with " + printable(overrides_text(options.settings)));
  }
  std::ostream& log = staged.create("info.txt").stream();

  m.threads = options.threads;
  m.guaranteed = options.guaranteed;
  std::ostringstream no_table;
  table_writer rows(status, table ? *table : no_table, m.obs);
  stop_check checked(table ? static_cast<mission_status&>(rows) : status);
  const run_summary summary = GO(m, options.input_folder, log, checked);
  rows.finish(summary.lost);

  write_pictures(pictures);
  stop_if_signalled();
  staged.commit();
  return summary;
}

// Paints one recorded pane and saves it: on a raster of its own when that paints all of
// it, else on a pane from qt_panes. Painting the nine panes on several threads at once did
// not pay: saving the files takes most of the time.
void save_recorded(recorded_panes& panes, int i, raster_source& qt_panes,
                   const std::vector<picture_file>& files) {
  const pane_layout& p = pane_layouts[i];
  const bool png = files.size() > pane_layouts.size();
  if (!png) {
    raster_canvas own(p.width, p.height);
    panes.paint(i, own);
    if (!own.left_out_ellipses()) {
      own.save_bmp(files[i]);
      return;
    }
  }
  const std::unique_ptr<raster_pane> pane = qt_panes.make_pane(p.width, p.height);
  panes.paint(i, *pane);
  pane->save_bmp(files[i]);
  if (png) pane->save_png(files[pane_layouts.size() + i]);
}
}  // namespace

void check_mission_folder(const fs::path& folder) {
  struct stat there {};
  if (::stat(folder.c_str(), &there) != 0)
    throw std::runtime_error(folder.string() + ": the mission folder cannot be read (" +
                             std::strerror(errno) + ")");
  if (!S_ISDIR(there.st_mode))
    throw std::runtime_error(
        folder.string() + ": is not a folder; the mission folder holds observer.txt and data.txt");
}

run_summary replay(const replay_options& options, mission& m, const pane_refs& panes,
                   mission_status& status) {
  for (int i = 0; i < pane_count; ++i) m.frames[i] = pane_frame(i, *panes[i]);
  replay_options drawn = options;
  drawn.draw = true;
  return run_staged(drawn, m, status, [&](const std::vector<picture_file>& files) {
    for (int i = 0; i < pane_count; ++i) {
      stop_if_signalled();
      panes[i]->save_bmp(files[i]);
      if (options.png) panes[i]->save_png(files[pane_count + i]);
    }
  });
}

run_summary run_headless(const replay_options& options, mission_status& status,
                         raster_source& qt_panes) {
  mission m;
  if (!options.draw) return run_staged(options, m, status, [](const std::vector<picture_file>&) {});

  if (options.png) qt_panes.prepare();
  const auto wants_qt = [&qt_panes] { qt_panes.prepare(); };
  auto panes = std::make_unique<recorded_panes>(m.frames, true, wants_qt);
  pane_watcher watcher(status, *panes, m.obs);
  return run_staged(options, m, watcher, [&](const std::vector<picture_file>& files) {
    if (!panes->complete()) {
      // The run once more with every pane recorded throughout; its log is the same.
      mission again;
      again.threads = options.threads;
      again.settings = m.settings;
      again.guaranteed = options.guaranteed;
      panes = std::make_unique<recorded_panes>(again.frames, false, wants_qt);
      std::ostringstream log;
      silent_status silent;
      stop_check checked(silent);
      GO(again, options.input_folder, log, checked);
    }
    for (int i = 0; i < pane_count; ++i) {
      stop_if_signalled();
      save_recorded(*panes, i, qt_panes, files);
    }
  });
}

std::string counts_text(const run_summary& s) {
  return std::to_string(s.samples) + " samples, " + std::to_string(s.static_steps) +
         " static and " + std::to_string(s.dynamic_steps) + " dynamic steps";
}
